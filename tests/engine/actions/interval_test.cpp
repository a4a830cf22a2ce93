/*
 * Pins down the timing of plain, combined and repeated actions to the exact frame. Each test
 * builds a Stage, runs actions on its node, steps frames of 1/60 s and compares the frame count
 * and the node's state. Frame numbers count from the creation of the Stage, so runUntilIdle gives
 * the total so far and not the frames it stepped itself. A time scale stretches the step: at scale
 * 2 a frame is worth 1/30 s of action time. Where parts follow each other, time left over in a
 * frame must pass to the next part, or long chains would drift.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage.h"

using namespace eng;
using eng::testing_actions::Stage;

namespace {

// ---- Every timed action ends on the frame its scaled duration is reached ------------------

struct EndCase {
  const char* name;
  std::function<RefPtr<Action>()> make;
  float timeScale;
  // Duration / time scale * 60, rounded up to a whole frame, and at least 1: 0.3 s at scale 3 is
  // 0.1 s of real time, so 6.
  int endFrame;
  std::function<bool(const Node&)> atEnd;  // the exact end state
};

class EndsOnTime : public testing::TestWithParam<EndCase> {};

// Checks both sides of the end: the end state must not show before the last frame, and it must be
// there exactly when the action stops running.
TEST_P(EndsOnTime, EndsExactlyOnTheFrameItsDurationIsReached) {
  const auto& c = GetParam();
  Stage s(c.timeScale);
  s.node->setPosition(10, 20);
  s.node->runAction(c.make());
  bool endedEarly = false;
  // The five spare frames bound the loop, so an action that never ends fails the frame comparison
  // below and does not hang the test.
  while (s.node->getNumberOfRunningActions() > 0 && s.frame() < c.endFrame + 5) {
    s.d.stepFrames(1);
    // Catches a value that rounds to its target too soon, which matters for whole-number ones such
    // as opacity and colour.
    if (s.frame() < c.endFrame && c.atEnd(*s.node)) endedEarly = true;
  }
  EXPECT_EQ(s.frame(), c.endFrame);
  EXPECT_FALSE(endedEarly) << "reached the end state before the last frame";
  EXPECT_TRUE(c.atEnd(*s.node));
}

// Compares with ==, not with a tolerance, so an action has to land on its target and not merely
// close to it.
bool at(const Node& n, float x, float y) { return n.getPositionX() == x && n.getPositionY() == y; }

// Every case starts at (10, 20), as set in the test body, so the relative moves end at start plus
// offset: {5, -5} gives (15, 15) and {60, 0} gives (70, 20). Zero and negative durations still
// need one step to take effect, hence frame 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndsOnTime,
    testing::Values(EndCase{"moveTo1s",
                            [] {
                              return MoveTo::create(1, {110, 70});
                            },
                            1, 60, [](const Node& n) { return at(n, 110, 70); }},
                    EndCase{"moveTo1sAtDoubleSpeed",
                            [] {
                              return MoveTo::create(1, {110, 70});
                            },
                            2, 30, [](const Node& n) { return at(n, 110, 70); }},
                    EndCase{"moveBy0_3sAtTripleSpeed",
                            [] {
                              return MoveBy::create(0.3f, {5, -5});
                            },
                            3, 6, [](const Node& n) { return at(n, 15, 15); }},
                    EndCase{"moveBy0_1s",
                            [] {
                              return MoveBy::create(0.1f, {1, 1});
                            },
                            1, 6, [](const Node& n) { return at(n, 11, 21); }},
                    EndCase{"rotateBy2_5s", [] { return RotateBy::create(2.5f, 450); }, 1, 150,
                            [](const Node& n) { return n.getRotation() == 450; }},
                    EndCase{"rotateToShortWay", [] { return RotateTo::create(0.5f, -90); }, 2, 15,
                            [](const Node& n) { return n.getRotation() == -90; }},
                    EndCase{
                        "scaleTo0_5s", [] { return ScaleTo::create(0.5f, 0.25f, 3); }, 1, 30,
                        [](const Node& n) { return n.getScaleX() == 0.25f && n.getScaleY() == 3; }},
                    EndCase{"scaleByMultiplies", [] { return ScaleBy::create(0.5f, 4); }, 2, 15,
                            [](const Node& n) { return n.getScaleX() == 4 && n.getScaleY() == 4; }},
                    EndCase{"fadeOut", [] { return FadeOut::create(0.3f); }, 1, 18,
                            [](const Node& n) { return n.getOpacity() == 0; }},
                    EndCase{"fadeTo", [] { return FadeTo::create(1, 100); }, 2, 30,
                            [](const Node& n) { return n.getOpacity() == 100; }},
                    EndCase{"tintTo", [] { return TintTo::create(1, 128, 64, 0); }, 1, 60,
                            [](const Node& n) {
                              return n.getColor() == Color3B{128, 64, 0};
                            }},
                    EndCase{"zeroLengthMoveEndsInItsFirstFrame",
                            [] {
                              return MoveTo::create(0, {1, 2});
                            },
                            1, 1, [](const Node& n) { return at(n, 1, 2); }},
                    EndCase{"negativeDurationCountsAsZero",
                            [] {
                              return MoveTo::create(-3, {1, 2});
                            },
                            1, 1, [](const Node& n) { return at(n, 1, 2); }},
                    EndCase{"hideIsInstant", [] { return Hide::create(); }, 1, 1,
                            [](const Node& n) { return !n.isVisible(); }},
                    EndCase{"speedDoublesTheClock",
                            [] {
                              return Speed::create(MoveBy::create(1, {60, 0}), 2);
                            },
                            1, 30, [](const Node& n) { return at(n, 70, 20); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Interval, MidwayValuesFollowTheClock) {
  Stage s;
  s.node->setPosition(0, 0);
  s.node->runAction(MoveTo::create(1, {60, 120}));
  s.node->runAction(RotateTo::create(1, 350));  // short way from 0 is -10
  // Half of the 60 frames, so each value is half way: 60 and 120 give 30 and 60, and the turn of
  // -10 gives -5.
  s.d.stepFrames(30);
  EXPECT_NEAR(s.node->getPositionX(), 30, 1e-3);
  EXPECT_NEAR(s.node->getPositionY(), 60, 1e-3);
  EXPECT_NEAR(s.node->getRotation(), -5, 1e-3);
}

// Two moves on one node have to add their share of each step to the current position. If one of
// them wrote start plus progress instead, it would wipe out what the other had done.
TEST(Interval, TwoMoveBysAddUp) {
  Stage s;
  s.node->setPosition(0, 0);
  s.node->runAction(MoveBy::create(1, {100, 0}));
  s.node->runAction(MoveBy::create(0.5f, {0, 40}));
  // The shorter move ends here with y at 40, and y must stay there while the longer one goes on
  // alone for another 30 frames.
  s.d.stepFrames(30);
  EXPECT_NEAR(s.node->getPositionX(), 50, 1e-3);
  EXPECT_FLOAT_EQ(s.node->getPositionY(), 40);
  s.d.stepFrames(30);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 100);
  EXPECT_FLOAT_EQ(s.node->getPositionY(), 40);
}

// ---- Sequences ----------------------------------------------------------------------------

TEST(Sequence, RunsItsPartsInOrderOnTheirFrames) {
  Stage s;
  std::vector<std::pair<std::string, int>> log;
  auto mark = [&](const char* what) {
    // Captures what by value because the parameter is gone once mark returns, while the callback
    // runs frames later. The log and the stage outlive the callbacks, so references do for them.
    return CallFunc::create([&, what] { log.push_back({what, s.frame()}); });
  };
  s.node->runAction(Sequence::create(mark("a"), MoveBy::create(0.5f, {10, 0}), mark("b"),
                                     DelayTime::create(0.25f), mark("c")));
  EXPECT_EQ(s.runUntilIdle(), 45);
  // The leading callback has no length and runs in the first step. The others fall on the ends of
  // the timed parts: 0.5 s is frame 30, and 0.5 + 0.25 s is frame 45.
  std::vector<std::pair<std::string, int>> want{{"a", 1}, {"b", 30}, {"c", 45}};
  EXPECT_EQ(log, want);
}

TEST(Sequence, InstantPartsAllRunInOneFrame) {
  Stage s;
  std::vector<std::string> seen;
  // Records the visibility at the moment of the call, "+" for visible, which proves that Hide and
  // Show took effect between the notes and not at the end of the frame.
  auto note = [&](std::string what) {
    return CallFuncN::create(
        [&seen, what](Node* n) { seen.push_back(what + (n->isVisible() ? "+" : "-")); });
  };
  s.node->runAction(Sequence::create(note("a"), Hide::create(), note("b"), Show::create(),
                                     note("c"), Place::create({7, 8}), DelayTime::create(0)));
  EXPECT_EQ(s.runUntilIdle(), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"a+", "b-", "c+"}));
  EXPECT_EQ(s.node->getPosition(), Vec2(7, 8));
}

struct CarryCase {
  const char* name;
  float timeScale;
  // In seconds of action time, before the time scale is applied.
  float firstLength;  // a short part that ends inside a frame
  int checkFrame;
  float expectedY;  // progress of the second part (1 s for 60 points) at that frame
  int endFrame;
};

class SequenceCarry : public testing::TestWithParam<CarryCase> {};

TEST_P(SequenceCarry, OvershootCarriesIntoTheNextPart) {
  const auto& c = GetParam();
  Stage s(c.timeScale);
  s.node->setPosition(0, 0);
  s.node->runAction(
      Sequence::create(MoveBy::create(c.firstLength, {100, 0}), MoveBy::create(1, {0, 60})));
  s.d.stepFrames(c.checkFrame);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 100);
  EXPECT_NEAR(s.node->getPositionY(), c.expectedY, 1e-3);
  EXPECT_EQ(s.runUntilIdle(), c.endFrame);
  EXPECT_EQ(s.node->getPosition(), Vec2(100, 60));
}

// In severalPartsInOneStep one frame is worth 1/30 s. The first part uses 0.01 s, and the
// remaining 0.02333 s times 60 points gives 1.4. The whole 1.01 s needs 30.3 such frames, so it
// ends on 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceCarry,
    testing::Values(
        // 2 frames = 1/30 s; the first part took 0.025 s, so 1/120 s of the second has run.
        CarryCase{"midFrame", 1, 0.025f, 2, 0.5f, 62},
        CarryCase{"severalPartsInOneStep", 2, 0.01f, 1, 1.4f, 31},
        CarryCase{"boundaryOnAFrame", 1, 0.5f, 30, 0, 90}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sequence, ReverseAndCloneRunIndependently) {
  Stage s;
  auto other = Node::create();
  s.scene->addChild(other);
  s.node->setPosition(5, 5);
  other->setPosition(0, 0);
  auto go = Sequence::create(MoveBy::create(0.5f, {10, 0}), RotateBy::create(0.5f, 30),
                             ScaleBy::create(0.5f, 2));
  auto back = go->reverse();
  ASSERT_TRUE(back);
  // Forward and back take 1.5 s each, so 180 frames. The way back undoes the parts last to first:
  // scale, rotation, then the move.
  s.node->runAction(Sequence::create(go, back));
  // The other node needs a clone, since one action object cannot run in two places at once. The
  // clone has its own progress and ends at (10, 0) with scale 2 while the original returns home.
  other->runAction(go->clone());
  EXPECT_EQ(s.runUntilIdle(), 180);
  EXPECT_EQ(s.node->getPosition(), Vec2(5, 5));
  EXPECT_FLOAT_EQ(s.node->getRotation(), 0);
  EXPECT_FLOAT_EQ(s.node->getScale(), 1);
  EXPECT_EQ(other->getPosition(), Vec2(10, 0));
  EXPECT_FLOAT_EQ(other->getScale(), 2);
}

// One part without a reverse leaves the whole sequence without one. Scaling by 0 cannot be undone
// either, as that would take a factor of 1 / 0.
TEST(Sequence, NoReverseWhenAPartHasNone) {
  EXPECT_FALSE(Sequence::create(MoveBy::create(1, {1, 1}), MoveTo::create(1, {0, 0}))->reverse());
  EXPECT_FALSE(ScaleBy::create(1, 0)->reverse());
}

// Nulls in the list are skipped, so only 1 + 2 = 3 s remain. A repeat has just one inner action,
// and without it create returns null.
TEST(Sequence, NullPartsAreLeftOut) {
  auto seq = Sequence::create(
      std::vector<RefPtr<FiniteTimeAction>>{DelayTime::create(1), nullptr, DelayTime::create(2)});
  EXPECT_EQ(seq->size(), 2u);
  EXPECT_FLOAT_EQ(seq->getDuration(), 3);
  EXPECT_FALSE(Repeat::create(nullptr, 3));
  EXPECT_FALSE(RepeatForever::create(nullptr));
}

TEST(Sequence, AnActionAlreadyRunningIsNotStartedTwice) {
  Stage s;
  auto other = Node::create();
  s.scene->addChild(other);
  auto move = MoveBy::create(1, {60, 0});
  s.node->runAction(move);
  // The second call is refused and the action stays with its first node, which still covers the
  // full 60 points.
  other->runAction(move);
  EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
  s.d.stepFrames(60);
  EXPECT_FLOAT_EQ(other->getPositionX(), 0);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 60);
}

// ---- Spawn --------------------------------------------------------------------------------

TEST(Spawn, PartsRunTogetherAndItLastsAsLongAsTheLongest) {
  Stage s;
  s.node->setPosition(0, 0);
  int calledAt = 0;
  // An instant part runs in the first step, and a short part holds its end value until the longest
  // is done: the rotation reaches 90 at frame 30 and is still there at frame 60.
  s.node->runAction(Spawn::create(MoveBy::create(1, {100, 0}), RotateBy::create(0.5f, 90),
                                  CallFunc::create([&] { calledAt = s.frame(); })));
  s.d.stepFrames(30);
  EXPECT_EQ(calledAt, 1);
  EXPECT_FLOAT_EQ(s.node->getRotation(), 90);
  EXPECT_NEAR(s.node->getPositionX(), 50, 1e-3);
  EXPECT_EQ(s.runUntilIdle(), 60);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 100);
  EXPECT_FLOAT_EQ(s.node->getRotation(), 90);
}

// The reverse mirrors the spawn in time. Forward, the rotation fills the first half of the second;
// backward it must fill the last half, so that both parts end together.
TEST(Spawn, ReverseEndsTogether) {
  Stage s;
  s.node->setPosition(0, 0);
  auto sp = Spawn::create(MoveBy::create(1, {60, 0}), RotateBy::create(0.5f, 90));
  s.node->runAction(Sequence::create(sp, sp->reverse()));
  s.d.stepFrames(60 + 30);
  // Backwards, the short rotation waits for the first half.
  EXPECT_FLOAT_EQ(s.node->getRotation(), 90);
  EXPECT_NEAR(s.node->getPositionX(), 30, 1e-3);
  EXPECT_EQ(s.runUntilIdle(), 120);
  EXPECT_FLOAT_EQ(s.node->getRotation(), 0);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 0);
}

// ---- Repeat -------------------------------------------------------------------------------

struct RepeatCase {
  const char* name;
  unsigned times;
  float length;
  float timeScale;
  // One entry per run, so several runs that finish within one frame repeat its number.
  std::vector<int> callFrames;
  int endFrame;
};

class Repeats : public testing::TestWithParam<RepeatCase> {};

// The callback sits at the end of the inner sequence, so each entry marks a finished run.
// Comparing the whole list catches lost, extra and late runs alike.
TEST_P(Repeats, RunsTheGivenNumberOfTimes) {
  const auto& c = GetParam();
  Stage s(c.timeScale);
  std::vector<int> calls;
  s.node->runAction(
      Repeat::create(Sequence::create(DelayTime::create(c.length),
                                      CallFunc::create([&] { calls.push_back(s.frame()); })),
                     c.times));
  EXPECT_EQ(s.runUntilIdle(), c.endFrame);
  EXPECT_EQ(calls, c.callFrames);
}

// In shorterThanAFrame the runs end at 0.01, 0.02, 0.03 and 0.04 s, while frames end at 0.0167,
// 0.0333 and 0.05 s, which gives 1, 2, 2, 3. Zero repeats call nothing but still take one frame to
// end.
INSTANTIATE_TEST_SUITE_P(
    Cases, Repeats,
    testing::Values(RepeatCase{"threeHalfSeconds", 3, 0.5f, 1, {30, 60, 90}, 90},
                    RepeatCase{"threeHalfSecondsDoubleSpeed", 3, 0.5f, 2, {15, 30, 45}, 45},
                    RepeatCase{"once", 1, 1, 1, {60}, 60}, RepeatCase{"never", 0, 1, 1, {}, 1},
                    RepeatCase{"instantFiveTimesInOneFrame", 5, 0, 1, {1, 1, 1, 1, 1}, 1},
                    RepeatCase{"shorterThanAFrame", 4, 0.01f, 1, {1, 2, 2, 3}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Repeat, EachRunStartsWhereTheLastEnded) {
  Stage s;
  s.node->setPosition(0, 0);
  // Each run is a fresh start of the same MoveBy from wherever the node is now: 4 * 10 = 40 in 4 *
  // 0.25 s.
  s.node->runAction(Repeat::create(MoveBy::create(0.25f, {10, 0}), 4));
  EXPECT_EQ(s.runUntilIdle(), 60);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 40);
}

TEST(RepeatForever, RunsUntilStoppedWithoutDrift) {
  Stage s;
  s.node->setPosition(0, 0);
  int calls = 0, instant = 0;
  auto forever = RepeatForever::create(
      Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })));
  s.node->runAction(forever);
  // Unlike a counted Repeat, which does its instant runs in one frame, an endless one has to stop
  // after one run per step, or the step would never return.
  s.node->runAction(RepeatForever::create(CallFunc::create([&] { ++instant; })));
  s.node->runAction(RepeatForever::create(MoveBy::create(0.5f, {10, 0})));
  // 600 frames hold 20 runs of 0.5 s. Any time dropped at a run's end would add up and cost a run,
  // or part of the 20 * 10 points.
  s.d.stepSeconds(10);
  EXPECT_EQ(calls, 20);
  EXPECT_EQ(forever->runsFinished(), 20u);
  EXPECT_EQ(instant, 600) << "a zero-length action runs once per frame";
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 200);
  EXPECT_EQ(s.node->getNumberOfRunningActions(), 3u);
  s.node->stopAllActions();
  s.d.stepSeconds(1);
  EXPECT_EQ(calls, 20);
}

// ---- Blink --------------------------------------------------------------------------------

TEST(Blink, TogglesAndEndsAsItStarted) {
  Stage s;
  int hides = 0, shows = 0;
  bool was = true;
  s.node->runAction(Blink::create(1, 5));
  // Counts the changes of visibility between frames. Five blinks in 1 s take 0.2 s each, and the
  // last "show" must fall within the 60 frames watched.
  s.stepWatching(60, [&](int) {
    bool v = s.node->isVisible();
    if (was && !v) ++hides;
    if (!was && v) ++shows;
    was = v;
  });
  EXPECT_EQ(hides, 5);
  EXPECT_EQ(shows, 5);
  EXPECT_TRUE(s.node->isVisible());
  EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
}

TEST(Blink, StoppedEarlyRestoresVisibility) {
  Stage s;
  s.node->runAction(Blink::create(1, 5))->setTag(3);
  // A blink begins with its hidden part, so after two frames the node is invisible. Stopping at
  // that point must not leave it so.
  s.d.stepFrames(2);
  ASSERT_FALSE(s.node->isVisible());
  s.node->stopActionByTag(3);
  EXPECT_TRUE(s.node->isVisible());
}

}  // namespace
