// The start of the game on the headless back end: the opening, the login screen, the platform
// login, the profile found or made on the server, the time, the catch-up and the way in.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "engine/assets/armature.h"
#include "engine/services/json.h"
#include "engine/testing/test_driver.h"
#include "engine/ui/label.h"
#include "game/online/online_helper.h"
#include "game/platform/desktop_platform.h"
#include "game/profile/user_profile_manager.h"
#include "game/screens/login/loading.h"
#include "game/screens/login/login.h"
#include "game/screens/ui/load_menu.h"
#include "game/time/timer_helper.h"
#include "tests/game/ui/ui_test_env.h"

namespace {

constexpr rules::Seconds kDay = 86400;

// Stands in for the game server: profiles by user name, a settable clock.
class ServerStandIn {
 public:
  ServerStandIn()
      : server_([this](const eng::LoopbackHttpServer::Request& r) { return answer(r); }) {}
  std::string url() const { return server_.url(); }
  std::atomic<rules::Seconds> now{1766000000};
  std::atomic<bool> down{false};
  std::map<std::string, std::string> profiles;  // user name -> document JSON
  std::mutex mutex;
  int inserts = 0;

 private:
  eng::LoopbackHttpServer::Reply answer(const eng::LoopbackHttpServer::Request& r) {
    if (down) return {503, "", false};
    if (r.target == "/time/") return {200, std::to_string(now.load()), false};
    eng::JsonValue body;
    std::string error;
    std::lock_guard<std::mutex> lock(mutex);
    if (r.target == "/db/find" && eng::JsonValue::parse(r.body, body, error)) {
      std::string user = body["data"]["query"]["username"].asString();
      auto it = profiles.find(user);
      return {200, it == profiles.end() ? "[]" : "[" + it->second + "]", false};
    }
    if (r.target == "/db/insert" && eng::JsonValue::parse(r.body, body, error)) {
      ++inserts;
      profiles[body["data"]["docs"]["username"].asString()] = body["data"]["docs"].dump();
      return {200, "", false};
    }
    if (r.target == "/db/update" && eng::JsonValue::parse(r.body, body, error)) {
      profiles[body["data"]["document"]["username"].asString()] = body["data"]["document"].dump();
      return {200, "", false};
    }
    return {200, "", false};
  }
  eng::LoopbackHttpServer server_;
};

class LoginFlow : public gametest::UiTestEnv {
 protected:
  void SetUp() override {
    UiTestEnv::SetUp();
    GameSettings::setServerBaseUrl(server.url());
    Helper::isOnline = true;
    Helper::isLoginSuccess = false;
    Helper::uid.clear();
    DesktopPlatform::Options o;
    o.dataFolder = dir();
    platform = std::make_unique<DesktopPlatform>(o);
    GameProxy::install(platform.get());
  }
  void TearDown() override {
    GameProxy::install(nullptr);
    TimerHelper::state() = TimerState{};
    Helper::isLoginSuccess = false;
    Helper::uid.clear();
    UiTestEnv::TearDown();
  }

  void start() {
    driver->director().replaceScene(Loading::scene());
    driver->stepFrames(1);
  }
  Login* login() {
    Login* found = nullptr;
    driver->walk([&](eng::Node* n, int) {
      if (!found) found = dynamic_cast<Login*>(n);
    });
    return found;
  }
  // Starts, waits for the login and taps twice; true when the game was entered.
  bool playUntilEntered() {
    start();
    driver->stepSeconds(1.1);
    if (!login()) return false;
    driver->tapWidget("bg_ImageView");
    driver->stepFrames(2);
    driver->tapWidget("bg_ImageView");
    return driver->stepUntil(
        [&] {
          std::string s = driver->runningSceneName();
          return s == "MainMenu" || s == "SelectHeroMenu";
        },
        600);
  }

  ServerStandIn server;
  std::unique_ptr<DesktopPlatform> platform;
};

TEST_F(LoginFlow, ColdStartShowsTheOpeningThenTheLoginAfterOneSecond) {
  start();
  Loading* loading = dynamic_cast<Loading*>(driver->runningScene()->getChildren()[0].get());
  ASSERT_NE(loading, nullptr);
  ASSERT_NE(loading->loadMenu(), nullptr);
  EXPECT_EQ(loading->loadMenu()->loadingLabel->getStringValue(), "拼命加载中.");
  EXPECT_FALSE(loading->loadMenu()->dimLayer->isVisible());
  const float y = loading->loadMenu()->loadingLabel->getPositionY();
  EXPECT_FLOAT_EQ(y, 768.0f / 2 - 50 - 250);
  EXPECT_EQ(login(), nullptr);
  driver->stepSeconds(0.95);
  EXPECT_EQ(login(), nullptr);
  driver->stepSeconds(0.1);
  ASSERT_NE(login(), nullptr);
  EXPECT_EQ(loading->loadMenu(), nullptr);
}

TEST_F(LoginFlow, NewAccountThenSecondStartFindsTheProfile) {
  ASSERT_TRUE(playUntilEntered());
  EXPECT_EQ(driver->runningSceneName(), "SelectHeroMenu");
  EXPECT_EQ(server.inserts, 1);
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->username, *platform->userId());
  EXPECT_EQ(p->createTime, 1766000000);
  EXPECT_EQ(p->password.size(), 24u);
}

}  // namespace
