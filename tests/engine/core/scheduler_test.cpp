/*
 * Runs a scene under the director of a TestDriver, steps a fixed number of frames and compares the
 * frame numbers or call counts that the callbacks record with the expected ones. The expected
 * values rest on 60 frames to a second, so half a second is frame 30. Two parameterised suites
 * cover when timers fire. The single tests cover how a node's schedules follow it into and out of
 * the tree, how updates and timers are ordered, and what a paused director does. Callbacks capture
 * test locals by reference, so they must not fire after the test body ends.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/testing/test_driver.h"
#include "tests/support/param_name.h"

using namespace eng;

namespace {

struct OnceCase {
  float timeScale;
  float delay;
  // Equals delay / timeScale * 60, but never less than 1: a delay of 0.1 at double speed is 0.05
  // s, so frame 3, while a zero delay still waits for the first frame.
  int expectedFrame;
};

class OneShot : public testing::TestWithParam<OnceCase> {};

TEST_P(OneShot, FiresOnTheFrameTheScaledDelayIsReached) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  d.director().getScheduler().setTimeScale(GetParam().timeScale);
  int firedAt = -1, fired = 0;
  scene->scheduleOnce(
      [&](float) {
        firedAt = static_cast<int>(d.director().getTotalFrames());
        ++fired;
      },
      GetParam().delay, "once");
  // Runs far past the latest expected frame, 60, so a second firing would show up in `fired`.
  d.stepFrames(200);
  EXPECT_EQ(firedAt, GetParam().expectedFrame);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(scene->isScheduled("once"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OneShot,
                         testing::Values(OnceCase{1, 1.0f, 60}, OnceCase{2, 1.0f, 30},
                                         OnceCase{3, 1.0f, 20}, OnceCase{1, 0.5f, 30},
                                         OnceCase{1, 0.0f, 1}, OnceCase{2, 0.1f, 3}),
                         testsupport::ReadableName());

struct IntervalCase {
  const char* name;
  float interval;
  // Counts the calls after the first one, so 3 gives four calls.
  unsigned repeat;
  // Zero makes the first call wait one interval; 0.5 with an interval of 1 gives frames 30, 90 and
  // 150.
  float delay;
  int frames;
  std::vector<int> expectedFrames;
};

class Interval : public testing::TestWithParam<IntervalCase> {};

TEST_P(Interval, FiresOnExpectedFrames) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  std::vector<int> frames;
  const auto& c = GetParam();
  scene->schedule([&](float) { frames.push_back(static_cast<int>(d.director().getTotalFrames())); },
                  c.interval, c.repeat, c.delay, "tick");
  d.stepFrames(c.frames);
  EXPECT_EQ(frames, c.expectedFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Interval,
    testing::Values(
        IntervalCase{"everySecondForever", 1.0f, kRepeatForever, 0, 200, {60, 120, 180}},
        IntervalCase{"repeatTwiceMeansThreeCalls", 0.5f, 2, 0, 300, {30, 60, 90}},
        IntervalCase{"firstDelayThenInterval", 1.0f, kRepeatForever, 0.5f, 160, {30, 90, 150}},
        IntervalCase{"everyFrame", 0.0f, 3, 0, 10, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scheduler, SchedulesEndWhenTheNodeIsRemovedWithCleanup) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  auto n = Node::create();
  scene->addChild(n);
  int ticks = 0;
  n->schedule([&](float) { ++ticks; }, 0, "t");
  d.stepFrames(5);
  EXPECT_EQ(ticks, 5);
  // The test's own reference keeps the node alive, so it can be queried and added again.
  n->removeFromParent();
  d.stepFrames(5);
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(n->isScheduled("t"));
  // Re-adding does not bring a cleaned-up schedule back.
  scene->addChild(n);
  d.stepFrames(5);
  EXPECT_EQ(ticks, 5);
}

TEST(Scheduler, SchedulesPauseWhenTheNodeLeavesWithoutCleanupAndResumeOnReturn) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  auto n = Node::create();
  scene->addChild(n);
  int ticks = 0;
  n->schedule([&](float) { ++ticks; }, 0, "t");
  d.stepFrames(2);
  n->removeFromParentAndCleanup(false);
  d.stepFrames(3);
  EXPECT_EQ(ticks, 2);
  scene->addChild(n);
  d.stepFrames(3);
  EXPECT_EQ(ticks, 5);
}

TEST(Scheduler, NodeNotYetInTheTreeStartsItsScheduleWhenAdded) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  auto n = Node::create();
  int fired = 0;
  n->scheduleOnce([&](float) { ++fired; }, 0.5f, "o");
  // Time spent outside the tree does not count: these 60 frames exceed the 0.5 s delay, yet the
  // full 30 frames are still due after addChild.
  d.stepFrames(60);
  EXPECT_EQ(fired, 0);
  scene->addChild(n);
  d.stepFrames(29);
  EXPECT_EQ(fired, 0);
  d.stepFrames(1);
  EXPECT_EQ(fired, 1);
}

TEST(Scheduler, CallbackMayRemoveItsOwnNode) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  Node* raw;
  {
    // This reference ends with the block, so the callback's removal takes the node out of the tree
    // while no local reference holds it. Later checks go through the scene, not `raw`.
    auto n = Node::create();
    raw = n.get();
    scene->addChild(n);
  }
  int fired = 0;
  raw->schedule(
      [&, raw](float) {
        ++fired;
        raw->removeFromParent();
      },
      0, "kill");
  d.stepFrames(3);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST(Scheduler, UpdatesRunByPriorityBeforeTimers) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  std::vector<std::string> order;
  auto& s = d.director().getScheduler();
  int a = 0, b = 0, c = 0;
  // Registered in exactly the reverse of the expected order, so registration order cannot make the
  // test pass.
  s.schedule([&](float) { order.push_back("timer"); }, &c, "t", 0, 0, 0, false);
  s.scheduleUpdate([&](float) { order.push_back("late"); }, &a, 5, false);
  s.scheduleUpdate([&](float) { order.push_back("early"); }, &b, -5, false);
  d.stepFrames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late", "timer"}));
  // The callbacks push into `order`, which is destroyed before the driver, so they are dropped
  // first.
  s.unscheduleAll();
}

TEST(Scheduler, PausedDirectorStopsTime) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  int fired = 0;
  scene->scheduleOnce([&](float) { ++fired; }, 0.5f, "o");
  d.director().pause();
  d.stepFrames(60);
  EXPECT_EQ(fired, 0);
  d.director().resume();
  d.stepFrames(30);
  EXPECT_EQ(fired, 1);
}

}  // namespace
