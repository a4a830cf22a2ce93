/*
 * Covers the life of running actions around the node that owns them: stopping, removal in the
 * middle of a step, pausing, refusal, and running again. It also checks the picture changes of
 * Animate. Within a frame, actions step in the order their nodes got them, and timers come after
 * all actions, so what a callback starts waits for the next frame. Several tests count live nodes
 * to show that removal frees a node, but not while its own action is still stepping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/log.h"
#include "stage.h"

using namespace eng;
using eng::testing_actions::Stage;

namespace {

// A node that counts its living instances. The count is shared by the tests, so each one that uses
// it sets it to 0 first.
struct Counted : Node {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};

TEST(ActionManager, StopByTagLeavesTheOthersRunning) {
  Stage s;
  s.node->setPosition(0, 0);
  s.node->runAction(MoveBy::create(1, {60, 0}))->setTag(1);
  s.node->runAction(RotateBy::create(1, 60))->setTag(2);
  s.node->runAction(ScaleTo::create(1, 3))->setTag(2);
  s.d.stepFrames(30);
  EXPECT_EQ(s.node->getActionByTag(2)->getTag(), 2);
  // Rotation and scale both carry tag 2; only the rotation, added first, stops. It stays at 30 of
  // 60 degrees, while the scale still reaches 3.
  s.node->stopActionByTag(2);  // the first one with the tag
  EXPECT_EQ(s.node->getNumberOfRunningActions(), 2u);
  s.d.stepFrames(30);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 60);
  EXPECT_NEAR(s.node->getRotation(), 30, 1e-3) << "stopped half way";
  EXPECT_FLOAT_EQ(s.node->getScale(), 3);
  EXPECT_EQ(s.node->getActionByTag(2), nullptr);
  EXPECT_EQ(s.node->getActionByTag(1), nullptr);
}

TEST(ActionManager, StopAllByTagAndStopAll) {
  Stage s;
  for (int tag : {4, 4, 5}) s.node->runAction(DelayTime::create(1))->setTag(tag);
  s.node->stopAllActionsByTag(4);
  EXPECT_EQ(s.node->getNumberOfRunningActions(), 1u);
  EXPECT_NE(s.node->getActionByTag(5), nullptr);
  s.node->runAction(DelayTime::create(1));
  s.node->stopAllActions();
  EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
  // Steps on after everything was stopped, so that leftovers in the manager would come to light.
  s.d.stepFrames(2);
}

struct SelfRemovalCase {
  const char* name;
  std::function<RefPtr<FiniteTimeAction>()> remover;
};

class SelfRemoval : public testing::TestWithParam<SelfRemovalCase> {};

// The remover runs on frame 6, at the end of the 0.1 s move, from inside the node's own action.
// The node must leave the tree at once but stay in memory until its step is finished.
TEST_P(SelfRemoval, ActionRemovingItsNodeEndsCleanly) {
  Counted::alive = 0;
  {
    Stage s;
    bool after = false;
    {
      // The inner block drops this handle, so from then on the test itself no longer keeps the
      // node alive.
      auto n = make<Counted>();
      s.scene->addChild(n);
      n->runAction(Sequence::create(MoveBy::create(0.1f, {5, 0}), GetParam().remover(),
                                    CallFunc::create([&] { after = true; })));
      // A second, endless action on the same node, which must go away together with the sequence.
      n->runAction(RepeatForever::create(RotateBy::create(0.2f, 30)));
    }
    EXPECT_EQ(Counted::alive, 1);
    s.d.stepFrames(6);
    EXPECT_EQ(s.scene->getChildrenCount(), 1u) << "only the stage's own node is left";
    s.d.stepFrames(1);
    EXPECT_EQ(Counted::alive, 0) << "the node is freed once the frame is over";
    EXPECT_FALSE(after) << "clean-up ends the rest of the sequence";
    // Ten more frames to show that nothing still steps an action of the freed node.
    s.d.stepFrames(10);
  }
  EXPECT_EQ(Counted::alive, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelfRemoval,
    testing::Values(SelfRemovalCase{"removeSelf", [] { return RemoveSelf::create(); }},
                    SelfRemovalCase{
                        "callFuncN",
                        [] { return CallFuncN::create([](Node* n) { n->removeFromParent(); }); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The callback runs on frame 30 and stops the very sequence that is calling it. The new move first
// steps on frame 31 and needs 30 frames, so all ends on 60.
TEST(ActionManager, CallbackMayStopItsOwnSequenceAndStartAnother) {
  Stage s;
  s.node->setPosition(0, 0);
  bool rest = false;
  Node* n = s.node.get();
  s.node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([n] {
                                       n->stopAllActions();
                                       n->runAction(MoveBy::create(0.5f, {30, 0}));
                                     }),
                                     CallFunc::create([&] { rest = true; })));
  EXPECT_EQ(s.runUntilIdle(), 60) << "the new move starts on the next frame";
  EXPECT_FALSE(rest);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 30);
}

TEST(ActionManager, ActionsOfANodeRemovedMidFrameDoNotStepAgain) {
  Counted::alive = 0;
  Stage s;
  auto victim = make<Counted>();
  s.scene->addChild(victim);
  int victimSteps = 0;
  // Used by the callback in place of a handle, which would keep the victim alive. It is valid
  // there because the scene still holds the node until that call.
  Node* v = victim.get();
  // The remover's node got its action first, so it steps first in the frame.
  s.node->runAction(
      Sequence::create(DelayTime::create(0.5f), CallFunc::create([v] { v->removeFromParent(); })));
  victim->runAction(RepeatForever::create(CallFunc::create([&] { ++victimSteps; })));
  victim.reset();
  s.d.stepFrames(40);
  // The removal falls on frame 30, before the victim's turn, so it has stepped on frames 1 to 29
  // only.
  EXPECT_EQ(victimSteps, 29);
  EXPECT_EQ(Counted::alive, 0);
}

// Only frames spent in the tree count. Of the 120 frames stepped here, 60 do, in two halves, and
// the move carries on from x = 30 after the break.
TEST(ActionManager, ActionsWaitWhileTheNodeIsOutsideTheTree) {
  Stage s;
  auto n = Node::create();
  n->setPosition(0, 0);
  n->runAction(MoveBy::create(1, {60, 0}));
  s.d.stepFrames(30);
  EXPECT_FLOAT_EQ(n->getPositionX(), 0);
  s.scene->addChild(n);
  s.d.stepFrames(30);
  EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
  n->removeFromParentAndCleanup(false);  // paused, not ended
  s.d.stepFrames(30);
  EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
  s.scene->addChild(n);
  s.d.stepFrames(30);
  EXPECT_FLOAT_EQ(n->getPositionX(), 60);
}

TEST(ActionManager, PausedDirectorAndTimeScaleZeroHoldActions) {
  Stage s;
  s.node->setPosition(0, 0);
  s.node->runAction(MoveBy::create(1, {60, 0}));
  s.d.director().pause();
  s.d.stepFrames(30);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 0);
  s.d.director().resume();
  s.d.director().getScheduler().setTimeScale(0);
  s.d.stepFrames(30);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 0);
  s.d.director().getScheduler().setTimeScale(1);
  // The frame counter runs on while actions are held: 30 paused frames, 30 at scale 0, then 60 for
  // the move itself.
  EXPECT_EQ(s.runUntilIdle(), 120);
}

TEST(ActionManager, NullAndReusedActionsAreRefusedWithALogLine) {
  Stage s;
  std::vector<std::string> lines;
  // The sink writes to a local vector by reference, so it has to be removed before the test
  // returns.
  int sink = addLogSink([&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(s.node->runAction(nullptr), nullptr);
  auto delay = DelayTime::create(1);
  s.node->runAction(delay);
  s.node->runAction(delay);
  removeLogSink(sink);
  EXPECT_EQ(s.node->getNumberOfRunningActions(), 1u);
  // The null call returns null without a log line; the one line comes from the second run of
  // delay.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("already running"), std::string::npos) << lines[0];
}

// The timer fires on frame 30, when the actions of that frame have already stepped. Even a
// zero-length move therefore waits, listed as running, until frame 31.
TEST(ActionManager, ActionRunFromATimerStartsOnTheNextFrame) {
  // Actions step before timers within a frame, as the scheduler's own entries do.
  Stage s;
  s.node->setPosition(0, 0);
  Node* n = s.node.get();
  s.node->scheduleOnce([n](float) { n->runAction(MoveTo::create(0, {5, 5})); }, 0.5f, "go");
  s.d.stepFrames(30);
  EXPECT_EQ(s.node->getPosition(), Vec2(0, 0));
  EXPECT_EQ(s.node->getNumberOfRunningActions(), 1u);
  s.d.stepFrames(1);
  EXPECT_EQ(s.node->getPosition(), Vec2(5, 5));
  EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
}

// Running a finished action again takes a new start point: the second MoveBy goes from 10 to 20.
// The frame count goes on from 30 to 60.
TEST(ActionManager, FinishedActionMayRunAgain) {
  Stage s;
  s.node->setPosition(0, 0);
  auto move = MoveBy::create(0.5f, {10, 0});
  s.node->runAction(move);
  EXPECT_EQ(s.runUntilIdle(), 30);
  s.node->runAction(move);
  EXPECT_EQ(s.runUntilIdle(), 60);
  EXPECT_FLOAT_EQ(s.node->getPositionX(), 20);
}

TEST(Animate, ShowsEachFrameForItsTimeAndLoops) {
  Stage s;
  auto sprite = Sprite::create("hand.png");
  s.scene->addChild(sprite);
  std::vector<std::string> frames;
  // Pads the number so that the names run from teach0001.png to teach0026.png. With 26 pictures at
  // 0.03 s, one lap is 0.78 s.
  for (int i = 1; i <= 26; ++i)
    frames.push_back("teach00" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png");
  sprite->runAction(RepeatForever::create(Animate::create(frames, 0.03f)));
  s.d.stepFrames(1);
  EXPECT_EQ(sprite->getImage(), "teach0001.png");
  s.d.stepFrames(3);  // 4/60 s: the third frame (from 0.06 s)
  EXPECT_EQ(sprite->getImage(), "teach0003.png");
  s.d.stepFrames(42);  // 46/60 s: the last frame (from 0.75 s)
  EXPECT_EQ(sprite->getImage(), "teach0026.png");
  s.d.stepFrames(2);  // 48/60 s = 0.8: second lap, 0.02 s in
  EXPECT_EQ(sprite->getImage(), "teach0001.png");
}

// Two pictures at 0.1 s make 0.2 s, or 12 frames. Frame 7 is at 0.117 s, in the second picture,
// and on frame 12 the third argument brings back the one shown before.
TEST(Animate, RestoresTheOriginalPictureWhenAsked) {
  Stage s;
  auto sprite = Sprite::create("hand.png");
  s.scene->addChild(sprite);
  sprite->runAction(Animate::create({"a.png", "b.png"}, 0.1f, true));
  s.d.stepFrames(7);
  EXPECT_EQ(sprite->getImage(), "b.png");
  s.d.stepFrames(5);
  EXPECT_EQ(sprite->getImage(), "hand.png");
}

}  // namespace
