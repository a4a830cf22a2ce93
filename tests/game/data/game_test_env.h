#pragma once
// Per-test environment for game logic tests: the engine's test environment (a temporary settings
// store and user folder, the test data folder then that folder on the search path, the log off
// stderr), and a fresh session (offline) made as the application makes it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/http_client.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/testing/test_environment.h"
#include "game/app/session_setup.h"
#include "game/services/game_settings.h"
#include "game/services/helper.h"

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
    session_ = std::make_unique<SessionScope>(createSession({}));
    Helper::isOnline() = false;
  }

  void TearDown() override {
    eng::HttpClient::shared().waitIdle();
    eng::HttpClient::shared().dispatchFinished();
    eng::HttpClient::shared().shutdown();  // drops the transport of this test
    session_.reset();
    GameSettings::resetOverrides();
    env_.reset();  // store, search paths, writable path, log and transport as they were
  }

  const std::string& dir() const { return dir_; }
  eng::SettingsStore& store() { return eng::SettingsStore::shared(); }
  eng::TestEnvironment& env() { return *env_; }
  Session& session() { return session_->get(); }
  // The test's own tables: a copy of the session's data with `change` applied.
  void changeData(const std::function<void(GameData&)>& change) { session().changeData(change); }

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

  // Loads the fixture species table into the session's data.
  void loadFixtureCreatures() { ASSERT_TRUE(Helper::loadCreatureData("data_creatures.json")); }

  // Reopens the store from disk, so a test sees only what was flushed.
  void reopenStore() { env_->reopenStore(); }

 private:
  std::unique_ptr<eng::TestEnvironment> env_;
  std::string dir_;
  std::unique_ptr<SessionScope> session_;
};

}  // namespace gametest
