#include "engine/services/random.h"

#include "engine/services/log.h"

namespace eng {
namespace {

// PCG32 (XSH RR, 64-bit state) on the reference stream 54, so that a seed gives the same
// sequence on every platform and compiler.
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = (54ULL << 1u) | 1u;

}  // namespace

Random& Random::shared() {
  static Random instance;
  return instance;
}

uint32_t Random::step() {
  const uint64_t old = state_;
  state_ = old * kMultiplier + kIncrement;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

void Random::seed(uint64_t seed) {
  fixed_ = false;
  seed_ = seed;
  draws_ = 0;
  state_ = 0;
  step();
  state_ += seed;
  step();
}

void Random::fixSeed(uint64_t seed) {
  this->seed(seed);
  fixed_ = true;
}

void Random::seedFromClock(uint64_t now) {
  if (!fixed_) seed(now);
}

uint32_t Random::nextU32() {
  ++draws_;
  return step();
}

uint32_t Random::next(uint32_t n) {
  if (n == 0) {
    log("Random::next: bound must be at least 1, got 0");
    return 0;
  }
  ++draws_;
  // Lemire's multiply-and-reject: uniform in [0, n) without modulo bias.
  uint64_t m = static_cast<uint64_t>(step()) * n;
  auto low = static_cast<uint32_t>(m);
  if (low < n) {
    const uint32_t threshold = static_cast<uint32_t>(-n) % n;
    while (low < threshold) {
      m = static_cast<uint64_t>(step()) * n;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32u);
}

}  // namespace eng
