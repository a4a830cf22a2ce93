// TimerHelper against a loopback server with a settable clock: the time answer by the purpose it
// was asked for, the countdown tick and what it tells the server.
#include "game/services/timer_helper.h"

#include <atomic>

#include "game/services/credentials.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/ui/ui_test_env.h"

namespace {

// Both the server's answer and the profile's creation and login times start from this value, so
// expected times can be written as kNow plus an offset.
constexpr rules::Seconds kNow = 1766000000;

// The handler given to the server reads the status and the body while a test may be changing them,
// hence the atomic and the mutex. TimerHelper keeps its state in statics, so it is reset on both
// sides of each test; otherwise a countdown or a pending purpose would leak into the next one.
class TimerHelperTest : public gametest::UiTestEnv {
 protected:
  void SetUp() override {
    UiTestEnv::SetUp();
    // The recovery intervals of the mine and the nest come from this table, so it has to be loaded
    // before a countdown is worked out.
    ASSERT_TRUE(Helper::loadBuildingData("building.json"));
    server = std::make_unique<eng::LoopbackHttpServer>(
        [this](const eng::LoopbackHttpServer::Request& r) -> eng::LoopbackHttpServer::Reply {
          if (r.target == "/time/") return {timeStatus.load(), timeBody(), false};
          // Every other target gets an empty success. Updates therefore go through, and the tests
          // read them back from the server's request list.
          return {200, "", false};
        });
    GameSettings::setServerBaseUrl(server->url());
    Helper::isOnline() = true;
    TimerHelper::state() = TimerState{};
    eng::RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
    p->username = "p1";
    p->password = "secret";
    p->createTime = p->loginTime = static_cast<double>(kNow);
    UserProfileManager::storeProfile(p.get());
  }
  void TearDown() override {
    TimerHelper::state() = TimerState{};
    // The handler uses the mutex and the body, which are declared after the server and so are
    // destroyed before it. Dropping the server here ends its use of them while they still exist.
    server.reset();
    UiTestEnv::TearDown();
  }
  std::string timeBody() {
    std::lock_guard<std::mutex> lock(mutex);
    return body;
  }
  void setTime(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    body = text;
  }
  // Keeps only the updates that set a field; the time requests are in the same list and would
  // spoil the counts.
  std::vector<eng::LoopbackHttpServer::Request> setRecoverTimes() {
    std::vector<eng::LoopbackHttpServer::Request> out;
    for (const auto& r : server->requests())
      if (r.target == "/db/update" && r.body.find("$set") != std::string::npos) out.push_back(r);
    return out;
  }
  static bool hasHeader(const eng::LoopbackHttpServer::Request& r, const std::string& line) {
    for (const auto& h : r.headers)
      if (h == line) return true;
    return false;
  }

  std::unique_ptr<eng::LoopbackHttpServer> server;
  std::atomic<int> timeStatus{200};
  std::mutex mutex;
  std::string body = std::to_string(kNow);
};

TEST_F(TimerHelperTest, AnswersArePutToTheUseTheyWereAskedFor) {
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  p->buildingMine = 2;  // row 24: every 11 hours
  p->isMineCanDraw = 1;
  UserProfileManager::storeProfile(p.get());
  TimerHelper* timer = TimerHelper::sharedTimerHelper();
  // The purpose is a shared static, overwritten below while this request is still open. The first
  // answer must still serve the mine, so the purpose has to be taken when asking, not when the
  // answer arrives.
  TimerHelper::reRefType() = "MineRecover";
  timer->reRefTime();
  // The foreground asks again before the first answer is in.
  TimerHelper::reRefType() = "All";
  timer->reRefTime();
  driver->stepHttpAnswers();
  driver->stepHttpAnswers();

  p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->isMineCanDraw, 0);
  // 11 hours are 39600 seconds, so the stored moment is 1766039600, while the running countdown
  // holds the 39600 left.
  EXPECT_EQ(p->buildingMineRecover, kNow + 11 * 3600);
  EXPECT_DOUBLE_EQ(TimerHelper::mineRecoverTime(), 11 * 3600);
  EXPECT_TRUE(TimerHelper::isLoad());  // the "All" answer ran the catch-up
  EXPECT_EQ(TimerHelper::reRefType(), "");
  driver->stepHttpAnswers();
  auto sets = setRecoverTimes();
  // Two time answers came in but only one update may go out: the catch-up finds the mine's time
  // already set and does not send it again.
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_NE(sets[0].body.find("\"buildingMineRecover\" : \"" + std::to_string(kNow + 11 * 3600) +
                              ".00\""),
            std::string::npos)
      << sets[0].body;
  EXPECT_TRUE(hasHeader(sets[0], online::basicAuthorization("p1", "secret")));
}

TEST_F(TimerHelperTest, FailedOrUnreadableAnswersChangeNothing) {
  TimerHelper* timer = TimerHelper::sharedTimerHelper();
  // Two ways to fail: an error status with an empty body, and a success whose body is no number.
  // In both the purpose stays set, whereas a used answer clears it.
  for (int status : {503, 200}) {
    timeStatus = status;
    setTime(status == 200 ? "not a time" : "");
    TimerHelper::reRefType() = "EnergyRecover";
    timer->reRefTime();
    driver->stepHttpAnswers();
    EXPECT_EQ(TimerHelper::reRefType(), "EnergyRecover") << status;
    EXPECT_EQ(UserProfileManager::loadProfile()->energyRecover, 0) << status;
    EXPECT_FALSE(TimerHelper::isLoad());
  }
}

TEST_F(TimerHelperTest, EnergyTickPaysAPointAndTellsTheServer) {
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  p->energy = 118;
  // Three seconds are left of the current point. When they run out energy goes from 118 to 119,
  // and the next moment is counted from the old one: kNow + 3 + 300 = kNow + 303.
  p->energyRecover = static_cast<int>(kNow + 3);
  TimerHelper* timer = TimerHelper::sharedTimerHelper();
  timer->loadRecover(p.get(), kNow);
  EXPECT_DOUBLE_EQ(TimerHelper::energyRecoverTime(), 3);
  driver->stepSeconds(3.01);
  driver->stepHttpAnswers();
  p = UserProfileManager::loadProfile();
  EXPECT_EQ(p->energy, 119);
  EXPECT_EQ(p->energyRecover, kNow + 303);
  EXPECT_DOUBLE_EQ(TimerHelper::energyRecoverTime(), 300);
  auto sets = setRecoverTimes();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_NE(sets[0].body.find("\"energyRecover\" : \"" + std::to_string(kNow + 303) + ".00\""),
            std::string::npos);
  // Twice more to the cap, then the countdown cycles without adding.
  driver->stepSeconds(600.5);
  driver->stepHttpAnswers();
  // The first 300 seconds bring 119 to the cap of 120 and the second 300 add nothing. The stored
  // moment moves on both times: 303 + 300 + 300 = 903.
  EXPECT_EQ(UserProfileManager::loadProfile()->energy, 120);
  EXPECT_EQ(UserProfileManager::loadProfile()->energyRecover, kNow + 903);
}

TEST_F(TimerHelperTest, ADrawRestartsTheCountdownOnTheNextTick) {
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  p->buildingNest = 1;  // row 45: every 10 hours
  TimerHelper* timer = TimerHelper::sharedTimerHelper();
  timer->loadRecover(p.get(), kNow);
  // The first countdown is 20 hours, twice the interval of the row; the 10 hours apply once a draw
  // has restarted it.
  EXPECT_DOUBLE_EQ(TimerHelper::nestRecoverTime(), 72000);
  // Raised by a draw and used up by the next tick, which sets the full 36000 without also taking
  // off its own second. The two ticks after that leave 35998.
  TimerHelper::isNestRecoverTime() = true;
  driver->stepSeconds(1.01);
  EXPECT_FALSE(TimerHelper::isNestRecoverTime());
  EXPECT_DOUBLE_EQ(TimerHelper::nestRecoverTime(), 36000);
  driver->stepSeconds(2.01);
  EXPECT_DOUBLE_EQ(TimerHelper::nestRecoverTime(), 35998);
  EXPECT_TRUE(setRecoverTimes().empty());  // the draw's time answer tells the server
}

}  // namespace
