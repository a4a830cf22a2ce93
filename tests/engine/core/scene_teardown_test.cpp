// Scenes replaced while their nodes still run actions, timers and touch handlers must be
// destroyed whole: LeakSanitizer fails this program if anything survives.
#include <gtest/gtest.h>

#include "engine/actions/interval.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/test_driver.h"

using namespace eng;

namespace {

struct Counted : Node {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};

RefPtr<Scene> busyScene(int* ticks) {
  auto scene = Scene::create();
  auto layer = Layer::create();
  scene->addChild(layer);
  for (int i = 0; i < 20; ++i) {
    auto n = make<Counted>();
    layer->addChild(n, i % 3);
    n->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.3f, {10, 0}), MoveBy::create(0.3f, {-10, 0}))));
    // An action that holds its own node through the callback's capture must not keep it alive.
    Node* raw = n.get();
    n->runAction(
        Sequence::create(DelayTime::create(5), CallFunc::create([raw] { raw->setTag(7); })));
    n->schedule([ticks](float) { ++*ticks; }, 0.1f, "tick");
    n->addTouchHandler(TouchHandler{});
  }
  return scene;
}

struct ReplaceCase {
  const char* name;
  bool fade;
};

class SceneTeardown : public testing::TestWithParam<ReplaceCase> {};

TEST_P(SceneTeardown, ReplacedScenesAreDestroyedWithTheirActions) {
  TestDriver d;
  Counted::alive = 0;
  int ticks = 0;
  d.director().runWithScene(busyScene(&ticks));
  d.stepFrames(10);
  for (int round = 0; round < 5; ++round) {
    if (GetParam().fade)
      d.director().replaceSceneWithFade(busyScene(&ticks), 0.5f);
    else
      d.director().replaceScene(busyScene(&ticks));
    d.stepSeconds(1);
    EXPECT_EQ(Counted::alive, 20) << "round " << round;
  }
  d.director().replaceScene(Scene::create());
  d.stepFrames(2);
  EXPECT_EQ(Counted::alive, 0);
  int before = ticks;
  d.stepSeconds(1);
  EXPECT_EQ(ticks, before) << "timers of a destroyed scene must not fire";
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneTeardown,
                         testing::Values(ReplaceCase{"plain", false}, ReplaceCase{"fade", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
