// A month of one player on a test clock: a login every hour (the catch-up sets the mine's and
// the nest's countdowns from their due times), the day change with its daily reward, three
// gold exchanges a day, and the mine's and the nest's free draws whenever they are ready, all
// through the real popups. What it pays is compared with what the tables promise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/rules/daily_rewards.h"
#include "game/rules/draws.h"
#include "game/rules/mine.h"
#include "game/rules/nest.h"
#include "game/screens/base/mine_menu.h"
#include "game/screens/base/nest_menu.h"
#include "game/screens/shop/buy_gold_menu.h"
#include "game/screens/shop/every_day_menu.h"
#include "tests/game/shop/shop_test_env.h"

namespace {

constexpr long long kDay = 86400, kHour = 3600;
constexpr long long kStart = 1766016000;  // a midnight, UTC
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

class SimulatedMonth : public shoptest::ShopEnv {};

TEST_F(SimulatedMonth, OnePlayersMonthPaysWhatTheTablesPromise) {
  storeProfile([](UserProfile& p) {
    p.isTutorial = true;
    p.buildingMine = kMineLevel;
    p.buildingNest = kNestLevel;
    p.nestOpenBox = rules::kNestLairs;  // four species a redraw
    p.nestCreature = "0_0_0_0_";
    p.gold = 0;
    p.cash = 6 * kDays;  // three exchanges a day: 1 + 2 + 3 diamonds
    p.userEx = 0;
    p.userLevel = 1;
    p.stuffGreen = p.stuffBlue = p.stuffPurple = p.stuffRed = 0;
    p.loginDayNumber = 0;
    p.levelTimes = "_";
    p.createTime = static_cast<double>(kStart);
  });
  const double mineWait = rules::mineWaitSeconds(Helper::buildingData(22 + kMineLevel));
  const double nestWait = rules::nestWaitSeconds(Helper::buildingData(44 + kNestLevel));
  const std::vector<int> minePercents = rules::minePercents(Helper::allMineData());
  const std::vector<int> nestPercents = rules::nestPercents(Helper::allNestData());
  // Star class of each pooled species.
  std::map<int, int> classOf;
  for (int row = 0; row < rules::kNestRows; ++row)
    for (const std::string& s :
         Helper::splitString(*rules::nestPool(Helper::data().pools, row), "_"))
      classOf[std::stoi(s)] = row;

  std::vector<double> mineRows(rules::kMineRows, 0), nestRows(rules::kNestRows, 0);
  int mineDraws = 0, nestDraws = 0, emptyMine = 0;
  long long expectedDailyGold = 0, exchangeGold = 0;
  int expectedStones[5] = {};
  long long mineDue = kStart, nestDue = kStart;  // built before the month began: both ready
  long long lastDay = -1;

  for (long long now = kStart + 1800; now < kStart + kDays * kDay; now += kHour) {
    // The day change of this login: today's log starts again, the cycle moves on, the hub
    // shows the daily reward.
    const long long day = (now - kStart) / kDay;
    if (day != lastDay) {
      lastDay = day;
      eng::RefPtr<UserProfile> p = profile();
      p->levelTimes = "_";
      p->loginDayNumber = p->loginDayNumber % rules::kLoginCycleDays + 1;
      UserProfileManager::saveProfile(p.get());
      const rules::DailyReward r = rules::dailyReward(p->loginDayNumber);
      expectedDailyGold += r.gold;
      expectedStones[r.stone] += r.stone > 0;
      auto daily = EveryDayMenu::create();
      screen->addChild(daily);
      driver->stepFrames(1);
      daily->removeFromParent();
      // Three exchanges, and a fourth refused.
      auto exchange = BuyGoldMenu::create();
      screen->addChild(exchange);
      for (int i = 0; i < 4; ++i) exchange->useGemCallback(nullptr, nullptr);
      exchangeGold += 3 * 6000;
      exchange->removeFromParent();
    }
    // The catch-up: countdowns from the due times on the server's clock.
    TimerHelper::mineRecoverTime() = std::max(0.0, static_cast<double>(mineDue - now));
    TimerHelper::nestRecoverTime() = std::max(0.0, static_cast<double>(nestDue - now));

    if (TimerHelper::mineRecoverTime() <= 0) {
      auto mine = MineMenu::create();
      screen->addChild(mine);
      mine->btnDrawCallback(mine->widget("complete_Button"));
      ASSERT_TRUE(mine->isDrawing());
      ASSERT_TRUE(driver->stepUntil([&] { return !mine->isDrawing(); }, 200));
      const std::string prize = mine->getLastPrize();
      int row = -1;
      for (int r = 0; r < rules::kMineRows; ++r)
        if (prize == rules::minePrize(r)->text) row = r;
      if (row < 0) {
        ++emptyMine;
      } else {
        ++mineRows[static_cast<size_t>(row)];
      }
      ++mineDraws;
      EXPECT_EQ(TimerHelper::mineRecoverTime(), mineWait);
      mineDue = now + static_cast<long long>(mineWait);  // the server's new due time
      mine->removeFromParent();
    }
    if (TimerHelper::nestRecoverTime() <= 0) {
      auto nest = NestMenu::create();
      screen->addChild(nest);
      nest->btnRefreshCallback(nest->widget("complete_Button"));
      ASSERT_TRUE(nest->isRefreshing());
      for (const std::string& e : rules::offerEntries(profile()->nestCreature)) {
        auto it = classOf.find(rules::offerSpecies(e));
        ASSERT_NE(it, classOf.end()) << e;
        ++nestRows[static_cast<size_t>(it->second)];
        ++nestDraws;
      }
      ASSERT_TRUE(driver->stepUntil([&] { return nest->getParent() == nullptr; }, 200));
      EXPECT_EQ(TimerHelper::nestRecoverTime(), nestWait);
      nestDue = now + static_cast<long long>(nestWait);
      screen->removeAllChildren();
    }
  }

  eng::RefPtr<UserProfile> end = profile();
  // The daily rewards and the exchanges are exact.
  EXPECT_EQ(end->loginDayNumber, (kDays - 1) % 7 + 1);
  EXPECT_EQ(end->cash, 0);
  EXPECT_EQ(end->stuffGreen - static_cast<int>(mineRows[0]), expectedStones[1]);
  EXPECT_EQ(end->stuffBlue - static_cast<int>(mineRows[1]), expectedStones[2]);
  EXPECT_EQ(end->stuffPurple - static_cast<int>(mineRows[2]), expectedStones[3]);
  EXPECT_EQ(end->stuffRed - static_cast<int>(mineRows[3]), expectedStones[4]);
  long long mineGold = 0, mineEx = 0;
  for (int r = 0; r < rules::kMineRows; ++r) {
    const rules::MinePrize& p = *rules::minePrize(r);
    if (p.kind == rules::MinePrize::Kind::kGold)
      mineGold += p.amount * static_cast<long long>(mineRows[static_cast<size_t>(r)]);
    if (p.kind == rules::MinePrize::Kind::kExp)
      mineEx += p.amount * static_cast<long long>(mineRows[static_cast<size_t>(r)]);
  }
  EXPECT_EQ(end->gold, expectedDailyGold + exchangeGold + mineGold);
  EXPECT_EQ(end->userEx, mineEx);
  EXPECT_EQ(end->userLevel, Helper::getUserLevel(end->userEx));

  // The draws follow the tables. Each number 0..99 is equally likely: row 0 wins p(0) + 1 of
  // them, row k p(k).
  EXPECT_EQ(mineDraws, static_cast<int>(kDays * kDay / static_cast<long long>(mineWait)));
  std::vector<double> mineExpected;
  double meanGold = 0, meanGold2 = 0;
  for (int r = 0; r < rules::kMineRows; ++r) {
    const double chance = (minePercents[static_cast<size_t>(r)] + (r == 0)) / 100.0;
    mineExpected.push_back(chance * mineDraws);
    const rules::MinePrize& p = *rules::minePrize(r);
    if (p.kind == rules::MinePrize::Kind::kGold) {
      meanGold += chance * p.amount;
      meanGold2 += chance * p.amount * static_cast<double>(p.amount);
    }
  }
  const double goldSd = std::sqrt((meanGold2 - meanGold * meanGold) / mineDraws);
  const double goldPerDraw = static_cast<double>(mineGold) / mineDraws;
  const double mineChi = chiSquare(mineRows, mineExpected);
  std::vector<double> nestExpected;
  for (int r = 0; r < rules::kNestRows; ++r)
    nestExpected.push_back((nestPercents[static_cast<size_t>(r)] + (r == 0)) / 100.0 * nestDraws);
  const double nestChi = chiSquare(nestRows, nestExpected);

  std::printf("month: %d mine draws (%d empty), %d nest species over %d days\n", mineDraws,
              emptyMine, nestDraws, kDays);
  std::printf("mine gold per draw %.0f, table %.0f +- %.0f (4 sd)\n", goldPerDraw, meanGold,
              4 * goldSd);
  std::printf("mine rows chi-square %.1f (11 degrees of freedom, bound 40)\n", mineChi);
  std::printf("nest star classes chi-square %.1f (5 degrees of freedom, bound 25)\n", nestChi);
  for (int r = 0; r < rules::kNestRows; ++r)
    std::printf("  %s: %.0f drawn, %.1f expected\n", rules::nestPoolName(r),
                nestRows[static_cast<size_t>(r)], nestExpected[static_cast<size_t>(r)]);
  EXPECT_EQ(emptyMine, 0);  // the shipped table covers every number
  EXPECT_NEAR(goldPerDraw, meanGold, 4 * goldSd);
  EXPECT_LT(mineChi, 40);  // p < 1e-4 for a table that holds
  EXPECT_LT(nestChi, 25);
}

}  // namespace
