#pragma once
// PvP between real players: the real server on loopback with a real store, SQLite or
// PostgreSQL (kept open here too, so a test can read what the server holds and plant records
// past its validation), and players made through the login, each an installation of its own (its
// settings store, data folder, platform id and session).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/json.h"
#include "engine/services/settings_store.h"
#include "game/services/desktop_platform.h"
#include "game/services/session.h"
#include "server/src/http_server.h"
#include "server/src/service.h"
#include "server/src/store.h"
#include "tests/game/ui/ui_test_env.h"
#include "tests/server/server_test_env.h"

class PvpMenu;
class PvpFight;
class PvpEnd;

namespace pvptest {

struct Player {
  std::string name;
  std::string folder;
  std::unique_ptr<eng::SettingsStore> parked;  // its store while another player plays
  std::unique_ptr<Session> session;
  std::unique_ptr<DesktopPlatform> platform;
};

class PvpEnv : public gametest::UiTestEnv {
 protected:
  // The store the server runs on; PostgreSQL skips the test when no cluster is given.
  virtual servertest::StoreKind storeKind() const { return servertest::StoreKind::Sqlite; }
  void SetUp() override;
  void TearDown() override;

  // A new installation whose player signs up through the login and finishes the tutorial;
  // it is the one playing afterwards.
  Player& join(const std::string& name);
  // Makes `p` the one playing (its store, session and platform).
  void play(Player& p);
  // The hub, then a tap on the hero button; waits until the menu is ready or gone.
  PvpMenu* openMenu();
  PvpMenu* menu() const;
  PvpFight* fight() const;
  PvpEnd* result() const;
  // The text of the newest message dialog of the running scene, or empty.
  std::string message() const;
  bool stepUntil(const std::function<bool()>& done, int frames = 6000);

  // What the server holds.
  std::optional<eng::JsonValue> serverRecord(const std::string& name);
  std::vector<std::string> serverTop5();
  int64_t serverCountAtOrAbove(int point);
  std::string serverPvpDump();
  // Rewrites a stored record's members (numbers) directly in the store.
  void setServerNumbers(const std::string& name, const std::map<std::string, int>& numbers);
  // Stores `document` for `name` at `point` directly, past the server's validation.
  void plant(const std::string& name, int point, const std::string& document);
  // What the server answers to a request (status and body), straight through its service.
  longgu::server::Answer ask(const std::string& path, const std::string& body,
                             const std::string& authorization = "");

  // A session as the application makes one at start: the game's tables, online.
  std::unique_ptr<Session> newSession() const;
  // The password the player's login stored (its account's credentials).
  std::string passwordOf(Player& p);

  std::shared_ptr<const GameData> gameData_;  // the game's own tables, loaded once
  std::unique_ptr<servertest::TestStore> testStore_;
  std::unique_ptr<longgu::server::Store> store_;
  longgu::server::ServerClock clock_;
  std::unique_ptr<longgu::server::Service> service_;
  std::unique_ptr<longgu::server::HttpServer> http_;
  std::vector<std::unique_ptr<Player>> players_;
  Player* playing_ = nullptr;
  std::unique_ptr<eng::SettingsStore> envStore_;  // the environment's own, while players play
};

}  // namespace pvptest
