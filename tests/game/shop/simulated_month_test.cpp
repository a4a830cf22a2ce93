// A month of one player against the real game server on loopback, its clock moved by the test:
// a login every day (the day change pays the daily reward), the game brought back to the
// foreground every hour (the catch-up sets the mine's and the nest's countdowns from the due
// times the server keeps), three gold exchanges a day, and the mine's and the nest's free draws
// whenever they are ready, all through the real popups and the real TimerHelper. What it pays
// is compared with what the tables promise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/app/app_delegate.h"
#include "game/rules/daily_rewards.h"
#include "game/rules/draws.h"
#include "game/rules/mine.h"
#include "game/rules/nest.h"
#include "game/screens/base/mine_menu.h"
#include "game/screens/base/nest_menu.h"
#include "game/screens/login/loading.h"
#include "game/screens/shop/buy_gold_menu.h"
#include "game/services/desktop_platform.h"
#include "game/services/game_proxy.h"
#include "game/services/game_settings.h"
#include "tests/game/login/test_server.h"
#include "tests/game/shop/shop_test_env.h"

namespace {

constexpr rules::Seconds kDay = 86400, kHour = 3600;
constexpr rules::Seconds kStart = 1766016000;  // a midnight, UTC
constexpr int kDays = 30;
constexpr int kMineLevel = 10, kNestLevel = 5;

// Pearson's statistic of observed counts against expected ones.
double chiSquare(const std::vector<double>& observed, const std::vector<double>& expected) {
  double x = 0;
  for (size_t i = 0; i < observed.size(); ++i)
    if (expected[i] > 0)
      x += (observed[i] - expected[i]) * (observed[i] - expected[i]) / expected[i];
  return x;
}

class SimulatedMonth : public shoptest::ShopEnv {
 protected:
  void SetUp() override {
    ShopEnv::SetUp();
    // Each day's login would seed the draws from the wall clock, the same second for several
    // logins of this fast month: the month's draws are one fixed sequence instead.
    eng::Random::shared().fixSeed(16);
    server = std::make_unique<gametest::TestServer>(dir() + "/server.sqlite", kStart + 600);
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
    Helper::isLoginSuccess() = false;
    Helper::uid().clear();
    Helper::isOnline() = false;
    eng::HttpClient::shared().waitIdle();
    server.reset();                  // before its folder goes
    eng::Random::shared().seed(16);  // unfixed again
    ShopEnv::TearDown();
  }

  // A start of the game at server time `t`: the opening, the title's two taps, the login with
  // its day check and catch-up, and the way in. The scene it reached, or empty.
  std::string login(rules::Seconds t) {
    TimerHelper::state() = TimerState{};
    Helper::isLoginSuccess() = false;
    Helper::uid().clear();
    server->setNow(t);
    driver->director().replaceScene(Loading::scene());
    driver->stepFrames(1);
    driver->stepSeconds(1.1);
    driver->tapWidget("bg_ImageView");
    driver->stepFrames(2);
    driver->tapWidget("bg_ImageView");
    driver->stepUntil(
        [&] {
          std::string s = driver->runningSceneName();
          return s == "MainMenu" || s == "SelectHeroMenu";
        },
        600);
    return driver->runningSceneName();
  }
  // The game back from an hour in the background, at server time `t`.
  void backAt(rules::Seconds t) {
    AppDelegate app;
    app.applicationDidEnterBackground();
    server->setNow(t);
    app.applicationWillEnterForeground();
    driver->stepHttpAnswers();
  }
  MainMenu* runningHub() {
    MainMenu* found = nullptr;
    driver->walk([&](eng::Node* n, int) {
      if (!found) found = dynamic_cast<MainMenu*>(n);
    });
    return found;
  }
  void closePopups(MainMenu* on) {
    while (eng::Node* p = on->getChildByTag(MainMenu::kPopupTag)) p->removeFromParent();
  }

  std::unique_ptr<gametest::TestServer> server;
  std::unique_ptr<DesktopPlatform> platform;
};

TEST_F(SimulatedMonth, OnePlayersMonthPaysWhatTheTablesPromise) {
  // The account is made on the server on day 0; the player has played a while since.
  ASSERT_EQ(login(kStart + 600), "SelectHeroMenu");
  {
    eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
    ASSERT_NEAR(p->createTime, static_cast<double>(kStart + 600), 2);
    p->isTutorial = true;
    p->buildingMine = kMineLevel;
    p->buildingNest = kNestLevel;
    p->isMineCanDraw = 1;  // both built before the month began, both ready
    p->isNestCanDraw = 1;
    p->nestOpenBox = rules::kNestLairs;  // four species a redraw
    p->nestCreature = "0_0_0_0_";
    p->gold = 0;
    p->cash = 6 * kDays;  // three exchanges a day: 1 + 2 + 3 diamonds
    p->userEx = 0;
    p->userLevel = 1;
    p->stuffGreen = p->stuffBlue = p->stuffPurple = p->stuffRed = 0;
    UserProfileManager::saveProfile(p.get());  // posted to the server
    driver->stepHttpAnswers();
  }
  const rules::Seconds mineWait =
      static_cast<rules::Seconds>(rules::mineWaitSeconds(Helper::buildingData(22 + kMineLevel)));
  const rules::Seconds nestWait =
      static_cast<rules::Seconds>(rules::nestWaitSeconds(Helper::buildingData(44 + kNestLevel)));
  const std::vector<int> minePercents = rules::minePercents(Helper::allMineData());
  const std::vector<int> nestPercents = rules::nestPercents(Helper::allNestData());
  // Star class of each pooled species.
  std::map<int, int> classOf;
  for (int row = 0; row < rules::kNestRows; ++row)
    for (const std::string& s :
         Helper::splitString(*rules::nestPool(Helper::data().pools, row), "_"))
      classOf[std::stoi(s)] = row;

  std::vector<double> mineRows(rules::kMineRows, 0), nestRows(rules::kNestRows, 0);
  int mineDraws = 0, nestDraws = 0, nestRedraws = 0, emptyMine = 0;
  long long expectedDailyGold = 0, exchangeGold = 0;
  int expectedStones[5] = {};

  for (int day = 1; day <= kDays; ++day) {
    const rules::Seconds morning = kStart + day * kDay + 600;
    ASSERT_EQ(login(morning), "MainMenu") << "day " << day;
    // The day change of this login paid today's reward when the hub put it up.
    eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
    ASSERT_EQ(p->loginDayNumber, (day - 1) % rules::kLoginCycleDays + 1);
    EXPECT_EQ(p->levelTimes, "_");
    const rules::DailyReward r = rules::dailyReward(p->loginDayNumber);
    expectedDailyGold += r.gold;
    expectedStones[r.stone] += r.stone > 0;
    MainMenu* hub = runningHub();
    ASSERT_NE(hub, nullptr);
    // Three exchanges, and a fourth refused; the day change gave them back.
    auto exchange = BuyGoldMenu::create();
    hub->addChild(exchange);
    for (int i = 0; i < 4; ++i) exchange->useGemCallback(nullptr, nullptr);
    exchangeGold += 3 * 6000;
    exchange->removeFromParent();

    for (int hour = 0; hour < 24; ++hour) {
      const rules::Seconds now = morning + hour * kHour;
      if (hour > 0) backAt(now);
      ASSERT_TRUE(TimerHelper::isLoad()) << "day " << day << " hour " << hour;
      if (TimerHelper::mineRecoverTime() <= 0) {
        auto mine = MineMenu::create();
        mine->setTag(MainMenu::kPopupTag);
        hub->addChild(mine);
        mine->btnDrawCallback(mine->widget("complete_Button"));
        ASSERT_TRUE(mine->isDrawing());
        ASSERT_TRUE(driver->stepUntil([&] { return !mine->isDrawing(); }, 200));
        driver->stepHttpAnswers();
        const std::string prize = mine->getLastPrize();
        int row = -1;
        for (int k = 0; k < rules::kMineRows; ++k)
          if (prize == rules::minePrize(k)->text) row = k;
        if (row < 0) {
          ++emptyMine;
        } else {
          ++mineRows[static_cast<size_t>(row)];
        }
        ++mineDraws;
        // The countdown restarted from the server's time answer, the due time with it.
        EXPECT_NEAR(TimerHelper::mineRecoverTime(), static_cast<double>(mineWait), 2);
        EXPECT_NEAR(UserProfileManager::loadProfile()->buildingMineRecover,
                    static_cast<double>(now + mineWait), 2);
        closePopups(hub);
      }
      if (TimerHelper::nestRecoverTime() <= 0) {
        auto nest = NestMenu::create();
        nest->setTag(MainMenu::kPopupTag);
        hub->addChild(nest);
        nest->btnRefreshCallback(nest->widget("complete_Button"));
        ASSERT_TRUE(nest->isRefreshing());
        for (const std::string& e : rules::offerEntries(profile()->nestCreature)) {
          auto it = classOf.find(rules::offerSpecies(e));
          ASSERT_NE(it, classOf.end()) << e;
          ++nestRows[static_cast<size_t>(it->second)];
          ++nestDraws;
        }
        ++nestRedraws;
        ASSERT_TRUE(driver->stepUntil([&] { return nest->getParent() == nullptr; }, 200));
        driver->stepHttpAnswers();
        EXPECT_NEAR(TimerHelper::nestRecoverTime(), static_cast<double>(nestWait), 2);
        EXPECT_NEAR(UserProfileManager::loadProfile()->buildingNestRecover,
                    static_cast<double>(now + nestWait), 2);
        closePopups(hub);
      }
    }
  }
  // What the server keeps is what the game played: the next start reads it back.
  ASSERT_EQ(login(kStart + (kDays + 1) * kDay + 600), "MainMenu");
  eng::RefPtr<UserProfile> end = profile();
  const rules::DailyReward last = rules::dailyReward(end->loginDayNumber);
  expectedDailyGold += last.gold;
  expectedStones[last.stone] += last.stone > 0;

  // The daily rewards and the exchanges are exact.
  EXPECT_EQ(end->loginDayNumber, kDays % 7 + 1);
  EXPECT_EQ(end->cash, 0);
  EXPECT_EQ(end->stuffGreen - static_cast<int>(mineRows[0]), expectedStones[1]);
  EXPECT_EQ(end->stuffBlue - static_cast<int>(mineRows[1]), expectedStones[2]);
  EXPECT_EQ(end->stuffPurple - static_cast<int>(mineRows[2]), expectedStones[3]);
  EXPECT_EQ(end->stuffRed - static_cast<int>(mineRows[3]), expectedStones[4]);
  long long mineGold = 0, mineEx = 0;
  for (int k = 0; k < rules::kMineRows; ++k) {
    const rules::MinePrize& prize = *rules::minePrize(k);
    if (prize.kind == rules::MinePrize::Kind::kGold)
      mineGold += prize.amount * static_cast<long long>(mineRows[static_cast<size_t>(k)]);
    if (prize.kind == rules::MinePrize::Kind::kExp)
      mineEx += prize.amount * static_cast<long long>(mineRows[static_cast<size_t>(k)]);
  }
  EXPECT_EQ(end->gold, expectedDailyGold + exchangeGold + mineGold);
  EXPECT_EQ(end->userEx, mineEx);
  EXPECT_EQ(end->userLevel, Helper::getUserLevel(end->userEx));

  // A draw as soon as the hourly look finds it ready: one every wait, or a wait and at most an
  // hour when the server's clock ran on past the hour during the draw.
  const rules::Seconds month = kDays * kDay;
  EXPECT_GE(mineDraws, month / (mineWait + kHour));
  EXPECT_LE(mineDraws, month / mineWait + 1);
  EXPECT_GE(nestRedraws, month / (nestWait + kHour));
  EXPECT_LE(nestRedraws, month / nestWait + 1);

  // The draws follow the tables. Each number 0..99 is equally likely: row 0 wins p(0) + 1 of
  // them, row k p(k).
  std::vector<double> mineExpected;
  double meanGold = 0, meanGold2 = 0;
  for (int k = 0; k < rules::kMineRows; ++k) {
    const double chance = (minePercents[static_cast<size_t>(k)] + (k == 0)) / 100.0;
    mineExpected.push_back(chance * mineDraws);
    const rules::MinePrize& prize = *rules::minePrize(k);
    if (prize.kind == rules::MinePrize::Kind::kGold) {
      meanGold += chance * prize.amount;
      meanGold2 += chance * prize.amount * static_cast<double>(prize.amount);
    }
  }
  const double goldSd = std::sqrt((meanGold2 - meanGold * meanGold) / mineDraws);
  const double goldPerDraw = static_cast<double>(mineGold) / mineDraws;
  const double mineChi = chiSquare(mineRows, mineExpected);
  std::vector<double> nestExpected;
  for (int k = 0; k < rules::kNestRows; ++k)
    nestExpected.push_back((nestPercents[static_cast<size_t>(k)] + (k == 0)) / 100.0 * nestDraws);
  const double nestChi = chiSquare(nestRows, nestExpected);

  std::printf("month: %d mine draws (%d empty), %d nest redraws (%d species) over %d days\n",
              mineDraws, emptyMine, nestRedraws, nestDraws, kDays);
  std::printf("mine gold per draw %.0f, table %.0f +- %.0f (4 sd)\n", goldPerDraw, meanGold,
              4 * goldSd);
  std::printf("mine rows chi-square %.1f (11 degrees of freedom, bound 40)\n", mineChi);
  for (int k = 0; k < rules::kMineRows; ++k)
    std::printf("  %s: %.0f drawn, %.1f expected\n", rules::minePrize(k)->text,
                mineRows[static_cast<size_t>(k)], mineExpected[static_cast<size_t>(k)]);
  std::printf("nest star classes chi-square %.1f (5 degrees of freedom, bound 25)\n", nestChi);
  for (int k = 0; k < rules::kNestRows; ++k)
    std::printf("  %s: %.0f drawn, %.1f expected\n", rules::nestPoolName(k),
                nestRows[static_cast<size_t>(k)], nestExpected[static_cast<size_t>(k)]);
  EXPECT_EQ(emptyMine, 0);  // the shipped table covers every number
  EXPECT_NEAR(goldPerDraw, meanGold, 4 * goldSd);
  EXPECT_LT(mineChi, 40);  // p < 1e-4 for a table that holds
  EXPECT_LT(nestChi, 25);
}

}  // namespace
