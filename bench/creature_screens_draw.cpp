// The creature screens with a long-lived roster: opening the selection with 1,000 creatures,
// scrolling its grid a frame at a time (the game's work, then with the offscreen drawing at
// 1366 x 768 on one core), a profile save holding 1,000 creatures, and one frame of the team
// screen and the starter choice.
//
// LONGGU_SCREENS_DIR=dir writes the selection, the team, the starter choice and its detail popup
// there (docs/screens/ is made this way).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/screen_bench_game.h"
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/director.h"
#include "engine/services/settings_store.h"
#include "engine/testing/test_driver.h"
#include "game/screens/creatures/base_scroll_view.h"
#include "game/screens/creatures/select_box.h"
#include "game/screens/creatures/select_hero_menu.h"
#include "game/screens/creatures/team_menu.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

using namespace eng;
using screenbench::game;

// Weeks of play: `n` creatures of many species and levels, three in the team, some with
// growth points left.
RefPtr<UserProfile> farmedProfile(int n) {
  RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  p->username = "龙骨玩家";
  p->isTutorial = true;
  p->userLevel = 24;
  p->maxBox = 1200;
  p->creatureList = make<CreatureRoster>();
  p->creatureId = 0;
  const int species[] = {56, 12, 24, 0, 6, 30, 52, 18, 76, 64, 36, 81, 42, 49};
  for (int i = 0; i < n; ++i) {
    OwnedCreature* c = Helper::getNewCreature(p.get(), species[i % 14]);
    c->level = 5 + (i * 7) % 25;
    c->addDamage = c->level / 3;
    c->addHp = c->level / 3;
    c->addSpeed = i % 3 == 0 ? c->level / 3 : c->level - 2 * (c->level / 3);
  }
  for (int i = 0; i < 3 && i < n; ++i)
    p->creatureList->at(static_cast<size_t>(i))->location = i + 1;
  return p;
}

bool ready(benchmark::State& state) {
  if (game().ok) return true;
  state.SkipWithError(("cannot load the data files: " + game().error).c_str());
  return false;
}

void BM_OpenSelection1000(benchmark::State& state) {
  if (!ready(state)) return;
  UserProfileManager::saveProfile(farmedProfile(1000).get());
  TestDriver driver({1366, 768});
  Helper::selectStage() = "FeedMenu";
  for (auto _ : state) {
    // The scene with its layout, banners, the profile read and the grid's visible columns,
    // and its first frame.
    driver.director().replaceScene(SelectBox::scene());
    driver.stepFrames(1);
  }
}
BENCHMARK(BM_OpenSelection1000)->Unit(benchmark::kMillisecond);

// One frame of scrolling: the grid moves by the argument's points, 40 for a fast swipe (a column
// comes in every few frames), 130 for a fling that brings in a new column every frame.
void scroll(benchmark::State& state, bool draw) {
  if (!ready(state)) return;
  UserProfileManager::saveProfile(farmedProfile(1000).get());
  TestDriver driver({1366, 768});
  Helper::selectStage() = "TeamMenu";
  Helper::currentCreature() = nullptr;
  driver.director().runWithScene(SelectBox::scene());
  driver.stepSeconds(1);
  auto* box = dynamic_cast<SelectBox*>(driver.runningScene()->getChildren().front().get());
  TableView* table = box->getGrid()->getTable();
  std::unique_ptr<sdl::OffscreenRenderer> off;
  if (draw) {
    off = std::make_unique<sdl::OffscreenRenderer>(1366, 768);
    if (!off->ok()) {
      state.SkipWithError(off->error().c_str());
      return;
    }
  }
  float x = 0;
  const float end = table->minContainerOffset().x;
  for (auto _ : state) {
    x -= static_cast<float>(state.range(0));
    if (x < end) x = 0;
    table->setContentOffset({x, 0});
    driver.stepFrames(1);
    if (off) off->render(driver.director());
  }
  state.counters["live_cells"] = static_cast<double>(table->liveCellCount());
}
void BM_ScrollSelection1000(benchmark::State& st) { scroll(st, false); }
void BM_ScrollSelection1000Drawn(benchmark::State& st) { scroll(st, true); }
BENCHMARK(BM_ScrollSelection1000)->Arg(40)->Arg(130)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollSelection1000Drawn)->Arg(40)->Arg(130)->Unit(benchmark::kMillisecond);

// A save of a profile holding 1,000 creatures to a store file: every key written, one
// transaction flushed.
void BM_ProfileSave1000(benchmark::State& state) {
  if (!ready(state)) return;
  std::string dir = (std::filesystem::temp_directory_path() / "longgu-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    SettingsStore file(dir + "/settings.sqlite");
    Session::Options options(game().session->get().sharedData());
    options.store = std::make_unique<SettingsProfileStore>(&file);
    SessionScope session(std::move(options));
    Helper::isOnline() = false;
    RefPtr<UserProfile> p = farmedProfile(1000);
    int round = 0;
    for (auto _ : state) {
      p->gold = ++round;  // a changed figure, as an action makes
      UserProfileManager::saveProfile(p.get());
      if (!UserProfileManager::isSaved()) {
        state.SkipWithError("the save was refused");
        break;
      }
    }
    state.counters["roster_chars"] =
        static_cast<double>(UserProfileManager::ArrayToString(p->creatureList.get()).size());
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ProfileSave1000)->Unit(benchmark::kMicrosecond);

enum class Screen { kSelection, kTeam, kStarter, kDetail };

const char* fileName(Screen s) {
  switch (s) {
    case Screen::kSelection:
      return "creature_select";
    case Screen::kTeam:
      return "team";
    case Screen::kStarter:
      return "starter_choice";
    case Screen::kDetail:
      return "creature_detail";
  }
  return "screen";
}

void drawScreen(benchmark::State& state, Screen s) {
  if (!ready(state)) return;
  RefPtr<UserProfile> p = farmedProfile(s == Screen::kSelection ? 17 : 6);
  if (s == Screen::kStarter || s == Screen::kDetail) p = UserProfileManager::initUserProfile();
  UserProfileManager::saveProfile(p.get());
  screenbench::Window window(state);
  if (!window.ready()) return;
  TestDriver& driver = window.driver;
  RefPtr<Scene> scene;
  if (s == Screen::kSelection) {
    // Replacing slot 1's creature: the remove tile first.
    Helper::selectStage() = "TeamMenu";
    Helper::currentCreature() = p->creatureList->at(0);
    scene = SelectBox::scene();
  } else if (s == Screen::kTeam) {
    Helper::selectStage() = "TeamMenu";
    scene = TeamMenu::scene();
  } else {
    scene = SelectHeroMenu::scene();
  }
  driver.director().runWithScene(scene);
  driver.stepSeconds(1.5);
  if (s == Screen::kDetail) {
    // The starter choice's detail of Damocles, once its popup has opened.
    dynamic_cast<SelectHeroMenu*>(scene->getChildren().front().get())
        ->btnDamoclesDetailCallback(nullptr);
    driver.stepSeconds(1);
  }
  window.picture(fileName(s));
  window.drawFrames(state);
}

void BM_SelectionDrawn(benchmark::State& st) { drawScreen(st, Screen::kSelection); }
void BM_TeamDrawn(benchmark::State& st) { drawScreen(st, Screen::kTeam); }
void BM_StarterChoiceDrawn(benchmark::State& st) { drawScreen(st, Screen::kStarter); }
void BM_DetailPopupDrawn(benchmark::State& st) { drawScreen(st, Screen::kDetail); }
BENCHMARK(BM_SelectionDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeamDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarterChoiceDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailPopupDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
