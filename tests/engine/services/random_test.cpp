/*
 * Checks a seeded generator for its exact output, its seeding rules and the range and spread of
 * bounded draws. Each test builds its own generators and seeds them with constants, so no state
 * passes between tests and even the statistical ones repeat exactly. Draws advance a generator, so
 * the comparisons depend on both sides having made the same calls since seeding.
 */
#include "engine/services/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "support/log_capture.h"

namespace {

std::vector<uint32_t> drawSequence(uint64_t seed, uint32_t n, int count) {
  eng::Random r;
  r.seed(seed);
  std::vector<uint32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(r.next(n));
  return out;
}

TEST(RandomTest, MatchesThePcg32ReferenceStream) {
  // The published output of pcg32 seeded with state 42 on stream 54.
  const std::array<uint32_t, 6> expected = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                            0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
  eng::Random r;
  r.seed(42);
  for (uint32_t e : expected) EXPECT_EQ(r.nextU32(), e);
}

TEST(RandomTest, SameSeedGivesSameSequenceAndOtherSeedsDiffer) {
  EXPECT_EQ(drawSequence(7, 100, 50), drawSequence(7, 100, 50));
  EXPECT_NE(drawSequence(7, 100, 50), drawSequence(8, 100, 50));
  // These seeds differ only in bit 40, so cutting the seed to 32 bits would make both sequences
  // equal.
  EXPECT_NE(drawSequence(0, 100, 50), drawSequence(1ULL << 40, 100, 50));
}

TEST(RandomTest, ReseedRestartsTheSequenceAndTheDrawCount) {
  eng::Random r;
  r.seed(123);
  EXPECT_EQ(r.seedValue(), 123u);
  const uint32_t first = r.next(1000);
  r.next(1000);
  r.nextU32();
  // Raw draws through nextU32 count as well as bounded ones.
  EXPECT_EQ(r.draws(), 3u);
  r.seed(123);
  EXPECT_EQ(r.draws(), 0u);
  EXPECT_EQ(r.next(1000), first);
  EXPECT_EQ(r.draws(), 1u);
}

TEST(RandomTest, AFixedSeedOutlastsClockSeedsUntilSeededAgain) {
  eng::Random fixed, plain;
  fixed.fixSeed(16);
  plain.seed(16);
  EXPECT_TRUE(fixed.seedFixed());
  const uint32_t a = plain.next(1000);
  EXPECT_EQ(fixed.next(1000), a);
  fixed.seedFromClock(1766016000);  // a login's reseed
  // Both generators are now on their second draw; a clock reseed that took effect would have
  // restarted only the fixed one.
  EXPECT_EQ(fixed.next(1000), plain.next(1000)) << "the sequence ran on";
  EXPECT_EQ(fixed.draws(), 2u);
  // A plain seed ends it: the clock seeds again.
  fixed.seed(16);
  EXPECT_FALSE(fixed.seedFixed());
  fixed.seedFromClock(1766016000);
  plain.seed(1766016000);
  EXPECT_EQ(fixed.next(1000), plain.next(1000));
  EXPECT_EQ(fixed.seedValue(), 1766016000u);
}

TEST(RandomTest, ValuesStayBelowTheBound) {
  eng::Random r;
  r.seed(99);
  // The bounds run from the smallest valid one to the largest 32-bit value, with one just above
  // 2^31.
  for (uint32_t n : {1u, 2u, 3u, 5u, 11u, 100u, 1000003u, 0x80000001u, 0xffffffffu}) {
    for (int i = 0; i < 2000; ++i) ASSERT_LT(r.next(n), n) << "n = " << n;
  }
}

TEST(RandomTest, BoundOneAlwaysGivesZero) {
  eng::Random r;
  r.seed(5);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(r.next(1), 0u);
}

TEST(RandomTest, SmallBoundIsUniform) {
  eng::Random r;
  r.seed(2024);
  constexpr int kDraws = 60000;
  std::array<int, 6> counts{};
  for (int i = 0; i < kDraws; ++i) ++counts[r.next(6)];
  double chi2 = 0;
  const double expected = kDraws / 6.0;
  // Each face is expected 10000 times, so a count that is off by 100 adds 100 * 100 / 10000 = 1.
  for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi2, 20.52);  // 5 degrees of freedom, p = 0.001
}

TEST(RandomTest, LargeBoundHasNoModuloBias) {
  // With n = 3 * 2^30, "x % n" would give [0, 2^30) half of the time instead of a third.
  eng::Random r;
  r.seed(77);
  constexpr uint32_t n = 3u << 30u;
  constexpr int kDraws = 30000;
  int low = 0;
  for (int i = 0; i < kDraws; ++i) low += r.next(n) < (1u << 30u) ? 1 : 0;
  const double fraction = static_cast<double>(low) / kDraws;
  // The standard deviation is about 0.0027, so these limits leave wide room around 1/3 yet exclude
  // the biased 1/2.
  EXPECT_GT(fraction, 0.31);
  EXPECT_LT(fraction, 0.36);
}

TEST(RandomTest, ZeroBoundLogsAndDrawsNothing) {
  testsupport::LogCapture logs;
  eng::Random r;
  r.seed(1);
  EXPECT_EQ(r.next(0), 0u);
  // A rejected bound must not use up a draw, or later values would shift.
  EXPECT_EQ(r.draws(), 0u);
  EXPECT_TRUE(logs.contains({"Random::next", "0"}));
}

}  // namespace
