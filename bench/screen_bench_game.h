#pragma once
// The game the screen-drawing benchmarks open their screens in: real data, an in-memory store,
// a fresh offline session with sound off. One per benchmark program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/director.h"
#include "engine/services/file_utils.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/testing/test_driver.h"
#include "game/app/game_data.h"
#include "game/app/session_setup.h"
#include "game/screens/base/building_menu.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"

namespace screenbench {

struct Game {
  Game() {
    eng::setLogToStderr(false);
    eng::FileUtils::shared().setSearchPaths({LONGGU_RESOURCES});
    std::shared_ptr<const GameData> data = loadGameData(&error);
    ok = data != nullptr;
    eng::SettingsStore::setShared(std::make_unique<eng::SettingsStore>(":memory:"));
    session = std::make_unique<SessionScope>(createSession(data));
    Helper::isOnline() = false;
    Helper::isBackgroundMusic() = false;
    Helper::isEffect() = false;
  }
  ~Game() {
    eng::Director::resetShared();
    session.reset();
    eng::SettingsStore::setShared(nullptr);
  }
  bool ok = false;
  std::string error;
  std::unique_ptr<SessionScope> session;
};

inline Game& game() {
  static Game g;
  return g;
}

// A screen benchmark's window: a driver and an offscreen renderer of one size. Not ready, and
// the benchmark skipped with the reason, when the data files or the renderer are missing.
class Window {
 public:
  explicit Window(benchmark::State& state, int width = 1366, int height = 768)
      : driver({static_cast<float>(width), static_cast<float>(height)}), off(width, height) {
    if (!game().ok)
      state.SkipWithError(("cannot load the data files: " + game().error).c_str());
    else if (!off.ok())
      state.SkipWithError(off.error().c_str());
    else
      ready_ = true;
  }
  bool ready() const { return ready_; }

  // Draws the screen as it stands and, under LONGGU_SCREENS_DIR, keeps it as name.png (no
  // picture for a null name).
  void picture(const char* name) {
    off.render(driver.director());
    const char* dir = std::getenv("LONGGU_SCREENS_DIR");
    if (dir && name) off.savePng(std::string(dir) + "/" + name + ".png");
  }

  // The measured loop: one frame stepped and drawn per iteration (`whole`: the whole window
  // drawn anew each time instead of only where the frame differs).
  void drawFrames(benchmark::State& state, bool whole = false) {
    for (auto _ : state) {
      driver.stepFrames(1);
      if (whole) off.redrawAll();
      off.render(driver.director());
    }
    state.counters["quads"] = off.lastFrameStats().quads;
  }

  // A frame drawn over the last ones must show what a whole frame shows; the benchmark is
  // skipped with the count of differing pixels when it does not.
  bool matchesWholeFrame(benchmark::State& state) {
    eng::sdl::OffscreenRenderer fresh(off.width(), off.height());
    fresh.render(driver.director());
    if (size_t n = off.differingPixels(fresh)) {
      state.SkipWithError((std::to_string(n) + " pixels differ from a whole frame").c_str());
      return false;
    }
    return true;
  }

  // What the last frame drew, as the benchmark's counters.
  void reportFrameStats(benchmark::State& state) {
    const eng::sdl::RenderStats& st = off.lastFrameStats();
    state.counters["quads"] = st.quads;
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["placeholders"] = st.placeholders;
    state.counters["masked"] = st.maskedClips;
    state.counters["px_filled"] = st.filledPixels;
    state.counters["px_copied"] = st.copiedPixels;
    state.counters["px_redrawn"] = st.redrawnPixels;
  }

  // The dearest frame of a popup's pop-in over `parent` (the popup grows from nothing, so most
  // frames redraw much of the window), each frame drawn over the last as a window would; the
  // benchmark's manual time is that frame, its counter the mean frame.
  void measurePopIn(benchmark::State& state, eng::Node* parent,
                    const std::function<eng::RefPtr<BuildingMenu>()>& makePopup) {
    off.render(driver.director());
    const int frames = static_cast<int>(ViewPopupHelper::kPopupTime * 60) + 2;
    double sum = 0;
    int counted = 0;
    for (auto _ : state) {
      eng::RefPtr<BuildingMenu> popup = makePopup();
      ViewPopupHelper::popupShow(popup->getUILayer());
      parent->addChild(popup);
      double worst = 0;
      for (int f = 0; f < frames; ++f) {
        auto t0 = std::chrono::steady_clock::now();
        driver.stepFrames(1);
        off.render(driver.director());
        double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, dt);
        sum += dt;
        ++counted;
      }
      state.SetIterationTime(worst);
      popup->removeFromParentAndCleanup(true);
      driver.stepFrames(1);
      off.render(driver.director());
    }
    state.counters["mean_frame_ms"] = counted ? sum / counted * 1000 : 0;
    matchesWholeFrame(state);
  }

  eng::TestDriver driver;
  eng::sdl::OffscreenRenderer off;

 private:
  bool ready_ = false;
};

}  // namespace screenbench
