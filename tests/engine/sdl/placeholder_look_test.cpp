// What absent art looks like: effects never hide the field, buildings are silhouettes, particles
// are plain squares of their colour, and names are written only when asked for.
#include <gtest/gtest.h>

#include "engine/assets/armature.h"
#include "engine/assets/particle_system.h"
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/backend/sdl/placeholder.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/test_driver.h"
#include "tests/engine/services/support/log_capture.h"

using namespace eng;

namespace {

constexpr Color4B kField{0, 90, 200, 255};

bool near(Color4B a, Color4B b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

class PlaceholderLookTest : public testing::Test {
 protected:
  void SetUp() override {
    PlaceholderHints::shared().clear();
    scene_ = Scene::create();
    scene_->addChild(ColorLayer::create(kField));
    driver_.director().runWithScene(scene_);
  }
  void TearDown() override {
    PlaceholderHints::shared().clear();
    PlaceholderHints::shared().setShowNames(false);
  }
  Color4B at(float x, float y) { return off_.pixelAtPoint({x, y}); }
  void render() { off_.render(driver_.director()); }

  testsupport::LogCapture log_;
  TestDriver driver_{{1024, 768}};
  sdl::OffscreenRenderer off_{1024, 768};
  RefPtr<Scene> scene_;
};

TEST_F(PlaceholderLookTest, AnEffectIsATranslucentOutline) {
  auto effect = Armature::create("fighting_localaoe");  // no hint: an effect
  effect->setPosition(500, 400);
  scene_->addChild(effect);
  effect->getAnimation()->play("fighting_localaoe", 0);
  render();
  // Inside, the field still shows through, tinted at most a little...
  Color4B inside = at(500, 430);
  EXPECT_TRUE(near(inside, kField, 70))
      << int(inside.r) << "," << int(inside.g) << "," << int(inside.b);
  EXPECT_FALSE(near(inside, kField, 2));
  // ...while the outline stands out clearly.
  EXPECT_FALSE(near(at(456, 430), kField, 60));
}

TEST_F(PlaceholderLookTest, ACreatureWithAHintStaysSolid) {
  PlaceholderHints::shared().set("dragon", {{200, 40, 40}, "赤龙"});
  auto creature = Armature::create("dragon");
  creature->setPosition(500, 400);
  scene_->addChild(creature);
  render();
  EXPECT_TRUE(near(at(470, 440), {200, 40, 40, 255}, 8));
}

TEST_F(PlaceholderLookTest, ABuildingIsASilhouetteInItsColour) {
  PlaceholderHints::shared().set("castle_3.png",
                                 {{110, 125, 185}, "城堡 Lv 5", PlaceholderShape::kCastle});
  auto castle = Sprite::create("castle_3.png");  // a 64 x 64 placeholder
  castle->setScale(4);                           // 256 x 256 at (500, 400)
  castle->setPosition(500, 400);
  scene_->addChild(castle);
  render();
  // The top corners are sky, not a box; the wall below the keep is the building's colour.
  EXPECT_TRUE(near(at(374, 525), kField, 2));
  EXPECT_TRUE(near(at(626, 525), kField, 2));
  Color4B wall = at(430, 400);
  EXPECT_TRUE(near(wall, {110, 125, 185, 255}, 30));
  // Its name and level are written on a plate at its foot.
  int ink = 0;
  for (float y = 276; y < 300; ++y)
    for (float x = 420; x < 580; ++x) ink += at(x, y).r > 200;
  EXPECT_GT(ink, 30);
}

TEST_F(PlaceholderLookTest, NamesOnlyWhenAskedFor) {
  auto box = Sprite::create("UI/main/gift.png");
  box->setScale(2);
  box->setPosition(500, 400);
  scene_->addChild(box);
  render();
  Color4B fill = at(480, 420);
  auto ink = [&] {
    int n = 0;
    for (float y = 380; y < 420; ++y)
      for (float x = 450; x < 550; ++x) n += !near(at(x, y), fill, 30);
    return n;
  };
  EXPECT_EQ(ink(), 0);
  PlaceholderHints::shared().setShowNames(true);
  render();
  EXPECT_GT(ink(), 20);
  EXPECT_EQ(sdl::placeholderLook("UI/main/gift.png", "gift_Button").label, "gift_Button");
  PlaceholderHints::shared().setShowNames(false);
  EXPECT_EQ(sdl::placeholderLook("UI/main/gift.png", "gift_Button").label, "");
}

TEST_F(PlaceholderLookTest, ParticlesWithoutTheirPictureArePlainSquares) {
  auto look = sdl::placeholderLook("Particles/spark.png", "");
  EXPECT_EQ(look.label, "");
  // A particle system whose texture is absent draws squares of its own colour, without a border.
  struct Probe : Node {
    void draw(Renderer& rr, const Affine& world, uint8_t opacity) override {
      rr.drawParticle(world, "Particles/spark.png", {-10, -10, 20, 20}, {255, 255, 255}, opacity);
    }
  };
  auto probe = make<Probe>();
  probe->setPosition(300, 300);
  scene_->addChild(probe);
  render();
  Color4B centre = at(300, 300), edge = at(291, 300);
  EXPECT_TRUE(near(centre, edge, 2));
  EXPECT_FALSE(near(centre, kField, 30));
}

}  // namespace
