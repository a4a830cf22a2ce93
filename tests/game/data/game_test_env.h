#pragma once
// Per-test environment for game logic tests: the engine's test environment (a temporary settings
// store and user folder, the test data folder then that folder on the search path, the log off
// stderr), offline by default, and the Helper globals restored afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/services/http_client.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/testing/test_environment.h"
#include "game/services/helper.h"
#include "game/services/game_settings.h"

namespace gametest {

// Collects the log lines written while it exists.
class LogLines {
 public:
  LogLines() {
    id_ = eng::addLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogLines() { eng::removeLogSink(id_); }
  bool contains(const std::string& needle) const {
    for (const auto& l : lines)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  int id_ = 0;
};

class GameTestEnv : public testing::Test {
 protected:
  void SetUp() override {
    env_ =
        std::make_unique<eng::TestEnvironment>(eng::TestEnvironment::Options{{LONGGU_TEST_DATA}});
    dir_ = env_->userDataPath();
    dir_.pop_back();  // without the trailing "/", as tests join it with one
    GameSettings::resetOverrides();
    saved_ = Saved::capture();
    Helper::isOnline = false;
  }

  void TearDown() override {
    eng::HttpClient::shared().waitIdle();
    eng::HttpClient::shared().dispatchFinished();
    eng::HttpClient::shared().shutdown();  // drops the transport of this test
    saved_.restore();
    GameSettings::resetOverrides();
    env_.reset();  // store, search paths, writable path, log and transport as they were
  }

  const std::string& dir() const { return dir_; }
  eng::SettingsStore& store() { return eng::SettingsStore::shared(); }
  eng::TestEnvironment& env() { return *env_; }

  // Answers every request with `handler` (by default 200 and an empty body) and records it.
  // The transport lives until teardown.
  eng::FakeHttpTransport* installFakeHttp(eng::FakeHttpTransport::Handler handler = nullptr) {
    return &env_->installFakeHttp(std::move(handler));
  }
  // Waits for the requests in flight and runs their handlers, as the next frame would.
  static int deliverAnswers() {
    eng::HttpClient::shared().waitIdle();
    return eng::HttpClient::shared().dispatchFinished();
  }

  // Loads the fixture species table into Helper::allCreatureData (restored at teardown).
  void loadFixtureCreatures() { ASSERT_TRUE(Helper::loadCreatureData("data_creatures.json")); }

  // Reopens the store from disk, so a test sees only what was flushed.
  void reopenStore() { env_->reopenStore(); }

 private:
  struct Saved {
    bool isOnline;
    eng::RefPtr<eng::RefArray<CreatureBaseData>> creatures;
    eng::RefPtr<eng::RefArray<LevelBaseData>> levels;
    eng::RefPtr<eng::RefArray<BuildingBaseData>> buildings;
    eng::RefPtr<eng::RefArray<MineData>> mine;
    eng::RefPtr<eng::RefArray<NestData>> nest;
    std::string pools[6];
    static Saved capture() {
      return {Helper::isOnline,
              Helper::allCreatureData,
              Helper::allLevelData,
              Helper::allBuildingData,
              Helper::allMineData,
              Helper::allNestData,
              {Helper::star1, Helper::star2, Helper::star3, Helper::star4, Helper::star5,
               Helper::starHero}};
    }
    void restore() {
      Helper::isOnline = isOnline;
      Helper::allCreatureData = creatures;
      Helper::allLevelData = levels;
      Helper::allBuildingData = buildings;
      Helper::allMineData = mine;
      Helper::allNestData = nest;
      Helper::star1 = pools[0];
      Helper::star2 = pools[1];
      Helper::star3 = pools[2];
      Helper::star4 = pools[3];
      Helper::star5 = pools[4];
      Helper::starHero = pools[5];
    }
  };

  std::unique_ptr<eng::TestEnvironment> env_;
  std::string dir_;
  Saved saved_;
};

}  // namespace gametest
