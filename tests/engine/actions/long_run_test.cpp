// Ten minutes of a busy scene on the engine clock: timers and actions must agree to the frame
// at the end, with nothing lost or drifted.
#include <gtest/gtest.h>

#include <vector>

#include "stage.h"

using namespace eng;
using eng::testing_actions::Stage;

namespace {

struct Counted : Node {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};

TEST(LongRun, TenMinutesOfTimersAndActionsEndExactly) {
  Counted::alive = 0;
  {
    Stage s;
    constexpr int kNodes = 40;
    std::vector<int> pulses(kNodes), ticks(kNodes);
    std::vector<Node*> nodes;
    int removed = 0;
    for (int i = 0; i < kNodes; ++i) {
      auto n = make<Counted>();
      n->setPosition(static_cast<float>(10 * i), 100);
      s.scene->addChild(n);
      nodes.push_back(n.get());
      n->runAction(RepeatForever::create(
          Sequence::create(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0}))));
      n->runAction(RepeatForever::create(Sequence::create(
          DelayTime::create(0.25f), CallFunc::create([&pulses, i] { ++pulses[i]; }),
          DelayTime::create(0.75f))));
      n->runAction(RotateBy::create(600, 3600));
      n->schedule([&ticks, i](float) { ++ticks[i]; }, 1.0f, "tick");
      if (i % 4 == 3) {
        n->runAction(Sequence::create(DelayTime::create(300),
                                      CallFunc::create([&removed] { ++removed; }),
                                      RemoveSelf::create()));
      }
    }
    s.d.stepFrames(36000);
    EXPECT_EQ(removed, kNodes / 4);
    EXPECT_EQ(Counted::alive, kNodes - kNodes / 4);
    for (int i = 0; i < kNodes; ++i) {
      bool gone = i % 4 == 3;
      int seconds = gone ? 300 : 600;
      // Actions run before timers: the node left in the 300 s frame before its tick was due.
      EXPECT_EQ(ticks[i], gone ? 299 : 600) << "node " << i;
      EXPECT_EQ(pulses[i], seconds) << "node " << i;
      if (gone) continue;
      Node* n = nodes[i];
      EXPECT_EQ(n->getPosition(), Vec2(static_cast<float>(10 * i), 100)) << "node " << i;
      EXPECT_EQ(n->getRotation(), 3600) << "node " << i;
      EXPECT_EQ(n->getNumberOfRunningActions(), 2u) << "the rotation ended on the last frame";
    }
  }
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
