// The cost of one frame of the options screen and of screens under a tutorial step, drawn by
// the SDL renderer into an offscreen software surface at 1366 x 768 (one core): the options
// with music off, the about page, a new player's hub, chapter and stage screens with the hand
// over the step's target, and the loading overlay over the hub while a request is out.
//
// LONGGU_SCREENS_DIR=dir writes the pictures of the options, the about page and the overlay
// there (docs/screens/ is made this way); the first session's QA script pictures the tutorial.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/screen_bench_game.h"
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/director.h"
#include "engine/testing/test_driver.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/campaign/chapter_menu.h"
#include "game/screens/campaign/new_level.h"
#include "game/screens/ui/load_menu.h"
#include "game/screens/ui/option_menu.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

using namespace eng;

using screenbench::game;

enum class Screen { kOptions, kAbout, kTutorialHub, kTutorialChapter, kTutorialStage, kLoading };

void open(Screen s, TestDriver& driver) {
  RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  p->username = "龙骨玩家";
  const bool tutorial = s != Screen::kOptions && s != Screen::kAbout && s != Screen::kLoading;
  p->isTutorial = !tutorial;
  UserProfileManager::saveProfile(p.get());
  Helper::isBackgroundMusic() = false;
  Helper::isEffect() = true;
  RefPtr<Scene> scene;
  switch (s) {
    case Screen::kOptions:
    case Screen::kAbout:
      Helper::selectStage() = "OptionMenu";
      TutorialHelper::tutorialIndex() = -1;
      scene = OptionMenu::scene();
      break;
    case Screen::kTutorialHub:
      Helper::selectStage() = "MainMenu";
      TutorialHelper::tutorialIndex() = 0;
      scene = MainMenu::scene();
      break;
    case Screen::kLoading:
      Helper::selectStage() = "MainMenu";
      TutorialHelper::tutorialIndex() = -1;
      scene = MainMenu::scene();
      break;
    case Screen::kTutorialChapter:
      TutorialHelper::tutorialIndex() = 6;
      scene = ChapterMenu::scene();
      break;
    case Screen::kTutorialStage:
      TutorialHelper::tutorialIndex() = 7;
      Helper::currentLevel() = 1;
      scene = NewLevel::scene();
      break;
  }
  driver.director().runWithScene(scene);
  driver.stepSeconds(1.5);
  if (s == Screen::kAbout) driver.tapWidget("option_Panel/aboutUs_Button");
  if (s == Screen::kLoading) scene->getChildren().front()->addChild(LoadMenu::create(), 1000);
  driver.stepSeconds(1.5);  // fades, scrolling and the hand's first rounds
}

// The picture's name, or null for none.
const char* fileName(Screen s) {
  switch (s) {
    case Screen::kOptions:
      return "options";
    case Screen::kAbout:
      return "options_about";
    case Screen::kTutorialHub:
    case Screen::kTutorialChapter:
    case Screen::kTutorialStage:
      return nullptr;  // the first session's QA script takes these
    case Screen::kLoading:
      return "loading_overlay";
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

void BM_Options(benchmark::State& st) { drawScreen(st, Screen::kOptions); }
void BM_OptionsAbout(benchmark::State& st) { drawScreen(st, Screen::kAbout); }
void BM_TutorialHub(benchmark::State& st) { drawScreen(st, Screen::kTutorialHub); }
void BM_TutorialChapter(benchmark::State& st) { drawScreen(st, Screen::kTutorialChapter); }
void BM_TutorialStage(benchmark::State& st) { drawScreen(st, Screen::kTutorialStage); }
void BM_LoadingOverlay(benchmark::State& st) { drawScreen(st, Screen::kLoading); }

BENCHMARK(BM_Options)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionsAbout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TutorialHub)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TutorialChapter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TutorialStage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadingOverlay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
