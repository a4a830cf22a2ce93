#pragma once
// One player's run of the game: the shared read-only game data, the profile store, the server
// client and the state the screens hand to each other. The application owns its session; the
// `Helper::`, `TimerHelper::`, `TutorialHelper::` state names are accessors into the current one.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/model/game_data.h"
#include "game/model/owned_creature.h"
#include "game/model/pvp_data.h"
#include "game/model/user_profile.h"
#include "game/services/profile_store.h"
#include "game/services/server_client.h"
#include "game/services/timer_state.h"

namespace eng {
class ParticleBatchNode;
}

class Session {
 public:
  struct Options {
    Options() = default;
    Options(std::shared_ptr<const GameData> tables) : data(std::move(tables)) {}  // NOLINT

    std::shared_ptr<const GameData> data;  // none: empty tables
    std::unique_ptr<ProfileStore> store;   // none: the engine's settings store
    std::unique_ptr<ServerClient> server;  // none: the engine's HTTP client
  };

  Session();
  explicit Session(Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // --- Game data --------------------------------------------------------------------------
  const GameData& data() const { return *data_; }
  const std::shared_ptr<const GameData>& sharedData() const { return data_; }
  void setData(std::shared_ptr<const GameData> data);
  // A copy of the data with `change` applied becomes this session's data; the old data stays
  // unchanged for whoever still holds it.
  void changeData(const std::function<void(GameData&)>& change);

  // --- Services ---------------------------------------------------------------------------
  ProfileStore& store() { return *store_; }
  ServerClient& server() { return *server_; }

  // Called after every profile save that reached the store (the application posts it).
  using SaveObserver = std::function<void(const UserProfile& profile)>;
  int addSaveObserver(SaveObserver observer);
  void removeSaveObserver(int id);
  void notifySaved(const UserProfile& profile) const;

  // --- The player's state -----------------------------------------------------------------
  bool isOnline = true;
  bool isBackgroundMusic = true;
  bool isEffect = true;
  std::string uid;
  bool isLoginSuccess = false;
  int currentLevel = -1;  // -1 = none
  std::string selectStage = "MainMenu";
  int speedUp = 1;
  eng::RefPtr<OwnedCreature> currentCreature;
  eng::RefPtr<OwnedCreature> selectCreature;
  bool isSelect = false;
  std::string fuseCreatureList;
  int tutorialIndex = -1;  // -1 = tutorial off
  std::vector<std::string> lastLoadProblems;

  // Battle carry-overs: the battle tick, the last "Lol" damage and the soul power's kill hp.
  int fightTime = 0;
  float lol = 0;
  float killHp = 0;
  // Whether the battle shows its floating numbers (unwatched runs leave them out).
  bool floatingNumbersShown = true;
  // The server time's countdowns (TimerHelper's state), and the new day's PvP energy refill
  // that the day check asks for.
  TimerState timer;
  bool pvpRecoverEnery = false;
  // The PvP fight being prepared, fought or settled (PvpHelper's state).
  eng::RefPtr<PvpData> pvpData;    // the player's own record as last loaded or built
  eng::RefPtr<PvpData> enemyData;  // the opponent
  int pvpOldPoint = 0;
  int pvpOldRating = 0;
  bool pvpIsFriend = false;
  bool pvpIsPvpMenu = false;  // the hub reopens the PvP menu once
  // The particle batch made last by ViewPopupHelper::addParticles.
  eng::RefPtr<eng::ParticleBatchNode> particleBatch;

  // --- The current session ----------------------------------------------------------------
  // The installed session; a default one (made on first use) when none is installed.
  static Session& current();
  // Makes `session` current (null: back to the default) and returns the one it replaces.
  static Session* install(Session* session);

 private:
  std::shared_ptr<const GameData> data_;
  std::unique_ptr<ProfileStore> store_;
  std::unique_ptr<ServerClient> server_;
  std::vector<std::pair<int, SaveObserver>> observers_;
  int nextObserver_ = 1;
};

// Installs a session for its lifetime and puts back the one it replaced: a test's fresh session
// is one line, `SessionScope session;`, or with its data, `SessionScope session(data);`.
class SessionScope {
 public:
  SessionScope() : SessionScope(Session::Options{}) {}
  explicit SessionScope(Session::Options options);
  explicit SessionScope(std::unique_ptr<Session> session);
  ~SessionScope();
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;

  Session& operator*() { return *session_; }
  Session* operator->() { return session_.get(); }
  Session& get() { return *session_; }

 private:
  std::unique_ptr<Session> session_;
  Session* previous_;
};
