// The cost of one frame of the growth screens, drawn by the SDL renderer into an offscreen
// software surface at 1366 x 768 (one core): the feeding screen with points assigned, the fuse
// popup with a preview, the fusion's multi-select list over a roster of 1,000, the evolution
// choice, and the encyclopedia's hero list and a family tree.
//
// LONGGU_SCREENS_DIR=dir writes each screen's picture there (docs/screens/ is made this way).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/screen_bench_game.h"
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/director.h"
#include "engine/services/random.h"
#include "engine/testing/test_driver.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/creatures/encyclopedia_menu.h"
#include "game/screens/creatures/evolution_menu.h"
#include "game/screens/creatures/feed_menu.h"
#include "game/screens/creatures/fuse_menu.h"
#include "game/screens/creatures/fuse_select_box.h"
#include "game/services/helper.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

using namespace eng;

using screenbench::game;

enum class Screen { kFeed, kFusePreview, kFuseList, kEvolutionChoice, kBookList, kBookTree };

// Some weeks of play; `roster` creatures in all.
void storeProfile(int roster) {
  RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  p->username = "龙骨玩家";
  p->isTutorial = true;
  p->userLevel = 24;
  p->gold = 58200;
  p->cash = 45;
  p->energy = 96;
  p->stuffGreen = 6;
  p->stuffBlue = 5;
  p->stuffPurple = 2;
  p->buildingCastle = 4;
  p->buildingFuse = 5;
  p->creatureList = make<CreatureRoster>();
  p->creatureId = 0;
  const int species[] = {1, 13, 52, 24, 76, 77, 30, 6, 78, 18};
  for (int i = 0; i < roster; ++i) {
    OwnedCreature* c = Helper::getNewCreature(p.get(), species[i % 10]);
    c->level = i == 0 ? 30 : 5 + i % 17;
    c->ex = Helper::getCreatureExFromLevel(c->level) + 40;
    c->addDamage = i % 3;
    c->location = i < 3 ? i + 1 : 0;
  }
  p->creatureList->at(0)->addDamage = 12;
  p->creatureList->at(0)->addHp = 9;
  UserProfileManager::saveProfile(p.get());
}

void open(Screen s, TestDriver& driver) {
  Random::shared().seed(3);
  TimerHelper::state() = TimerState{};
  TimerHelper::mineRecoverTime() = 3600;
  TimerHelper::nestRecoverTime() = 3600;
  TimerHelper::every2DayRewardTime() = 3600;
  TimerHelper::every7DayRewardTime() = 3600;
  storeProfile(s == Screen::kFuseList ? 1000 : 12);
  RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  Helper::selectCreature() = p->creatureList->at(0);
  Helper::fuseCreatureList().clear();
  Helper::isSelect() = true;
  RefPtr<Scene> scene;
  switch (s) {
    case Screen::kFeed:
    case Screen::kEvolutionChoice:
      Helper::selectStage() = "FeedMenu";
      scene = FeedMenu::scene();
      break;
    case Screen::kFusePreview:
      // A receiver well below its cap (species 13 at level 6), so the preview shows the levels
      // it gains.
      Helper::selectCreature() = p->creatureList->at(1);
      Helper::selectStage() = FuseMenu::kStage;
      Helper::fuseCreatureList() = "creature5_creature6_creature8_";
      scene = MainMenu::scene();
      break;
    case Screen::kFuseList:
      Helper::selectStage() = FuseMenu::kStage;
      Helper::fuseCreatureList() = "creature4_creature6_";
      scene = FuseSelectBox::scene();
      break;
    case Screen::kBookList:
    case Screen::kBookTree:
      Helper::selectStage() = "EncyclopediaMenu";
      scene = EncyclopediaMenu::scene();
      break;
  }
  driver.director().runWithScene(scene);
  driver.stepSeconds(1);
  switch (s) {
    case Screen::kFeed:
      for (const char* b : {"healthUp_Button", "healthUp_Button", "speedUp_Button"}) {
        driver.tapWidget(b);
        driver.stepFrames(2);
      }
      break;
    case Screen::kEvolutionChoice: {
      auto* feed = dynamic_cast<FeedMenu*>(scene->getChildren().front().get());
      if (feed) {
        auto choice = EvolutionMenu::create();
        choice->initLayer(2, 3);
        feed->addChild(choice, 20);
      }
      break;
    }
    case Screen::kFuseList:
      if (auto* box = dynamic_cast<FuseSelectBox*>(scene->getChildren().front().get()))
        if (FuseScrollView* grid = box->getGrid()) {
          // A tick the way a finger gives it, on a tile that holds no team slot.
          if (Node* tile = grid->tileOf(5)) grid->spriteClickCallBack(tile);
        }
      break;
    case Screen::kBookTree:
      driver.tapWidget("dragonTab_Button");
      break;
    default:
      break;
  }
  driver.stepSeconds(1.5);  // pop-ins and fades settle
}

const char* fileName(Screen s) {
  switch (s) {
    case Screen::kFeed:
      return "feed";
    case Screen::kFusePreview:
      return "fuse_preview";
    case Screen::kFuseList:
      return "fuse_select";
    case Screen::kEvolutionChoice:
      return "evolution_choice";
    case Screen::kBookList:
      return "encyclopedia_heroes";
    case Screen::kBookTree:
      return "encyclopedia_tree";
  }
  return "screen";
}

void drawScreen(benchmark::State& state, Screen s) {
  screenbench::Window window(state);
  if (!window.ready()) return;
  open(s, window.driver);
  window.picture(fileName(s));
  window.drawFrames(state);
}

// Scrolling the 1,000-creature list: each frame moves it, so columns are taken out and reused.
void BM_FuseListScrolling(benchmark::State& state) {
  screenbench::Window window(state);
  if (!window.ready()) return;
  TestDriver& driver = window.driver;
  open(Screen::kFuseList, driver);
  auto* box = dynamic_cast<FuseSelectBox*>(driver.runningScene()->getChildren().front().get());
  FuseScrollView* grid = box ? box->getGrid() : nullptr;
  if (!grid) {
    state.SkipWithError("no grid");
    return;
  }
  float x = 0;
  for (auto _ : state) {
    x -= 37;
    if (x < -60000) x = 0;
    grid->table()->setContentOffset({x, 0});
    driver.stepFrames(1);
    window.off.render(driver.director());
  }
}

// Opening the multi-select list over 1,000 creatures: the profile is read and only the columns
// on screen are built.
void BM_FuseListOpen1000(benchmark::State& state) {
  if (!game().ok) {
    state.SkipWithError(("cannot load the data files: " + game().error).c_str());
    return;
  }
  TestDriver driver({1366, 768});
  open(Screen::kFuseList, driver);
  for (auto _ : state) {
    RefPtr<Scene> scene = FuseSelectBox::scene();
    benchmark::DoNotOptimize(scene.get());
  }
}

void BM_Feed(benchmark::State& st) { drawScreen(st, Screen::kFeed); }
void BM_FusePreview(benchmark::State& st) { drawScreen(st, Screen::kFusePreview); }
void BM_FuseList1000(benchmark::State& st) { drawScreen(st, Screen::kFuseList); }
void BM_EvolutionChoice(benchmark::State& st) { drawScreen(st, Screen::kEvolutionChoice); }
void BM_EncyclopediaHeroes(benchmark::State& st) { drawScreen(st, Screen::kBookList); }
void BM_EncyclopediaTree(benchmark::State& st) { drawScreen(st, Screen::kBookTree); }

BENCHMARK(BM_Feed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FusePreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FuseList1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FuseListScrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FuseListOpen1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvolutionChoice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncyclopediaHeroes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncyclopediaTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
