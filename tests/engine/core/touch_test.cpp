/*
 * Sends simulated presses, moves, releases and taps through a TestDriver and checks who receives
 * them. Handlers made by a small probe append "name.event" strings to one shared log, so a single
 * comparison proves both the receivers and their order. Menu items are checked by counting their
 * callbacks, and the last test checks the conversion between window pixels and design points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/menu.h"
#include "engine/core/scene.h"
#include "engine/testing/test_driver.h"

using namespace eng;

namespace {

struct Probe {
  std::vector<std::string>* log;
  std::string name;
  bool accept;
  TouchHandler handler(int priority, bool swallow) const {
    TouchHandler h;
    h.priority = priority;
    h.swallows = swallow;
    // The lambdas copy the members instead of capturing `this`, because callers build the Probe as
    // a temporary that is gone before the first touch arrives. Only the log is shared, so it must
    // outlive the touches.
    auto* l = log;
    auto n = name;
    bool a = accept;
    h.onBegan = [l, n, a](const Touch&) {
      l->push_back(n + ".began");
      return a;
    };
    h.onMoved = [l, n](const Touch&) { l->push_back(n + ".moved"); };
    h.onEnded = [l, n](const Touch&) { l->push_back(n + ".ended"); };
    h.onCancelled = [l, n](const Touch&) { l->push_back(n + ".cancelled"); };
    return h;
  }
};

struct DispatchCase {
  const char* name;
  // name, priority, swallows, accepts began
  std::vector<std::tuple<std::string, int, bool, bool>> handlers;
  std::vector<std::string> expected;  // for press, move, release
};

class Dispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, HandlersSeeTheTouchInPriorityOrder) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  std::vector<std::string> log;
  // Handlers are registered in table order. The first two cases list the later receiver first, so
  // only the priority can explain their result.
  for (auto& [n, prio, swallow, accept] : GetParam().handlers) {
    auto node = Node::create();
    scene->addChild(node);
    node->addTouchHandler(Probe{&log, n, accept}.handler(prio, swallow));
  }
  d.press({10, 10});
  d.move({12, 12});
  d.release({12, 12});
  EXPECT_EQ(log, GetParam().expected);
}

// Lower numbers come first, so -10 precedes 10. A handler that refuses began does not swallow the
// touch even when its swallow flag is set: "takes" still receives it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Dispatch,
    testing::Values(DispatchCase{"swallowHidesLowerPriorities",
                                 {{"low", 10, false, true}, {"high", -10, true, true}},
                                 {"high.began", "high.moved", "high.ended"}},
                    DispatchCase{
                        "nonSwallowingSharesTheTouch",
                        {{"b", 1, false, true}, {"a", 0, false, true}},
                        {"a.began", "b.began", "a.moved", "b.moved", "a.ended", "b.ended"}},
                    DispatchCase{"refusedBeganGetsNothingElse",
                                 {{"refuses", 0, true, false}, {"takes", 1, true, true}},
                                 {"refuses.began", "takes.began", "takes.moved", "takes.ended"}},
                    DispatchCase{"equalPriorityFirstRegisteredFirst",
                                 {{"first", 0, true, true}, {"second", 0, true, true}},
                                 {"first.began", "first.moved", "first.ended"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Touch, HandlersOfANodeOutsideTheTreeGetNothing) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  std::vector<std::string> log;
  auto node = Node::create();
  node->addTouchHandler(Probe{&log, "n", true}.handler(0, true));
  d.tap({1, 1});
  EXPECT_TRUE(log.empty());
  scene->addChild(node);
  d.tap({1, 1});
  // A tap is a press and a release with no move between them, hence two entries.
  EXPECT_EQ(log, (std::vector<std::string>{"n.began", "n.ended"}));
  node->removeFromParent();
  d.tap({1, 1});
  EXPECT_EQ(log.size(), 2u);
}

TEST(Touch, MenuItemRunsOnReleaseInsideOnly) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  auto menu = Menu::create();
  int hits = 0;
  auto item = MenuItem::create([&](MenuItem*) { ++hits; });
  item->setContentSize({100, 50});
  item->setPosition(200, 200);  // centre anchor: covers 150..250 x 175..225
  menu->addChild(item);
  scene->addChild(menu);
  d.tap({200, 200});
  EXPECT_EQ(hits, 1);
  d.press({200, 200});
  // The press starts inside the item but the release lands outside 150..250, so the count stays at
  // 1.
  d.move({400, 400});
  d.release({400, 400});
  EXPECT_EQ(hits, 1);
  item->setEnabled(false);
  d.tap({200, 200});
  EXPECT_EQ(hits, 1);
}

TEST(Touch, PointsFollowTheFixedHeightPolicy) {
  // The height is held at 768 points, so 1536 pixels give a scale of 2 and a width of 2732 / 2 =
  // 1366.
  TestDriver d(Size{2732, 1536});
  EXPECT_FLOAT_EQ(d.director().getWinSize().width, 1366);
  // Pixel rows count down from the top and points count up from the bottom, so row 0 becomes y =
  // 768.
  Vec2 p = d.director().pixelsToPoints({2732, 0});
  EXPECT_FLOAT_EQ(p.x, 1366);
  EXPECT_FLOAT_EQ(p.y, 768);
  // The way back: x is 683 * 2 = 1366 and y is 1536 - 384 * 2 = 768.
  Vec2 back = d.director().pointsToPixels({683, 384});
  EXPECT_FLOAT_EQ(back.x, 1366);
  EXPECT_FLOAT_EQ(back.y, 768);
}

}  // namespace
