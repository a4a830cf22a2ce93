// The start of the game on the headless back end: the opening, the login screen, the platform
// login, the profile found or made on the server, the time, the catch-up and the way in.
#include <gtest/gtest.h>

#include "engine/assets/armature.h"
#include "engine/services/json.h"
#include "engine/testing/test_driver.h"
#include "engine/ui/label.h"
#include "game/app/app_delegate.h"
#include "game/screens/login/loading.h"
#include "game/screens/login/login.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/exit_dialog.h"
#include "game/screens/ui/load_menu.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/services/desktop_platform.h"
#include "game/services/online_helper.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/login/test_server.h"
#include "tests/game/ui/ui_test_env.h"

namespace {

constexpr rules::Seconds kDay = 86400;

using gametest::TestServer;

class LoginFlow : public gametest::UiTestEnv {
 protected:
  void SetUp() override {
    UiTestEnv::SetUp();
    server = std::make_unique<TestServer>(dir() + "/server.sqlite");
    GameSettings::setServerBaseUrl(server->url());
    Helper::isOnline() = true;
    Helper::isLoginSuccess() = false;
    Helper::uid().clear();
    DesktopPlatform::Options o;
    o.dataFolder = dir();
    platform = std::make_unique<DesktopPlatform>(o);
    GameProxy::install(platform.get());
  }
  void TearDown() override {
    GameProxy::install(nullptr);
    TimerHelper::state() = TimerState{};
    Helper::isLoginSuccess() = false;
    Helper::uid().clear();
    eng::HttpClient::shared().waitIdle();
    server.reset();  // before its folder goes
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

  // The text of the message dialog on the login screen, or empty.
  std::string message() {
    std::string text;
    driver->walk([&](eng::Node* n, int) {
      if (auto* c = dynamic_cast<Confirm*>(n)) text = c->getText();
    });
    return text;
  }
  bool overlayUp() { return login() && login()->loadingOverlay(); }
  // The saved profile with the tutorial finished, as the starter choice and tutorial leave it.
  void finishTutorial() {
    eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
    p->isTutorial = true;
    UserProfileManager::saveProfile(p.get());
    driver->stepHttpAnswers();
  }
  // A new run of the game on the same installation (the store and the data folder stay).
  void restart() {
    TimerHelper::state() = TimerState{};
    Helper::isLoginSuccess() = false;
    Helper::uid().clear();
  }

  // Whether the server has an account of this name: a find without credentials answers no
  // document exactly when there is none (and is refused when there is one).
  bool serverHasAccount(const std::string& name) {
    bool answered = false, found = true;
    OnlineHelper::send(OnlineHelper::findProfile(name), nullptr, [&](const eng::HttpResponse* r) {
      answered = true;
      found = !(r && r->succeed && r->data == "[]");
    });
    driver->stepHttpAnswers();
    EXPECT_TRUE(answered);
    return found;
  }

  std::unique_ptr<TestServer> server;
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

TEST_F(LoginFlow, FirstTapOnlyLogsInOnThePlatform) {
  start();
  driver->stepSeconds(1.1);
  ASSERT_TRUE(driver->tapWidget("bg_ImageView"));
  driver->stepFrames(30);
  EXPECT_TRUE(Helper::isLoginSuccess());
  EXPECT_EQ(Helper::uid(), *platform->userId());
  EXPECT_FALSE(serverHasAccount(Helper::uid()));
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(driver->runningSceneName(), "Loading");
}

TEST_F(LoginFlow, NewAccountReachesTheStarterChoiceAndTheNextStartTheHub) {
  ASSERT_TRUE(playUntilEntered());
  EXPECT_EQ(driver->runningSceneName(), "SelectHeroMenu");
  EXPECT_TRUE(serverHasAccount(Helper::uid()));
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const std::string password = p->password;
  EXPECT_EQ(p->username, *platform->userId());
  EXPECT_EQ(p->email, "defult");
  // The server's clock moves on in real time from the moment the test set it.
  EXPECT_NEAR(p->createTime, 1766000000, 2);
  EXPECT_EQ(p->loginTime, p->createTime);
  EXPECT_EQ(password.size(), 24u);
  EXPECT_TRUE(TimerHelper::isLoad());
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 0);
  finishTutorial();

  restart();
  server->setNow(1766000000 + 3600);
  ASSERT_TRUE(playUntilEntered());
  EXPECT_EQ(driver->runningSceneName(), "MainMenu");
  p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->password, password);
  EXPECT_NEAR(p->loginTime, 1766000000 + 3600, 2);
  EXPECT_EQ(TutorialHelper::tutorialIndex(), -1);
  EXPECT_NE(platform->lastRoleData().find("\"roleId\":\"" + p->username + "\""), std::string::npos);
}

TEST_F(LoginFlow, AnAccountThatDidNotFinishTheTutorialStartsOver) {
  ASSERT_TRUE(playUntilEntered());
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const std::string name = p->username, password = p->password;
  p->gold = 5;
  p->userLevel = 9;
  UserProfileManager::saveProfile(p.get());
  driver->stepHttpAnswers();
  restart();
  ASSERT_TRUE(playUntilEntered());
  EXPECT_EQ(driver->runningSceneName(), "SelectHeroMenu");
  p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->username, name);
  EXPECT_EQ(p->password, password);
  EXPECT_EQ(p->gold, 80000);
  EXPECT_EQ(p->userLevel, 1);
}

TEST_F(LoginFlow, ServerDownShowsNetworkError) {
  GameSettings::setServerBaseUrl("http://127.0.0.1:" +
                                 std::to_string(eng::LoopbackHttpServer::closedPort()));
  EXPECT_FALSE(playUntilEntered());
  EXPECT_EQ(message(), "网络异常！");
  EXPECT_FALSE(overlayUp());
}

TEST_F(LoginFlow, ServerThatNeverAnswersTimesOutAfterTenSeconds) {
  eng::LoopbackHttpServer silent([](const eng::LoopbackHttpServer::Request&) {
    return eng::LoopbackHttpServer::Reply{200, "", true};
  });
  GameSettings::setServerBaseUrl(silent.url());
  start();
  driver->stepSeconds(1.1);
  driver->tapWidget("bg_ImageView");
  driver->stepFrames(2);
  driver->tapWidget("bg_ImageView");
  EXPECT_TRUE(overlayUp());
  driver->stepSeconds(9.9);
  EXPECT_TRUE(overlayUp());
  EXPECT_EQ(message(), "");
  driver->stepSeconds(0.2);
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(message(), "网络异常!");
}

TEST_F(LoginFlow, GarbageAnswerDoesNotLeaveTheOverlayUp) {
  eng::LoopbackHttpServer garbage([](const eng::LoopbackHttpServer::Request&) {
    return eng::LoopbackHttpServer::Reply{200, "<html>oops", false};
  });
  GameSettings::setServerBaseUrl(garbage.url());
  EXPECT_FALSE(playUntilEntered());
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(message(), "网络异常！");
}

TEST_F(LoginFlow, LoginOnAnotherUtcDateResetsTheDailyLogAndCountsTheDay) {
  ASSERT_TRUE(playUntilEntered());
  finishTutorial();
  // A new account starts at 0 (its first login has no day check); each later date counts one
  // more, up to 7, then 1 again.
  const int want[] = {1, 2, 3, 4, 5, 6, 7, 1};
  for (int day = 0; day < 8; ++day) {
    eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
    p->levelTimes = "__level3_";
    UserProfileManager::saveProfile(p.get());
    driver->stepHttpAnswers();
    restart();
    server->setNow(1766000000 + (day + 1) * kDay);
    ASSERT_TRUE(playUntilEntered());
    p = UserProfileManager::loadProfile();
    EXPECT_EQ(p->levelTimes, "_") << day;
    EXPECT_EQ(p->loginDayNumber, want[day]) << day;
  }
  // The same date again: nothing resets.
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  p->levelTimes = "__level3_";
  UserProfileManager::saveProfile(p.get());
  driver->stepHttpAnswers();
  restart();
  server->setNow(server->now() + 60);
  ASSERT_TRUE(playUntilEntered());
  p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->levelTimes, "__level3_");
  EXPECT_EQ(p->loginDayNumber, 1);
}

}  // namespace

namespace {

TEST_F(LoginFlow, BackToTheForegroundRefreshesTheTimeAndCatchesUp) {
  ASSERT_TRUE(playUntilEntered());
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  // Energy spent before the break: 100 left, the next point due at the login time + 300.
  p->energy = 100;
  UserProfileManager::saveProfile(p.get());
  const rules::Seconds due = p->energyRecover;
  ASSERT_EQ(due, static_cast<rules::Seconds>(p->loginTime) + 300);
  driver->stepSeconds(10);  // ten seconds of play
  EXPECT_NEAR(TimerHelper::energyRecoverTime(), 290, 1e-6);

  AppDelegate app;
  app.applicationDidEnterBackground();
  server->setNow(due + 650);  // away long enough for three points
  app.applicationWillEnterForeground();
  EXPECT_EQ(TimerHelper::reRefType(), "All");
  driver->stepHttpAnswers();
  p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->energy, 103);
  EXPECT_EQ(p->energyRecover, due + 900);
  // The server's clock moves on in real time while the test runs: a second or two at most.
  EXPECT_NEAR(TimerHelper::energyRecoverTime(), 250, 2);
  EXPECT_EQ(TimerHelper::reRefType(), "");
  EXPECT_TRUE(TimerHelper::isLoad());
  // The countdown goes on from there, also at battle speed 2.
  driver->director().getScheduler().setTimeScale(2);
  const double before = TimerHelper::energyRecoverTime();
  driver->stepSeconds(125);  // 250 s of scheduler time, 125 real seconds of countdown each 1/2
  driver->director().getScheduler().setTimeScale(1);
  EXPECT_NEAR(TimerHelper::energyRecoverTime(), before - 125, 0.51);
}

}  // namespace

namespace {

TEST_F(LoginFlow, AnAnswerAfterTheLoginLeftIsDropped) {
  start();
  driver->stepSeconds(1.1);
  driver->tapWidget("bg_ImageView");
  driver->stepFrames(2);
  driver->tapWidget("bg_ImageView");  // the find is on its way
  ASSERT_TRUE(overlayUp());
  // The screen goes before the answer is handed over.
  auto elsewhere = eng::Scene::create();
  elsewhere->setName("Elsewhere");
  driver->director().replaceScene(elsewhere);
  driver->stepFrames(1);
  driver->stepHttpAnswers();
  driver->stepSeconds(12);  // past the time-out too
  EXPECT_EQ(driver->runningSceneName(), "Elsewhere");
  EXPECT_FALSE(serverHasAccount(Helper::uid()));  // no insert followed the dropped answer
}

TEST_F(LoginFlow, AnOperatorsFixedPasswordReplacesTheDeviceMadeOne) {
  GameSettings::setServerAccountPassword("operator-set-pw");
  ASSERT_TRUE(playUntilEntered());
  EXPECT_EQ(UserProfileManager::loadProfile()->password, "operator-set-pw");
}

TEST_F(LoginFlow, TheExitDialogAsksBeforeTheGameEnds) {
  int quits = 0;
  DesktopPlatform::Options o;
  o.dataFolder = dir();
  o.ask = askOverRunningScene;
  o.quit = [&] { ++quits; };
  DesktopPlatform exiting(o);
  GameProxy::install(&exiting);
  start();
  ExitCallBackImpl callback;
  GameProxy::Exit(&callback);
  driver->stepSeconds(0.6);
  EXPECT_EQ(message(), DesktopPlatform::kExitQuestion);
  ASSERT_TRUE(driver->tapWidget("cancel_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(quits, 0);
  GameProxy::Exit(&callback);
  driver->stepSeconds(0.6);
  ASSERT_TRUE(driver->tapWidget("confirm_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(quits, 1);
  GameProxy::install(platform.get());
}

}  // namespace
