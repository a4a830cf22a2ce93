/*
 * Checks easing at two levels: the bare curve functions by value, and the actions that wrap
 * another action and bend its progress. The curve tests call the functions directly, while the
 * action tests put a wrapped action on a Stage node, step it at 60 frames per second and look at
 * the end frame and the end state. Easing may change the way there, but not the length or the
 * target. Table cases share one test body per level; the single tests cover eased parts inside a
 * Spawn, easing around a whole Sequence, and reversal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "stage.h"

using namespace eng;
using eng::testing_actions::Stage;

namespace {

struct CurveCase {
  const char* name;
  float (*curve)(float);
  float mid;  // value at t = 0.5
};

// Fixes the second argument so that the function fits the one-argument pointer in CurveCase. With
// 2, the midpoint is 0.5 * 0.5 = 0.25.
float in2(float t) { return ease::in(t, 2); }
float out2(float t) { return ease::out(t, 2); }
float inOut3(float t) { return ease::inOut(t, 3); }
float elastic(float t) { return ease::elasticOut(t); }

class Curves : public testing::TestWithParam<CurveCase> {};

// The ends are held to 1e-6, much tighter than the midpoint, because an error there would leave an
// eased action short of its target or past it.
TEST_P(Curves, EndPointsAreExactAndTheMidpointIsKnown) {
  const auto& c = GetParam();
  EXPECT_NEAR(c.curve(0), 0, 1e-6);
  EXPECT_NEAR(c.curve(1), 1, 1e-6);
  EXPECT_NEAR(c.curve(0.5f), c.mid, 1e-4);
}

// A midpoint outside 0 to 1 is the overshoot itself: backIn dips to -0.0876975 and backOut mirrors
// it at 1 + 0.0876975.
INSTANTIATE_TEST_SUITE_P(
    Cases, Curves,
    testing::Values(
        CurveCase{"in", in2, 0.25f}, CurveCase{"out", out2, 0.70711f},
        CurveCase{"inOut", inOut3, 0.5f}, CurveCase{"backIn", ease::backIn, -0.0876975f},
        CurveCase{"backOut", ease::backOut, 1.0876975f},
        CurveCase{"backInOut", ease::backInOut, 0.5f}, CurveCase{"elasticOut", elastic, 1.015625f},
        CurveCase{"exponentialIn", ease::exponentialIn, 0.03125f},
        CurveCase{"exponentialOut", ease::exponentialOut, 0.96875f},
        CurveCase{"exponentialInOut", ease::exponentialInOut, 0.5f},
        CurveCase{"sineIn", ease::sineIn, 0.29289f}, CurveCase{"sineOut", ease::sineOut, 0.70711f},
        CurveCase{"sineInOut", ease::sineInOut, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Curves, ReversePairsMirrorEachOther) {
  // Played backwards, an "in" curve is its "out" partner: out(t) = 1 - in(1 - t).
  std::pair<float (*)(float), float (*)(float)> pairs[] = {
      {ease::backIn, ease::backOut},
      {ease::exponentialIn, ease::exponentialOut},
      {ease::sineIn, ease::sineOut}};
  // For the exponential pair at 0.5 this compares 0.96875 with 1 - 0.03125, the two midpoints from
  // the table above.
  for (auto [in, out] : pairs)
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f}) EXPECT_NEAR(out(t), 1 - in(1 - t), 1e-5) << t;
}

struct EaseActionCase {
  const char* name;
  std::function<RefPtr<ActionInterval>(RefPtr<ActionInterval>)> wrap;
  bool overshoots;  // passes beyond the end on the way
};

class EasedActions : public testing::TestWithParam<EaseActionCase> {};

TEST_P(EasedActions, EndExactlyOnTheTargetOnTime) {
  const auto& c = GetParam();
  Stage s;
  s.node->setScale(0);
  s.node->runAction(c.wrap(ScaleTo::create(0.5f, 1)));
  // Starting from 0, the maximum does not notice a curve that dips below its start, so backIn
  // counts as not overshooting.
  float highest = 0;
  int end = -1;
  // Ten frames more than the expected 30, so a late end shows up as a wrong number. Only the first
  // idle frame is kept; -1 means the action never ended.
  s.stepWatching(40, [&](int f) {
    highest = std::max(highest, s.node->getScale());
    if (end < 0 && s.node->getNumberOfRunningActions() == 0) end = f;
  });
  EXPECT_EQ(end, 30);
  EXPECT_EQ(s.node->getScale(), 1.0f);
  if (c.overshoots)
    EXPECT_GT(highest, 1.01f);
  else
    EXPECT_LE(highest, 1.0f);
}

// Gives the create functions that need nothing but the inner action the signature of wrap. Those
// with a rate bind it in a lambda in the table.
template <class E>
RefPtr<ActionInterval> wrapIn(RefPtr<ActionInterval> a) {
  return E::create(std::move(a));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EasedActions,
    testing::Values(EaseActionCase{"backOut", wrapIn<EaseBackOut>, true},
                    EaseActionCase{"backIn", wrapIn<EaseBackIn>, false},
                    EaseActionCase{"backInOut", wrapIn<EaseBackInOut>, true},
                    EaseActionCase{"elasticOut", [](auto a) { return EaseElasticOut::create(a); },
                                   true},
                    EaseActionCase{"exponentialOut", wrapIn<EaseExponentialOut>, false},
                    EaseActionCase{"exponentialInOut", wrapIn<EaseExponentialInOut>, false},
                    EaseActionCase{"sineIn", wrapIn<EaseSineIn>, false},
                    EaseActionCase{"sineInOut", wrapIn<EaseSineInOut>, false},
                    EaseActionCase{"in", [](auto a) { return EaseIn::create(a, 3); }, false},
                    EaseActionCase{"out", [](auto a) { return EaseOut::create(a, 3); }, false},
                    EaseActionCase{"inOut", [](auto a) { return EaseInOut::create(a, 2); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ease, ShakeOfTwoEasedSpawnsReturnsHome) {
  // Swing out with a spring, then snap back: the node ends where it began.
  Stage s;
  s.node->setPosition(300, 179);
  const float d = -1;
  // The swing takes 0.5 s, or 30 frames. The way back lasts as long as its longer part, 0.05 s or
  // 3 frames, which makes 33 in all; the 0.01 s rotation is over within the first of them.
  s.node->runAction(Sequence::create(
      Spawn::create(EaseElasticOut::create(MoveBy::create(0.5f, {10 * d, 0})),
                    EaseElasticOut::create(RotateBy::create(0.5f, 15 * d))),
      Spawn::create(MoveBy::create(0.05f, {-10 * d, 0}), RotateBy::create(0.01f, -15 * d))));
  s.d.stepFrames(30);
  EXPECT_EQ(s.node->getPosition(), Vec2(290, 179));
  EXPECT_EQ(s.node->getRotation(), -15);
  EXPECT_EQ(s.runUntilIdle(), 33);
  EXPECT_EQ(s.node->getPosition(), Vec2(300, 179));
  EXPECT_EQ(s.node->getRotation(), 0);
}

TEST(Ease, EasedSequenceFiresItsInstantPartsOnce) {
  // A back-in curve starts by going below zero; the sequence must not run parts twice or early.
  Stage s;
  s.node->setPosition(0, 0);
  std::vector<int> calls;
  // The curve bends the progress of the whole sequence, so the first callback is due when eased
  // progress reaches 0.5. At frame 30 that progress is still about -0.088, hence a call later than
  // 30.
  s.node->runAction(EaseBackIn::create(Sequence::create(
      MoveBy::create(0.5f, {50, 0}), CallFunc::create([&] { calls.push_back(s.frame()); }),
      MoveBy::create(0.5f, {50, 0}), CallFunc::create([&] { calls.push_back(s.frame()); }))));
  EXPECT_EQ(s.runUntilIdle(), 60);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_GT(calls[0], 30) << "back-in is slow at first";
  EXPECT_EQ(calls[1], 60);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 100);
}

TEST(Ease, ReverseUsesThePartnerCurve) {
  auto r = EaseBackOut::create(MoveBy::create(1, {10, 0}))->reverse();
  ASSERT_TRUE(r);
  EXPECT_NE(dynamic_cast<EaseBackIn*>(r.get()), nullptr);
  // The wrapper can only be reversed if the inner action can, and MoveTo has no reverse.
  EXPECT_FALSE(EaseSineIn::create(MoveTo::create(1, {0, 0}))->reverse());
  EXPECT_FALSE(EaseBackOut::create(nullptr));
}

}  // namespace
