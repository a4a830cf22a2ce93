// The offscreen renderer draws each frame over the last one, only where its quads changed: on
// the real screens, through countdowns, the mine's draw, the nest's redraw and popups opening
// and closing, every frame so drawn must show what a whole frame on a fresh surface shows.
#include <gtest/gtest.h>

#ifdef LONGGU_HAVE_SDL

#include <functional>
#include <string>

#include "engine/backend/sdl/offscreen_renderer.h"
#include "game/screens/base/castle_menu.h"
#include "game/screens/base/flag_menu.h"
#include "game/screens/base/mine_menu.h"
#include "game/screens/base/nest_menu.h"
#include "game/screens/shop/gift_menu.h"
#include "tests/game/shop/shop_test_env.h"

namespace {

struct Play {
  const char* name;
  std::function<eng::RefPtr<BuildingMenu>()> popup;  // over the hub; null: the hub alone
  const char* tap;                                   // tapped after the first second, or null
};

class FramesOverTheLast : public shoptest::ShopEnv, public testing::WithParamInterface<Play> {};

TEST_P(FramesOverTheLast, ShowWhatWholeFramesShow) {
  const Play& play = GetParam();
  storeProfile([](UserProfile& p) {
    p.isTutorial = true;
    p.userLevel = 20;
    p.cash = 100;
    p.gold = 50000;
    p.buildingMine = 3;
    p.buildingNest = 2;
    p.buildingCastle = 2;
    p.buildingFlag = 1;
    p.nestOpenBox = 3;
    p.nestCreature = "3_5_7_";
  });
  TimerHelper::mineRecoverTime() = 0;  // the free draw ready
  TimerHelper::nestRecoverTime() = 0;
  driver->director().setWindowSize({1366, 768});
  eng::sdl::OffscreenRenderer off(1366, 768);
  if (!off.ok()) GTEST_SKIP() << off.error();
  if (play.popup) {
    onHub(play.popup());
  } else {
    hub = open<MainMenu>(MainMenu::scene());
  }
  double partial = 0;
  int frames = 0;
  for (int frame = 0; frame < 150; ++frame) {
    if (frame == 60 && play.tap) {
      ASSERT_TRUE(driver->tapWidget(play.tap)) << play.tap;
    }
    driver->stepFrames(1);
    off.render(driver->director());
    ++frames;
    if (off.lastFrameStats().redrawnPixels < 1366.0 * 768) ++partial;
    if (frame % 7 != 0) continue;
    eng::sdl::OffscreenRenderer whole(1366, 768);
    whole.render(driver->director());
    ASSERT_EQ(off.differingPixels(whole), 0u) << "frame " << frame;
  }
  // Most frames of these screens change only a little of the window.
  EXPECT_GT(partial, frames / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FramesOverTheLast,
    testing::Values(Play{"Hub", nullptr, nullptr}, Play{"HubToGifts", nullptr, "gift_Button"},
                    Play{"MineDraw", [] { return eng::RefPtr<BuildingMenu>(MineMenu::create()); },
                         "complete_Button"},
                    Play{"NestRedraw", [] { return eng::RefPtr<BuildingMenu>(NestMenu::create()); },
                         "complete_Button"},
                    Play{"CastleUpgrade",
                         [] { return eng::RefPtr<BuildingMenu>(CastleMenu::create()); },
                         "upgrade_Button"},
                    Play{"FlagClosed", [] { return eng::RefPtr<BuildingMenu>(FlagMenu::create()); },
                         "close_Button"},
                    Play{"NestClosed", [] { return eng::RefPtr<BuildingMenu>(NestMenu::create()); },
                         "close_Button"}),
    [](const testing::TestParamInfo<Play>& i) { return std::string(i.param.name); });

}  // namespace

#endif
