#pragma once
// The game the screen-drawing benchmarks open their screens in: real data, an in-memory store,
// a fresh offline session with sound off. One per benchmark program.
#include <memory>
#include <string>

#include "engine/core/director.h"
#include "engine/services/file_utils.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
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

}  // namespace screenbench
