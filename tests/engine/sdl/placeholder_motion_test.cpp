// Armatures without art are drawn as placeholders that visibly play their movements.
#include <gtest/gtest.h>

#include "engine/assets/armature.h"
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/testing/test_driver.h"
#include "tests/engine/services/support/log_capture.h"

using namespace eng;

namespace {

constexpr Color3B kFamily{200, 40, 40};

bool isFamily(Color4B c) {
  return std::abs(c.r - kFamily.r) < 8 && std::abs(c.g - kFamily.g) < 8 &&
         std::abs(c.b - kFamily.b) < 8;
}

class PlaceholderMotion : public testing::Test {
 protected:
  void SetUp() override {
    PlaceholderHints::shared().clear();
    PlaceholderHints::shared().set("dragon", {kFamily, "赤龙"});
    auto scene = Scene::create();
    scene->addChild(ColorLayer::create({0, 0, 0, 255}));
    driver_.director().runWithScene(scene);
    armature_ = Armature::create("dragon");  // no descriptor: 100 x 100, 30-frame movements
    armature_->setPosition(500, 400);
    scene->addChild(armature_);
  }
  void TearDown() override { PlaceholderHints::shared().clear(); }

  // The box's horizontal extent on the row y = 440 (its upper part, clear of the label).
  std::pair<float, float> extent() {
    off_.render(driver_.director());
    float left = -1, right = -1;
    for (float x = 380; x < 620; ++x) {
      if (isFamily(off_.pixelAtPoint({x, 440}))) {
        if (left < 0) left = x;
        right = x;
      }
    }
    return {left, right};
  }

  testsupport::LogCapture log_;
  TestDriver driver_{{1024, 768}};
  sdl::OffscreenRenderer off_{1024, 768};
  RefPtr<Armature> armature_;
};

TEST_F(PlaceholderMotion, AnAttackLungesForwardAndComesBack) {
  auto [left0, right0] = extent();  // at rest: the 100-point box inside its border
  EXPECT_NEAR(left0, 452, 2);
  EXPECT_NEAR(right0, 547, 2);
  armature_->getAnimation()->play("dragon_attack", 0);
  driver_.stepFrames(15);  // half way: the deepest point of the lunge, towards -x
  auto [left1, right1] = extent();
  EXPECT_NEAR(left1, left0 - 30, 2);
  EXPECT_NEAR(right1, right0 - 30, 2);
  driver_.stepFrames(15);  // done: back in place
  EXPECT_TRUE(armature_->getAnimation()->isComplete());
  EXPECT_NEAR(extent().first, left0, 1);
}

TEST_F(PlaceholderMotion, AMirroredAttackLungesTheOtherWay) {
  armature_->setScaleX(-1);  // the player's side faces right
  armature_->getAnimation()->play("dragon_attack", 0);
  driver_.stepFrames(16);
  EXPECT_GT(extent().first, 470);
}

TEST_F(PlaceholderMotion, AStandBreathesAboutItsFeet) {
  armature_->getAnimation()->play("dragon_stand", 1);
  off_.render(driver_.director());
  auto topAt = [&] {
    off_.render(driver_.director());
    float top = -1;
    for (float y = 470; y > 400; --y) {
      if (isFamily(off_.pixelAtPoint({470, y}))) {
        top = y;
        break;
      }
    }
    return top;
  };
  driver_.stepFrames(1);
  float rest = topAt();
  driver_.stepFrames(7);  // a quarter: breathed in
  float in = topAt();
  EXPECT_GT(in, rest + 1);
  // The feet stay put.
  EXPECT_TRUE(isFamily(off_.pixelAtPoint({470, 355})));
  EXPECT_FALSE(isFamily(off_.pixelAtPoint({470, 348})));
}

TEST_F(PlaceholderMotion, TheProgressBarFollowsTheMovement) {
  armature_->getAnimation()->play("dragon_attack", 0);
  driver_.stepFrames(1);
  auto barEnd = [&] {
    off_.render(driver_.director());
    float end = -1;
    for (float x = 300; x < 700; ++x) {
      Color4B c = off_.pixelAtPoint({x, 353});
      if (c.r > 230 && c.g > 200) end = x;
    }
    return end;
  };
  driver_.stepFrames(9);  // a third of 30 frames
  float third = barEnd();
  driver_.stepFrames(10);
  float twoThirds = barEnd();
  EXPECT_GT(twoThirds, third + 15);
}

}  // namespace
