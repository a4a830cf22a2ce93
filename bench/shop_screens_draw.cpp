// The cost of one frame of the economy's screens, drawn by the SDL renderer into an offscreen
// software surface at 1366 x 768 (one core): the mine ready and counting down, the nest with
// three lairs, the storage in sell mode, the gold exchange, the daily reward and the gifts.
//
// LONGGU_SCREENS_DIR=dir writes each screen's picture there (docs/screens/ is made this way).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/screen_bench_game.h"
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/director.h"
#include "engine/services/file_utils.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "engine/testing/test_driver.h"
#include "game/app/game_data.h"
#include "game/app/session_setup.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/base/mine_menu.h"
#include "game/screens/base/nest_menu.h"
#include "game/screens/base/top_banner_menu.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/shop/buy_gold_menu.h"
#include "game/screens/shop/every_day_menu.h"
#include "game/screens/shop/gift_menu.h"
#include "game/screens/shop/store_menu.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

using namespace eng;

using screenbench::game;

// Times the economy's screens in two ways. drawScreen opens a settled screen and measures steady
// frames, either redrawing only what changed or the whole window, then checks the result against a
// fresh full frame. popupOpening measures the slowest frame while the mine or nest popup grows
// over the hub. Both begin by saving the same profile and setting the shared timers, since a scene
// reads these as it is built and earlier runs leave their own values behind.
enum class Screen { kMineReady, kMineCounting, kNest, kStoreSell, kBuyGold, kEveryDay, kGift };

// Some days of play: the mine and the nest built, a roster worth selling.
void storeProfile() {
  RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  p->username = "龙骨玩家";
  // True here means that no tutorial step is due, so no guiding hand is drawn over the screens.
  p->isTutorial = true;
  p->userLevel = 14;
  p->userEx = 5200;
  p->gold = 23800;
  p->cash = 45;
  p->energy = 96;
  p->buildingCastle = 3;
  p->buildingFlag = 2;
  p->buildingMine = 3;
  p->buildingNest = 2;
  // Three open lairs go with the three entries of nestCreature below, the middle one being empty.
  p->nestOpenBox = 3;
  p->nestCreature = "6_empty_49_";
  p->loginDayNumber = 3;
  p->levelTimes = "__buyGold_";
  for (int species : {12, 18, 24, 30, 6, 76, 77}) {
    OwnedCreature* c = Helper::getNewCreature(p.get(), species);
    // Spreads the levels between 10 and 16: species 12 gets 10 + 5 = 15, species 77 gets 10 + 0 =
    // 10.
    c->level = 10 + species % 7;
  }
  int slot = 0;
  // Only the first two creatures get a team place; the others are left as stock for the storage
  // screen.
  for (const auto& c : *p->creatureList)
    if (slot < 2) c->location = ++slot;
  UserProfileManager::saveProfile(p.get());
}

// The hub is the scene's first child. The result is null for a scene that holds another screen, so
// the storage case does not use it.
MainMenu* hubOf(const RefPtr<Scene>& scene) {
  return dynamic_cast<MainMenu*>(scene->getChildren().front().get());
}

// Builds the profile and timers, runs the scene, then reaches the wanted state by taps, direct
// callbacks or added popups.
void open(Screen s, TestDriver& driver) {
  Helper::selectStage() = "MainMenu";
  storeProfile();
  // Fixes the outcome of the mine's draw, so each run shows the same reward.
  Random::shared().seed(3);
  TimerHelper::state() = TimerState{};
  // Timers are in seconds: zero makes the mine ready, otherwise 4 h 17 min 42 s gives 15462 left.
  TimerHelper::mineRecoverTime() = s == Screen::kMineReady ? 0 : 4 * 3600 + 17 * 60 + 42;
  TimerHelper::nestRecoverTime() = 2 * 3600 + 5 * 60 + 9;
  // One reward timer has run out and the other has over four days left, so both states can be seen
  // in one run.
  TimerHelper::every2DayRewardTime() = 0;
  TimerHelper::every7DayRewardTime() = 4 * 86400 + 3 * 3600 + 12 * 60;
  RefPtr<Scene> scene = s == Screen::kStoreSell ? StoreMenu::scene() : MainMenu::scene();
  driver.director().runWithScene(scene);
  driver.stepFrames(2);
  switch (s) {
    case Screen::kMineReady:
    case Screen::kMineCounting: {
      auto mine = MineMenu::create();
      mine->setTag(MainMenu::kPopupTag);
      // The pop-in is started on the popup's layer before the popup joins the hub, the same order
      // that Window::measurePopIn uses.
      ViewPopupHelper::popupShow(mine->getUILayer());
      hubOf(scene)->addChild(mine);
      if (s == Screen::kMineCounting) {
        // Just after a diamond draw: the reward shows.
        driver.stepSeconds(0.6);
        // Calls the draw button's handler directly with the button as sender. The draw then waits
        // for a confirmation, which gets 0.6 s to appear before it is tapped.
        mine->btnDrawCallback(mine->widget("draw_Button"));
        driver.stepSeconds(0.6);
        driver.tapWidget("confirm_Button");
        driver.stepSeconds(2);
      }
      break;
    }
    case Screen::kNest: {
      auto nest = NestMenu::create();
      nest->setTag(MainMenu::kPopupTag);
      ViewPopupHelper::popupShow(nest->getUILayer());
      hubOf(scene)->addChild(nest);
      break;
    }
    case Screen::kStoreSell:
      // The storage is a scene of its own, not a popup. Sell mode has to be on before the tiles
      // are tapped, and the frames between taps let each one be handled before the next.
      driver.stepSeconds(1);
      driver.tapWidget("sellMonster_Button");
      driver.stepFrames(2);
      for (const char* tile : {"storeHead_ImageView2", "storeHead_ImageView4"}) {
        driver.tapWidget(tile);
        driver.stepFrames(2);
      }
      break;
    case Screen::kBuyGold: {
      driver.stepSeconds(0.5);
      // Opens the exchange through the hub's own gold button, so no popup is created here.
      driver.tapWidget("gold_Button");
      break;
    }
    case Screen::kEveryDay:
      hubOf(scene)->addChild(EveryDayMenu::create(), MainMenu::kDailyRewardZ);
      break;
    case Screen::kGift:
      // Runs the hub's own button handler, with no sender.
      hubOf(scene)->btnGiftCallback(nullptr);
      break;
  }
  driver.stepSeconds(1.5);  // pop-ins and fades settle
}

const char* fileName(Screen s) {
  switch (s) {
    case Screen::kMineReady:
      return "mine_ready";
    case Screen::kMineCounting:
      return "mine_counting";
    case Screen::kNest:
      return "nest_lairs";
    case Screen::kStoreSell:
      return "store_sell";
    case Screen::kBuyGold:
      return "buy_gold";
    case Screen::kEveryDay:
      return "every_day";
    case Screen::kGift:
      return "gift";
  }
  // Reached only by a value outside the enum.
  return "screen";
}

// The benchmark's argument picks the drawing mode: 0 redraws only where the frame differs, 1 the
// whole window.
void drawScreen(benchmark::State& state, Screen s) {
  screenbench::Window window(state);
  if (!window.ready()) return;
  open(s, window.driver);
  // Saved before the timed loop, so writing the file costs the measurement nothing.
  window.picture(fileName(s));
  window.drawFrames(state, state.range(0) != 0);
  // The counters are reported only if the last frame equals a full redraw; otherwise the benchmark
  // is marked as failed with the number of differing pixels.
  if (window.matchesWholeFrame(state)) window.reportFrameStats(state);
}

// The dearest frame of the mine's or the nest's pop-in over the hub (the popup grows from
// nothing, so most frames redraw much of the window), drawn over the last frame.
void popupOpening(benchmark::State& state, Screen s) {
  screenbench::Window window(state);
  if (!window.ready()) return;
  Helper::selectStage() = "MainMenu";
  storeProfile();
  TimerHelper::state() = TimerState{};
  // The mine is ready and the nest has two hours left, whichever popup is measured.
  TimerHelper::mineRecoverTime() = 0;
  TimerHelper::nestRecoverTime() = 2 * 3600;
  RefPtr<Scene> scene = MainMenu::scene();
  window.driver.director().runWithScene(scene);
  // Lets the hub come to rest first, so the measured frames show the popup's growth and not the
  // hub's own start.
  window.driver.stepSeconds(1.5);
  // measurePopIn calls this once per iteration, then starts the pop-in and adds the popup itself,
  // so the function must only create and tag it.
  window.measurePopIn(state, hubOf(scene), [s]() -> RefPtr<BuildingMenu> {
    RefPtr<BuildingMenu> popup;
    if (s == Screen::kNest)
      popup = NestMenu::create();
    else
      popup = MineMenu::create();
    popup->setTag(MainMenu::kPopupTag);
    return popup;
  });
}

void BM_MineOpening(benchmark::State& st) { popupOpening(st, Screen::kMineReady); }
void BM_NestOpening(benchmark::State& st) { popupOpening(st, Screen::kNest); }

// Manual time is needed because measurePopIn reports its slowest frame through SetIterationTime;
// the wall time of an iteration would cover the whole pop-in and its removal.
BENCHMARK(BM_MineOpening)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_NestOpening)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_MineReady(benchmark::State& st) { drawScreen(st, Screen::kMineReady); }
void BM_MineCounting(benchmark::State& st) { drawScreen(st, Screen::kMineCounting); }
void BM_Nest(benchmark::State& st) { drawScreen(st, Screen::kNest); }
void BM_StoreSell(benchmark::State& st) { drawScreen(st, Screen::kStoreSell); }
void BM_BuyGold(benchmark::State& st) { drawScreen(st, Screen::kBuyGold); }
void BM_EveryDay(benchmark::State& st) { drawScreen(st, Screen::kEveryDay); }
void BM_Gift(benchmark::State& st) { drawScreen(st, Screen::kGift); }

// Each screen is registered twice, shown as whole:0 and whole:1 in the results, so partial and
// full redraws can be compared.
BENCHMARK(BM_MineReady)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_MineCounting)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_Nest)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_StoreSell)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_BuyGold)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_EveryDay)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);
BENCHMARK(BM_Gift)->Unit(benchmark::kMillisecond)->ArgName("whole")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
