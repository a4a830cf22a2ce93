// Probes of the node tree's traps: each case is a way the tree used to go wrong quietly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/test_driver.h"
#include "tests/engine/services/support/log_capture.h"

using namespace eng;

namespace {

// A node that counts its own destruction into the test's counter.
class CountedNode : public Node {
 public:
  // The counter is borrowed, not owned, and must outlive the node because the destructor writes to
  // it.
  explicit CountedNode(int* gone) : gone_(gone) {}
  ~CountedNode() override { ++*gone_; }

 private:
  int* gone_;
};

// --- addChild refusals --------------------------------------------------------------------

struct Tree {
  // Builds the chain root, mid, leaf. The scene and the node called other stay apart from it, so a
  // case can try to join them in a forbidden way.
  RefPtr<Scene> scene = Scene::create();
  RefPtr<Node> root = Node::create(), mid = Node::create(), leaf = Node::create();
  RefPtr<Node> other = Node::create();
  Tree() {
    root->setName("root");
    mid->setName("mid");
    leaf->setName("leaf");
    other->setName("other");
    root->addChild(mid);
    mid->addChild(leaf);
  }
};

struct RefusalCase {
  const char* name;
  // Passes on what addChild returned, which must be false.
  std::function<bool(Tree&)> add;  // the refused call
  const char* why;                 // in the log line
};

class AddChildRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(AddChildRefusal, IsLoudAndLeavesTheTreeAsItWas) {
  TestDriver driver;
  Tree t;
  // Only the scene is running, for the case that tries to add it as a child; root is never
  // attached to it.
  driver.director().runWithScene(t.scene);
  testsupport::LogCapture log;
  EXPECT_FALSE(GetParam().add(t));
  EXPECT_TRUE(log.contains({"Node::addChild", "refused", GetParam().why})) << log.lines().size();
  EXPECT_EQ(t.mid->getParent(), t.root.get());
  EXPECT_EQ(t.leaf->getParent(), t.mid.get());
  EXPECT_EQ(t.root->getParent(), nullptr);
  EXPECT_EQ(t.leaf->getChildrenCount(), 0u);
  // A cycle would never end this walk.
  EXPECT_EQ(t.root->findDescendantByName("leaf"), t.leaf.get());
  // A search without a match cannot stop early, so it visits the whole tree and would hang on a
  // cycle that the search for "leaf" might escape.
  EXPECT_EQ(t.root->findDescendantByName("nowhere"), nullptr);
}

// The order of the checks matters here. Both mid and leaf already have a parent, yet adding mid to
// leaf must be reported as an ancestor problem and adding leaf to itself as its own child, so
// those two checks come before the one for an existing parent.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddChildRefusal,
    testing::Values(
        RefusalCase{"AncestorMakesACycle", [](Tree& t) { return t.leaf->addChild(t.root); },
                    "\"root\" to \"leaf\" refused: it is an ancestor"},
        RefusalCase{"ParentMakesACycle", [](Tree& t) { return t.leaf->addChild(t.mid, 3, 7); },
                    "\"mid\" to \"leaf\" refused: it is an ancestor"},
        RefusalCase{"ItselfAsChild", [](Tree& t) { return t.leaf->addChild(t.leaf); },
                    "its own child"},
        RefusalCase{"AlreadyParented", [](Tree& t) { return t.other->addChild(t.leaf); },
                    "\"leaf\" to \"other\" refused: it already has a parent"},
        RefusalCase{"AlreadyParentedUnderTheSameParent",
                    [](Tree& t) { return t.mid->addChild(t.leaf, 0, std::string("renamed")); },
                    "already has a parent"},
        RefusalCase{"RunningScene",
                    [](Tree& t) { return t.other->addChild(RefPtr<Node>(t.scene)); },
                    "running as a scene"},
        RefusalCase{"Null", [](Tree& t) { return t.root->addChild(nullptr); },
                    "the child is null"}),
    [](const testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

TEST(AddChild, ARefusedAddKeepsTheChildsNameAndTag) {
  TestDriver driver;
  Tree t;
  testsupport::LogCapture log;
  t.leaf->setTag(4);
  // The overloads that take a tag or a name must set it only once the add is accepted; otherwise
  // the refused calls would leave tag 9 or name "x" behind.
  EXPECT_FALSE(t.other->addChild(t.leaf, 0, 9));
  EXPECT_FALSE(t.other->addChild(t.leaf, 0, std::string("x")));
  EXPECT_EQ(t.leaf->getTag(), 4);
  EXPECT_EQ(t.leaf->getName(), "leaf");
  // Once removed it can go elsewhere.
  t.leaf->removeFromParent();
  // Removal does not destroy the leaf, since the Tree still holds a reference to it.
  EXPECT_TRUE(t.other->addChild(t.leaf));
  EXPECT_EQ(t.leaf->getParent(), t.other.get());
}

// --- actions do not keep nodes alive --------------------------------------------------------

TEST(ActionTargets, NodesThatNeverEnterTheTreeDieWithTheirActions) {
  TestDriver driver;
  int gone = 0;
  for (int i = 0; i < 1000; ++i) {
    auto n = make<CountedNode>(&gone);
    // This action never finishes by itself, so if the action manager held a reference to its
    // target, the node would never be freed.
    n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    n->runAction(Sequence::create(DelayTime::create(5), CallFunc::create([] {})));
  }
  // Each node's only reference ends with its loop pass, so the count is already full before a
  // single frame has been stepped.
  EXPECT_EQ(gone, 1000);
  EXPECT_EQ(driver.director().getActionManager().targetCount(), 0u);
  driver.stepFrames(2);  // nothing left to step into
}

TEST(ActionTargets, ANodeOutsideTheTreeKeepsItsActionsWhileItIsHeld) {
  TestDriver driver;
  auto scene = Scene::create();
  driver.director().runWithScene(scene);
  auto n = Node::create();
  n->runAction(MoveTo::create(1, {100, 0}));
  // Half of the move's duration passes here without effect.
  driver.stepFrames(30);
  EXPECT_EQ(n->getPositionX(), 0) << "paused outside the tree";
  scene->addChild(n);
  // Slightly more than the one-second move, so the end point is reached however the last step
  // rounds.
  driver.stepSeconds(1.1);
  EXPECT_FLOAT_EQ(n->getPositionX(), 100);
}

TEST(ActionTargets, AnActionMayDropTheLastHoldOnItsNode) {
  TestDriver driver;
  auto scene = Scene::create();
  driver.director().runWithScene(scene);
  int gone = 0;
  RefPtr<Node> held = make<CountedNode>(&gone);
  scene->addChild(held);
  // The callback removes the node from the tree and drops the test's hold in one go; the node
  // must live through the rest of its own step.
  held->runAction(Sequence::create(CallFunc::create([&] {
                                     held->removeFromParent();
                                     // The test's hold and the tree's are both gone at this point,
                                     // while the sequence still has a MoveBy to apply. Only a hold
                                     // taken for the duration of the step keeps the node valid
                                     // until then.
                                     held.reset();
                                   }),
                                   MoveBy::create(0, {5, 5})));
  driver.stepFrames(2);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(driver.director().getActionManager().targetCount(), 0u);
}

// --- RefPtr conversions ----------------------------------------------------------------------

static_assert(std::is_convertible_v<RefPtr<Sprite>, RefPtr<Node>>, "towards a base: implicit");
// is_convertible covers implicit conversions only.
static_assert(!std::is_convertible_v<RefPtr<Node>, RefPtr<Sprite>>,
              "towards a derived class: never implicit");
// is_constructible also covers explicit construction, so this rules out a direct
// RefPtr<Sprite>(node) as well.
static_assert(!std::is_constructible_v<RefPtr<Sprite>, const RefPtr<Node>&>,
              "towards a derived class: only through staticRef or dynamicRef");
static_assert(!std::is_convertible_v<RefPtr<Scene>, RefPtr<Sprite>>, "unrelated: never");

TEST(RefPtrCasts, DowncastsSayWhatTheyAssume) {
  TestDriver driver;
  RefPtr<Node> asNode = Sprite::create("a.png");
  RefPtr<Sprite> sprite = staticRef<Sprite>(asNode);
  EXPECT_EQ(sprite.get(), asNode.get());
  // The cast shares the object: one reference is asNode's, the other is sprite's.
  EXPECT_EQ(asNode->referenceCount(), 2);
  // A checked cast to the wrong type gives an empty reference.
  EXPECT_FALSE(dynamicRef<Scene>(asNode));
}

// --- scheduler pause state and reused addresses ----------------------------------------------

TEST(SchedulerPause, DoesNotPassToANewObjectAtTheSameAddress) {
  Scheduler s;
  // The scheduler uses the address purely as a key, so no real object has to be built in the slot.
  alignas(std::max_align_t) unsigned char slot[16];  // where one object dies and the next lives
  const void* at = slot;
  int first = 0, second = 0;
  s.schedule([&](float) { ++first; }, at, "tick", 0, kRepeatForever, 0, false);
  s.pauseTarget(at);
  EXPECT_TRUE(s.isTargetPaused(at));
  // The first object goes without a full clean-up: its one timer is unscheduled by key.
  s.unschedule("tick", at);
  EXPECT_EQ(s.targetCount(), 0u);
  EXPECT_FALSE(s.isTargetPaused(at));
  // A new object at the same address schedules as running.
  s.schedule([&](float) { ++second; }, at, "tick", 0, kRepeatForever, 0, false);
  s.scheduleUpdate([&](float) { ++second; }, at, 0, false);
  s.update(1.0f / 60);
  EXPECT_EQ(first, 0);
  // One update runs the keyed timer and the update callback once each, which makes 2.
  EXPECT_EQ(second, 2);
}

TEST(SchedulerPause, PausingATargetWithNothingScheduledRecordsNothing) {
  Scheduler s;
  int object = 0, runs = 0;
  // If this pause were recorded, the entry would have no timer whose removal could clear it, and
  // the one-shot below would never run.
  s.pauseTarget(&object);
  EXPECT_EQ(s.targetCount(), 0u);
  s.scheduleOnce([&](float) { ++runs; }, &object, "once", 0, false);
  s.update(1.0f / 60);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(s.targetCount(), 0u) << "a one-shot that fired leaves no state behind";
}

TEST(SchedulerPause, ANodePausedBeforeItSchedulesStaysPaused) {
  TestDriver driver;
  auto scene = Scene::create();
  driver.director().runWithScene(scene);
  auto n = Node::create();
  scene->addChild(n);
  // The scheduler keeps no pause for a target with nothing scheduled, as the test above shows, so
  // the node's paused state has to be applied when the timer is added.
  n->pauseSchedulerAndActions();
  int runs = 0;
  n->schedule([&](float) { ++runs; }, 0, "tick");
  driver.stepFrames(3);
  EXPECT_EQ(runs, 0);
  n->resumeSchedulerAndActions();
  driver.stepFrames(3);
  // Frames spent paused are not made up: only the 3 after the resume count.
  EXPECT_EQ(runs, 3);
}

// --- two directors ---------------------------------------------------------------------------

struct World {
  // Declared first so that it is destroyed last, after the scene and node references below have
  // been released.
  Director director;
  RefPtr<Scene> scene = Scene::create();
  RefPtr<Node> node = Node::create();
  int updates = 0;
  World() {
    director.runWithScene(scene);
    scene->addChild(node);
    // Captures this, so a World must stay where it was built and not be copied or moved.
    node->schedule([this](float) { ++updates; }, 0, "count");
    // 60 points in one second is one point per frame, so the position can be read as a frame
    // count.
    node->runAction(MoveBy::create(1, {60, 0}));
  }
  void step(int frames) {
    for (int i = 0; i < frames; ++i) director.mainLoop(1.0 / 60);
  }
};

TEST(TwoDirectors, EachStepsOnlyItsOwnTree) {
  // Clears any shared director left by an earlier test; otherwise the final check for null would
  // prove nothing.
  Director::resetShared();
  World a, b;
  EXPECT_EQ(a.node->getDirector(), &a.director);
  EXPECT_EQ(b.node->getDirector(), &b.director);
  a.step(30);
  b.step(10);
  EXPECT_EQ(a.updates, 30);
  EXPECT_EQ(b.updates, 10);
  EXPECT_NEAR(a.node->getPositionX(), 30, 1e-3);
  EXPECT_NEAR(b.node->getPositionX(), 10, 1e-3);
  EXPECT_EQ(Director::current(), nullptr) << "no process-wide director was needed";
}

TEST(TwoDirectors, ANodeScheduledBeforeJoiningATreeMovesWithIt) {
  Director::resetShared();
  World a, b;
  auto n = Node::create();
  int runs = 0;
  n->schedule([&](float) { ++runs; }, 0, "early");  // no tree yet: on the process's director
  n->runAction(MoveBy::create(1, {60, 0}));
  ASSERT_NE(Director::current(), nullptr);
  // Joining the tree must carry both the timer and the action over to b's director. The zero
  // counts below show that nothing stays behind on the process-wide one.
  b.scene->addChild(n);
  EXPECT_EQ(n->getDirector(), &b.director);
  EXPECT_EQ(Director::current()->getScheduler().targetCount(), 0u);
  EXPECT_EQ(Director::current()->getActionManager().targetCount(), 0u);
  a.step(5);
  Director::current()->mainLoop(1.0 / 60);
  // Neither a's frames nor the process-wide director's frame may run the timer; only b's 6 frames
  // do, moving the node 6 points.
  EXPECT_EQ(runs, 0);
  b.step(6);
  EXPECT_EQ(runs, 6);
  EXPECT_NEAR(n->getPositionX(), 6, 1e-3);
  Director::resetShared();
}

TEST(TwoDirectors, ANodeHeldPastItsDirectorIsSafe) {
  Director::resetShared();
  RefPtr<Node> kept;
  {
    World a;
    // This reference outlives the World, and with it the director on which the node's timer and
    // action were set up.
    kept = a.node;
    World b;
    b.step(3);
    EXPECT_EQ(b.updates, 3);
  }
  // The node must learn that its director is gone, since the calls that follow would otherwise
  // reach into freed memory.
  EXPECT_EQ(kept->getDirector(), nullptr);
  kept->unscheduleAllCallbacks();
  kept->stopAllActions();
  EXPECT_FALSE(kept->isScheduled("count"));
  kept.reset();  // its destructor reaches no freed director
}

}  // namespace
