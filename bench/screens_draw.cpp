// The cost of one frame of each base and campaign screen, drawn by the SDL renderer into an
// offscreen software surface at 1366 x 768 (one core): the hub fresh and built up, the chapter
// strip, the stage screen with its detail, the castle and flag popups over the hub.
//
// LONGGU_SCREENS_DIR=dir writes each screen's picture there (docs/screens/ is made this way),
// with the hub also at 1024 x 768 and 2560 x 1080.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "bench/screen_bench_game.h"
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/director.h"
#include "engine/services/file_utils.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/testing/test_driver.h"
#include "engine/ui/ui_layer.h"
#include "game/app/game_data.h"
#include "game/app/session_setup.h"
#include "game/screens/base/castle_menu.h"
#include "game/screens/base/flag_menu.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/campaign/chapter_menu.h"
#include "game/screens/campaign/new_level.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

using namespace eng;

using screenbench::game;

// A new player's profile, or one some hours of play later.
void storeProfile(bool builtUp) {
  // Both profiles start from the new-player defaults; the fresh one changes nothing but the name.
  RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  p->username = "龙骨玩家";
  if (builtUp) {
    p->userLevel = 32;
    p->userEx = 60000;
    p->gameLevel = 40;
    p->gold = 86500;
    p->cash = 120;
    p->energy = 87;
    p->buildingCastle = 6;
    p->buildingFlag = 4;
    p->buildingFuse = 3;
    p->buildingMine = 5;
    p->buildingNest = 2;
    Helper::getNewCreature(p.get(), 49);  // a third team member
    // Members get locations 1, 2, 3 in list order. The slot is raised before the level is worked
    // out, so the first member is level 18 + 1 * 3 = 21, the next 24, then 27.
    int slot = 0;
    for (const auto& c : *p->creatureList) {
      c->location = ++slot;
      c->level = 18 + slot * 3;
    }
  }
  // open() hands no profile to the scenes it creates, so this save has to come before them.
  UserProfileManager::saveProfile(p.get());
}

// A value selects the profile, the scene, an optional popup and the picture's name. A new one
// needs a case in both open() and fileName(); without the first, the scene stays null when it is
// handed to the director.
enum class Screen { kHubFresh, kHubBuilt, kChapter, kStage, kCastle, kFlag };

RefPtr<Scene> open(Screen s, TestDriver& driver) {
  // These globals outlive a benchmark: kStage leaves the level at 38, for example. Resetting them
  // here keeps one screen from depending on which ran before it.
  Helper::selectStage() = "MainMenu";
  Helper::currentLevel() = -1;
  storeProfile(s != Screen::kHubFresh);
  RefPtr<Scene> scene;
  switch (s) {
    case Screen::kHubFresh:
    case Screen::kHubBuilt:
    case Screen::kCastle:
    case Screen::kFlag:
      scene = MainMenu::scene();
      break;
    case Screen::kChapter:
      scene = ChapterMenu::scene();
      break;
    case Screen::kStage:
      // NewLevel::scene() takes no argument, so the stage must be chosen first. 38 lies below the
      // game level of 40 that storeProfile() gave the built-up player.
      Helper::currentLevel() = 38;
      scene = NewLevel::scene();
      break;
  }
  driver.director().runWithScene(scene);
  driver.stepFrames(2);
  if (s == Screen::kCastle || s == Screen::kFlag) {
    // The popup becomes a child of the hub layer, so MainMenu has to be the first child of its
    // scene.
    auto* hub = dynamic_cast<MainMenu*>(scene->getChildren().front().get());
    RefPtr<BuildingMenu> popup;
    if (s == Screen::kCastle)
      popup = CastleMenu::create();
    else
      popup = FlagMenu::create();
    ViewPopupHelper::popupShow(popup->getUILayer());
    hub->addChild(popup);
  }
  driver.stepSeconds(1.5);  // pop-ins, scrolling and particles settle
  return scene;
}

const char* fileName(Screen s) {
  switch (s) {
    case Screen::kHubFresh:
      return "hub_fresh";
    case Screen::kHubBuilt:
      return "hub_built";
    case Screen::kChapter:
      return "chapters";
    case Screen::kStage:
      return "stage_detail";
    case Screen::kCastle:
      return "castle_popup";
    case Screen::kFlag:
      return "flag_popup";
  }
  // Reached only by a value outside the enum, since each named screen returns above.
  return "screen";
}

void drawScreen(benchmark::State& state, Screen s, int width, int height) {
  screenbench::Window window(state, width, height);
  if (!window.ready()) return;
  open(s, window.driver);
  std::string name = fileName(s);
  if (width != 1366 || height != 768)
    name += "_" + std::to_string(width) + "x" + std::to_string(height);
  window.picture(name.c_str());
  window.drawFrames(state, state.range(0) != 0);
  if (window.matchesWholeFrame(state)) window.reportFrameStats(state);
}

// The dearest frame of a popup's pop-in over the built hub (the popup grows from nothing, so
// most frames redraw much of the window), drawn over the last frame as a window would.
void popupOpening(benchmark::State& state, Screen s) {
  screenbench::Window window(state);
  if (!window.ready()) return;
  RefPtr<Scene> scene = open(Screen::kHubBuilt, window.driver);
  window.measurePopIn(state, scene->getChildren().front().get(), [s]() -> RefPtr<BuildingMenu> {
    if (s == Screen::kCastle) return CastleMenu::create();
    return FlagMenu::create();
  });
}

void BM_CastleOpening(benchmark::State& st) { popupOpening(st, Screen::kCastle); }
void BM_FlagOpening(benchmark::State& st) { popupOpening(st, Screen::kFlag); }

BENCHMARK(BM_CastleOpening)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FlagOpening)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_HubFresh(benchmark::State& st) { drawScreen(st, Screen::kHubFresh, 1366, 768); }
void BM_HubBuilt(benchmark::State& st) { drawScreen(st, Screen::kHubBuilt, 1366, 768); }
void BM_Chapters(benchmark::State& st) { drawScreen(st, Screen::kChapter, 1366, 768); }
void BM_StageDetail(benchmark::State& st) { drawScreen(st, Screen::kStage, 1366, 768); }
void BM_CastlePopup(benchmark::State& st) { drawScreen(st, Screen::kCastle, 1366, 768); }
void BM_FlagPopup(benchmark::State& st) { drawScreen(st, Screen::kFlag, 1366, 768); }
// The same built-up hub in a narrower (4:3) and a much wider window than the default, to show what
// the window size costs.
void BM_HubBuilt1024(benchmark::State& st) { drawScreen(st, Screen::kHubBuilt, 1024, 768); }
void BM_HubBuilt2560(benchmark::State& st) { drawScreen(st, Screen::kHubBuilt, 2560, 1080); }

BENCHMARK(BM_HubFresh)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_HubBuilt)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_Chapters)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_StageDetail)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_CastlePopup)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_FlagPopup)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_HubBuilt1024)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_HubBuilt2560)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
