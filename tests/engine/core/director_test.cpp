/*
 * Drives a director frame by frame through a test driver and checks window scaling, scene
 * replacement, the order of work inside a frame and timer accuracy. A frame lasts a sixtieth of a
 * second, so the frame counts translate directly into times. Scene lifetime is observed through a
 * live-instance counter, which works only if a test gives up its own references first.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/testing/test_driver.h"
#include "tests/support/param_name.h"

using namespace eng;

namespace {

// Counts live instances so a test can see when a scene is destroyed.
struct TrackedScene : Scene {
  // Shared by the tests in this program, so a test that reads it sets it to 0 first.
  static inline int alive = 0;
  TrackedScene() { ++alive; }
  ~TrackedScene() override { --alive; }
};

// The height is fixed at 768 points and the width follows the aspect: 1920 by 1080 gives 1920 *
// 768 / 1080 = 1365.333.
struct WindowCase {
  Size window;
  float visibleWidth;
  int horizontalOffset;
};

class FixedHeight : public testing::TestWithParam<WindowCase> {};

TEST_P(FixedHeight, VisibleWidthFollowsTheAspect) {
  TestDriver d(GetParam().window);
  Size s = d.director().getWinSize();
  EXPECT_FLOAT_EQ(s.height, 768);
  EXPECT_NEAR(s.width, GetParam().visibleWidth, 1e-3);
  // The cast drops the fraction: (1365.333 - 1024) / 2 is 170.67 and counts as 170.
  EXPECT_EQ(static_cast<int>((s.width - 1024) / 2), GetParam().horizontalOffset);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedHeight,
                         testing::Values(WindowCase{{1024, 768}, 1024, 0},
                                         WindowCase{{1280, 768}, 1280, 128},
                                         WindowCase{{1366, 768}, 1366, 171},
                                         WindowCase{{1920, 1080}, 1365.333f, 170},
                                         WindowCase{{2048, 1536}, 1024, 0}),
                         [](const testing::TestParamInfo<WindowCase>& i) {
                           // Test names may hold only letters, digits and underscores, hence a
                           // form such as W1366x768.
                           return "W" + std::to_string(static_cast<int>(i.param.window.width)) +
                                  "x" + std::to_string(static_cast<int>(i.param.window.height));
                         });

// A resized window lays the running scene out again by the fixed-height rule: full-window
// layers follow the new width, the 1024-point layout stays centred.
TEST(Resize, TheRunningSceneIsLaidOutAgainByTheFixedHeightRule) {
  TestDriver d({1024, 768});
  auto scene = Scene::create();
  auto backdrop = ColorLayer::create({0, 0, 0, 255});
  auto screen = Layer::create();
  auto ui = Node::create();  // a 1024-point layout placed at the screen's offset (0 here)
  ui->setContentSize({1024, 768});
  auto button = Node::create();
  button->setContentSize({100, 40});
  button->setAnchorPoint({0.5f, 0.5f});
  button->setPosition(500, 400);
  ui->addChild(button);
  screen->addChild(ui);
  scene->addChild(backdrop);
  scene->addChild(screen);
  d.director().runWithScene(scene);
  d.stepFrames(1);

  // Goes up, down and back to 1024, so an offset that piled up from one resize to the next would
  // show. At 1366 the offset is 171 and the button's centre lands at x = 671.
  for (float width : {1366.f, 1280.f, 2000.f, 1024.f}) {
    d.director().setWindowSize({width, 768});
    d.stepFrames(1);
    const float offset = (width - 1024) / 2;
    EXPECT_FLOAT_EQ(scene->getContentSize().width, width);
    EXPECT_FLOAT_EQ(backdrop->getContentSize().width, width);
    EXPECT_FLOAT_EQ(screen->getContentSize().width, width);
    EXPECT_FLOAT_EQ(ui->getContentSize().width, 1024) << "the layout keeps its design width";
    // (50, 20) is the middle of the 100 by 40 button, which is its anchor point and therefore sits
    // at its position.
    EXPECT_NEAR(button->convertToWorldSpace({50, 20}).x, 500 + offset, 1e-3) << width;
  }
  // A taller window of the same aspect changes nothing.
  d.director().setWindowSize({2048, 1536});
  // 2048 * 768 / 1536 is again 1024, so the offset stays 0.
  EXPECT_NEAR(button->convertToWorldSpace({50, 20}).x, 500, 1e-3);
}

// Half a second is 30 frames: after 29 both scenes are alive, and the 30th ends the fade and
// destroys the old one.
TEST(Director, FadeKeepsTheOldSceneForHalfASecond) {
  TestDriver d;
  TrackedScene::alive = 0;
  auto first = make<TrackedScene>();
  d.director().runWithScene(first);
  int oldTicks = 0;
  first->schedule([&](float) { ++oldTicks; }, 0, "t");
  // Kept only to compare identity; it holds no reference, so it does not delay the destruction
  // being measured.
  Scene* firstRaw = first.get();
  // With this reference still held, the count could not fall to 1 when the fade ends.
  first.reset();
  d.director().replaceSceneWithFade(make<TrackedScene>(), 0.5f);
  EXPECT_TRUE(d.director().isInTransition());
  d.stepFrames(29);
  EXPECT_EQ(TrackedScene::alive, 2);
  EXPECT_EQ(d.director().getOutgoingScene(), firstRaw);
  EXPECT_EQ(oldTicks, 29);  // the old scene still runs while it fades
  d.stepFrames(1);
  EXPECT_FALSE(d.director().isInTransition());
  EXPECT_EQ(TrackedScene::alive, 1);
  EXPECT_EQ(oldTicks, 30);  // it ran through the fade's last frame
  d.stepFrames(5);
  EXPECT_EQ(oldTicks, 30);  // and not after
}

TEST(Director, PlainReplaceHappensAtTheNextFrame) {
  TestDriver d;
  TrackedScene::alive = 0;
  d.director().runWithScene(make<TrackedScene>());
  auto second = make<TrackedScene>();
  second->setName("second");
  d.director().replaceScene(second);
  // Leaves the director as the holder of the new scene, so the count of 1 below also shows that
  // the first scene is gone.
  second.reset();
  d.stepFrames(1);
  EXPECT_EQ(d.runningSceneName(), "second");
  EXPECT_EQ(TrackedScene::alive, 1);
}

TEST(Director, TouchesAreIgnoredDuringAFade) {
  TestDriver d;
  d.director().runWithScene(Scene::create());
  auto next = Scene::create();
  int began = 0;
  auto n = Node::create();
  TouchHandler h;
  h.onBegan = [&](const Touch&) {
    ++began;
    return true;
  };
  n->addTouchHandler(h);
  next->addChild(n);
  d.director().replaceSceneWithFade(next, 0.5f);
  d.tap({5, 5});
  EXPECT_EQ(began, 0);
  // These 30 frames use up the half-second fade, after which the same tap reaches the new scene's
  // handler.
  d.stepFrames(30);
  d.tap({5, 5});
  EXPECT_EQ(began, 1);
}

TEST(Director, FrameStartHooksRunBeforeTouchesAndUpdates) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  std::vector<std::string> order;
  int id = d.director().addFrameStartHook([&] { order.push_back("hook"); });
  auto n = Node::create();
  TouchHandler h;
  h.onBegan = [&](const Touch&) {
    order.push_back("touch");
    return true;
  };
  n->addTouchHandler(h);
  scene->addChild(n);
  scene->schedule([&](float) { order.push_back("update"); }, 0, "u");
  // The touch is only queued here and is delivered inside the next frame, which lets its place in
  // that frame's order be recorded.
  d.director().queueTouch(TouchDispatcher::Phase::Began, {1, 1});
  d.stepFrames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"hook", "touch", "update"}));
  // The hook captures the local order vector by reference, so it is taken out before that vector
  // goes away.
  d.director().removeFrameStartHook(id);
}

// A sixtieth has no exact binary form, so a timer that gathered rounding errors could gain or lose
// a firing over 36000 steps. The counts must match exactly: 36000 / 60 = 600 seconds and twice as
// many halves.
TEST(Director, LongRunOfTimersIsExact) {
  TestDriver d;
  auto scene = Scene::create();
  d.director().runWithScene(scene);
  int seconds = 0, halves = 0;
  scene->schedule([&](float) { ++seconds; }, 1.0f, "s");
  scene->schedule([&](float) { ++halves; }, 0.5f, "h");
  d.stepFrames(36000);  // ten minutes
  EXPECT_EQ(seconds, 600);
  EXPECT_EQ(halves, 1200);
}

}  // namespace
