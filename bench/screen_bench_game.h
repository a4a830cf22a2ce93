#pragma once
// The game the screen-drawing benchmarks open their screens in: real data, an in-memory store,
// a fresh offline session with sound off. One per benchmark program.
#include <benchmark/benchmark.h>

#include <cstdlib>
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

  // The measured loop: one frame stepped and drawn per iteration.
  void drawFrames(benchmark::State& state) {
    for (auto _ : state) {
      driver.stepFrames(1);
      off.render(driver.director());
    }
    state.counters["quads"] = off.lastFrameStats().quads;
  }

  eng::TestDriver driver;
  eng::sdl::OffscreenRenderer off;

 private:
  bool ready_ = false;
};

}  // namespace screenbench
