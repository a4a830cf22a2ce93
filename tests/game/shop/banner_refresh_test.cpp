// The top banner over the hub shows the profile's gold, diamonds and level again after each
// draw, purchase and reward made in a popup, without the hub being built anew.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/screens/base/mine_menu.h"
#include "game/screens/base/nest_menu.h"
#include "game/screens/shop/every_day_menu.h"
#include "tests/game/shop/shop_test_env.h"

namespace {

enum class Act {
  kMineDiamondDraw,
  kMineFreeDraw,
  kNestPurchase,
  kNestPaidRedraw,
  kNestUnlock,
  kDailyReward
};

// One run of the test: shape edits the profile before the hub opens, act picks the branch of the
// switch, and changes names the stored counter that must differ afterwards.
struct RefreshCase {
  const char* name;
  std::function<void(UserProfile&)> shape;
  double mineWait, nestWait;  // the countdowns when the hub opens
  Act act;
  const char* changes;  // the store's counter the act changes
};

class BannerRefresh : public shoptest::ShopEnv, public testing::WithParamInterface<RefreshCase> {
 protected:
  void tap(const char* button) { ASSERT_TRUE(driver->tapWidget(button)) << button; }
  // The question answered yes, then what it started played out.
  void answerYesAndWait(double seconds) {
    driver->stepSeconds(0.6);
    confirmDialog();
    driver->stepSeconds(seconds);
  }
};

TEST_P(BannerRefresh, ShowsTheStoredCountersAfterTheAct) {
  const RefreshCase& c = GetParam();
  storeProfile([&](UserProfile& p) {
    p.isTutorial = true;
    p.userLevel = 20;
    // The case's own edits come last, so they can override the shared values above.
    c.shape(p);
  });
  // These countdowns live outside the fixture and the profile; writing both in every case keeps a
  // value left by an earlier one from making a building ready.
  TimerHelper::mineRecoverTime() = c.mineWait;
  TimerHelper::nestRecoverTime() = c.nestWait;
  // Read before the popup exists, because the daily reward is paid without a tap and a later
  // reading could already include it.
  const int before = driver->storeInt(c.changes);
  switch (c.act) {
    case Act::kMineDiamondDraw:
      // The mine is still counting down, so this draw costs diamonds: the 25 in the profile cover
      // the 20 asked for.
      onHub(MineMenu::create());
      tap("draw_Button");
      answerYesAndWait(2);
      break;
    case Act::kMineFreeDraw:
      // With the countdown at 0 the draw is free and no question has to be answered.
      onHub(MineMenu::create());
      tap("complete_Button");
      driver->stepSeconds(2);
      break;
    case Act::kNestPurchase:
      onHub(NestMenu::create());
      tap("buy_Button2");
      driver->stepSeconds(1);
      break;
    case Act::kNestPaidRedraw:
      onHub(NestMenu::create());
      tap("refresh_Button");
      answerYesAndWait(2);
      break;
    case Act::kNestUnlock:
      onHub(NestMenu::create());
      tap("lock_Button4");
      answerYesAndWait(0.5);
      break;
    case Act::kDailyReward:
      // The hub is opened directly and the menu added to it at its own z order; no button is
      // tapped, the second of play is enough for the reward.
      hub = open<MainMenu>(MainMenu::scene());
      hub->addChild(EveryDayMenu::create(), MainMenu::kDailyRewardZ);
      driver->stepSeconds(1);
      break;
  }
  // Without this check an act that did nothing would pass, since an untouched banner also agrees
  // with an untouched store.
  ASSERT_NE(driver->storeInt(c.changes), before) << "the act changed nothing";
  // The labels are compared with the store, not with fixed amounts, so the test holds whatever the
  // prize or price; all three are checked because an act may change more than its named counter.
  EXPECT_EQ(driver->widgetText("gold_LabelBMFont"), std::to_string(driver->storeInt("gold")));
  EXPECT_EQ(driver->widgetText("diamond_LabelBMFont"), std::to_string(driver->storeInt("cash")));
  EXPECT_EQ(driver->widgetText("userLevel_LabelBMFont"),
            "Lv " + std::to_string(driver->storeInt("userLevel")));
}

INSTANTIATE_TEST_SUITE_P(
    Acts, BannerRefresh,
    testing::Values(RefreshCase{"MineDiamondDraw",
                                [](UserProfile& p) { p.buildingMine = 1, p.cash = 25; }, 5000, 5000,
                                Act::kMineDiamondDraw, "cash"},
                    // The seeded draw's prize is gold; the level is checked too.
                    RefreshCase{"MineFreeDrawPrize",
                                [](UserProfile& p) {
                                  p.buildingMine = 1;
                                  p.gold = 10;
                                },
                                0, 5000, Act::kMineFreeDraw, "gold"},
                    RefreshCase{"NestPurchase",
                                [](UserProfile& p) {
                                  p.buildingNest = 1;
                                  p.nestOpenBox = 3;
                                  p.nestCreature = "3_5_7_";
                                  p.gold = 100000;
                                },
                                5000, 5000, Act::kNestPurchase, "gold"},
                    RefreshCase{"NestPaidRedraw",
                                [](UserProfile& p) { p.buildingNest = 1, p.cash = 30; }, 5000, 700,
                                Act::kNestPaidRedraw, "cash"},
                    RefreshCase{"NestUnlock",
                                [](UserProfile& p) {
                                  p.buildingNest = 1;
                                  p.nestOpenBox = 3;
                                  p.nestCreature = "3_5_7_";
                                  // Enough diamonds to pay for the unlock; with too few, cash
                                  // would stay as it was and the check for a change would fail.
                                  p.cash = 110;
                                },
                                5000, 700, Act::kNestUnlock, "cash"},
                    RefreshCase{"DailyReward",
                                [](UserProfile& p) {
                                  p.loginDayNumber = 1;
                                  // A small nonzero start: the banner must show these 5 and the
                                  // reward together, not the reward alone.
                                  p.gold = 5;
                                },
                                5000, 5000, Act::kDailyReward, "gold"}),
    [](const testing::TestParamInfo<RefreshCase>& i) { return std::string(i.param.name); });

}  // namespace
