// The storage, the gold exchange, the daily reward and the gift popup on their screens.
#include <gtest/gtest.h>

#include "game/rules/store.h"
#include "game/screens/base/top_banner_menu.h"
#include "game/screens/shop/buy_gold_menu.h"
#include "game/screens/shop/every_day_menu.h"
#include "game/screens/shop/gift_menu.h"
#include "game/screens/shop/store_creature_list.h"
#include "game/screens/shop/store_menu.h"
#include "tests/game/shop/shop_test_env.h"

namespace {

// Runs the storage, the gold exchange, the daily reward and the gifts on their own screens, each
// from a profile written at the start of the test. The storage tests share two static values, the
// selection flag and the list of ticked creature ids, which fusion uses too, so they check that
// these are cleared as well as what is sold. The other tests add a menu to the screen, let it run
// and compare its widgets with the stored profile. Where a menu is shown more than once, the old
// one is removed first, so that a widget name finds the new one.
class ShopScreensTest : public shoptest::ShopEnv {
 protected:
  // A roster of `n` creatures of species 0 (one star) at level 10, none in the team but the
  // first `team` ones.
  void storeRoster(int n, int team, int cash = 0) {
    storeProfile([&](UserProfile& p) {
      // A fresh list and an id counter at 0 make the ids predictable: creature1, creature2 and so
      // on.
      p.creatureList = eng::make<CreatureRoster>();
      p.creatureId = 0;
      for (int i = 0; i < n; ++i) {
        OwnedCreature* c = Helper::getNewCreature(&p, 0);
        c->level = 10;
        // Slots count from 1, and 0 means not in the team. With n = 4 and team = 1, creature1 gets
        // slot 1 and the others 0.
        c->location = i < team ? i + 1 : 0;
      }
      p.cash = cash;
      p.gold = 0;
    });
  }
  StoreMenu* openStore() { return open<StoreMenu>(StoreMenu::scene()); }
  void pickTile(unsigned i) {
    eng::Node* tile = store()->getList()->tileOf(i);
    ASSERT_NE(tile, nullptr) << i;
    // The driver taps in world coordinates, so the middle of the tile is converted from the tile's
    // own space.
    const eng::Vec2 centre = tile->convertToWorldSpace(
        {StoreCreatureList::kTileWidth / 2, StoreCreatureList::kTileHeight / 2});
    driver->tap(centre);
    driver->stepFrames(1);
  }
  // Looks the menu up in the running scene at each call; null when the first child is not a
  // storage.
  StoreMenu* store() const {
    return dynamic_cast<StoreMenu*>(driver->runningScene()->getChildren().front().get());
  }
};

TEST_F(ShopScreensTest, SellingThreeUnplacedCreaturesPays1200AndATeamMemberStays) {
  storeRoster(4, 1);
  openStore();
  EXPECT_EQ(driver->widgetText("roomVolume_LabelBMFont"), "4/30");
  // The panel's name in the path tells this button from the dialog's, which is also called
  // confirm_Button.
  EXPECT_FALSE(driver->widgetShown("store_Panel/confirm_Button"));
  ASSERT_TRUE(driver->tapWidget("sellMonster_Button"));
  EXPECT_TRUE(Helper::isSelect());
  EXPECT_TRUE(driver->widgetShown("store_Panel/confirm_Button"));
  EXPECT_TRUE(driver->widgetShown("cancelSell_Button"));
  EXPECT_FALSE(driver->widgetShown("sellMonster_Button"));
  // Taps the team member too, to show that the tap is ignored.
  for (unsigned i = 0; i < 4; ++i) pickTile(i);
  // The team member (creature1, slot 1) cannot be ticked.
  EXPECT_EQ(Helper::fuseCreatureList(), "creature2_creature3_creature4_");
  ASSERT_TRUE(driver->tapWidget("store_Panel/confirm_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "确定要出售怪物吗?");
  confirmDialog();
  driver->stepSeconds(1);
  // Three creatures at 400 gold each.
  EXPECT_EQ(driver->storeInt("gold"), 1200);
  // Must stop the test on a wrong size, because the next line reads entry 0.
  ASSERT_EQ(profile()->creatureList->size(), 1u);
  EXPECT_EQ(profile()->creatureList->at(0)->id, "creature1");
  EXPECT_EQ(driver->widgetText("roomVolume_LabelBMFont"), "1/30");
  EXPECT_FALSE(Helper::isSelect());
  EXPECT_TRUE(Helper::fuseCreatureList().empty());
}

TEST_F(ShopScreensTest, BuyingSlotsAndTheRefusal) {
  // 9 diamonds pay for one purchase at 5 and leave 4, one too few for a second.
  storeRoster(2, 0, 9);
  openStore();
  EXPECT_EQ(driver->widgetText("roomVolume_LabelBMFont"), "2/30");
  ASSERT_TRUE(driver->tapWidget("buyStore_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "是否消耗5彩钻购买5格仓库?");
  confirmDialog();
  driver->stepSeconds(1);
  EXPECT_EQ(driver->storeInt("cash"), 4);
  EXPECT_EQ(driver->storeInt("maxBox"), 35);
  EXPECT_EQ(driver->widgetText("roomVolume_LabelBMFont"), "2/35");
  EXPECT_EQ(dialogText(), "购买成功!");
  // The success dialog has to go before the button under it can be tapped again.
  confirmDialog();
  ASSERT_TRUE(driver->tapWidget("buyStore_Button"));
  driver->stepSeconds(0.6);
  confirmDialog();
  EXPECT_EQ(dialogText(), "彩钻数量不足!");
  EXPECT_EQ(driver->storeInt("cash"), 4);
  EXPECT_EQ(driver->storeInt("maxBox"), 35);
}

TEST_F(ShopScreensTest, TheStorageOpensBrowsingAfterAFusionSelection) {
  storeRoster(2, 0);
  // Sets the shared values as an unfinished fusion would leave them; opening the storage has to
  // reset both.
  Helper::isSelect() = true;
  Helper::fuseCreatureList() = "creature1_";
  openStore();
  EXPECT_FALSE(Helper::isSelect());
  EXPECT_TRUE(Helper::fuseCreatureList().empty());
  // Outside selection the same tap opens the creature's details instead of ticking it.
  pickTile(0);
  driver->stepSeconds(0.6);
  EXPECT_NE(dialogText().find("Lv 10"), std::string::npos) << dialogText();
  EXPECT_TRUE(Helper::fuseCreatureList().empty());
}

TEST_F(ShopScreensTest, ThreeExchangesADayThenNoneUntilTheDayChanges) {
  storeProfile([](UserProfile& p) {
    p.cash = 10;
    p.gold = 0;
    p.levelTimes = "_";
  });
  auto top = TopBannerMenu::create();
  screen->addChild(top);
  auto menu = BuyGoldMenu::create();
  ViewPopupHelper::popupShow(menu->getUILayer());
  // The menu sits inside the banner, whose gold label is checked after each exchange.
  top->addChild(menu, 1000);
  driver->stepSeconds(0.6);
  EXPECT_EQ(driver->widgetText("number_Label"), "3");
  EXPECT_EQ(driver->widgetText("gold_Label"), "6000");
  EXPECT_EQ(driver->widgetText("diamond_Label"), "1");
  int cash = 10;
  // The price is also the number of the exchange: 1, 2 and 3 diamonds take the cash from 10 to 9,
  // 7 and 4, while each one pays 6000 gold.
  for (int price = 1; price <= 3; ++price) {
    ASSERT_TRUE(driver->tapWidget("change_Button"));
    driver->stepSeconds(0.6);
    EXPECT_EQ(dialogText(), "是否兑换金币?");
    confirmDialog();
    cash -= price;
    EXPECT_EQ(driver->storeInt("cash"), cash);
    EXPECT_EQ(driver->storeInt("gold"), 6000 * price);
    EXPECT_EQ(dialogText(), "兑换成功!");
    confirmDialog();
    EXPECT_EQ(driver->widgetText("number_Label"), std::to_string(3 - price));
    // The label shows the price of the next exchange, even after the third, when it reads 4 though
    // none is left.
    EXPECT_EQ(driver->widgetText("diamond_Label"), std::to_string(price + 1));
    EXPECT_EQ(driver->widgetText("gold_LabelBMFont"), std::to_string(6000 * price));
  }
  ASSERT_TRUE(driver->tapWidget("change_Button"));
  driver->stepSeconds(0.6);
  confirmDialog();
  EXPECT_EQ(dialogText(), "没有兑换次数!");
  // The 4 diamonds left would cover the price shown, so the refusal comes from the day's limit and
  // not from the cash.
  EXPECT_EQ(driver->storeInt("cash"), 4);
  confirmDialog();
  // The day change restarts today's log: the price is 1 again.
  driver->setStoreString("levelTimes", "_");
  // The menu was never closed, so it has to read the day's log again at the tap.
  ASSERT_TRUE(driver->tapWidget("change_Button"));
  driver->stepSeconds(0.6);
  confirmDialog();
  EXPECT_EQ(driver->storeInt("cash"), 3);
  // Four exchanges at 6000; the refused one added nothing.
  EXPECT_EQ(driver->storeInt("gold"), 24000);
}

TEST_F(ShopScreensTest, TheDailyRewardMarksTheDaysAndPaysToday) {
  storeProfile([](UserProfile& p) {
    p.gold = 0;
    p.loginDayNumber = 0;
  });
  // Day 0: no marks, no reward.
  auto none = EveryDayMenu::create();
  // The reward is paid by showing the menu, with no tap, so one frame on the screen is enough to
  // check it.
  screen->addChild(none);
  driver->stepFrames(1);
  EXPECT_EQ(driver->storeInt("gold"), 0);
  EXPECT_FALSE(driver->widgetVisible("day_Panel_1/today_ImageView"));
  none->removeFromParent();

  // The first day change after creation makes it day 1: 1000 gold.
  driver->setStoreInt("loginDayNumber", 1);
  auto day1 = EveryDayMenu::create();
  screen->addChild(day1);
  driver->stepFrames(1);
  EXPECT_EQ(driver->storeInt("gold"), 1000);
  EXPECT_TRUE(driver->widgetVisible("day_Panel_1/today_ImageView"));
  EXPECT_FALSE(driver->widgetVisible("day_Panel_1/received_ImageView"));
  day1->removeFromParent();

  // Jumps to day 4 to get all three marks at once: received for days 1 to 3, today for 4, not yet
  // for 5.
  driver->setStoreInt("loginDayNumber", 4);
  auto day4 = EveryDayMenu::create();
  screen->addChild(day4);
  driver->stepFrames(1);
  EXPECT_EQ(driver->storeInt("stuffBlue"), profile()->stuffBlue);
  for (int i = 1; i <= 3; ++i) {
    const std::string panel = "day_Panel_" + std::to_string(i);
    EXPECT_TRUE(driver->widgetVisible(panel + "/received_ImageView")) << i;
    EXPECT_FALSE(driver->widgetVisible(panel + "/notoday_ImageView")) << i;
  }
  EXPECT_TRUE(driver->widgetVisible("day_Panel_4/today_ImageView"));
  EXPECT_TRUE(driver->widgetVisible("day_Panel_5/notoday_ImageView"));
}

TEST_F(ShopScreensTest, TheTwoDayGiftAfterADayAndNeverTwice) {
  storeProfile([](UserProfile& p) { p.getGift.clear(); });
  const size_t owned = profile()->creatureList->size();
  TimerHelper::every2DayRewardTime() = 86400;
  // 518400 seconds are 6 days; the label counts them as 144 hours and does not wrap at 24.
  TimerHelper::every7DayRewardTime() = 518400;
  auto gifts = GiftMenu::create();
  screen->addChild(gifts);
  driver->stepFrames(1);
  EXPECT_EQ(driver->widgetText("time_Label_2"), "24:00:00");
  EXPECT_EQ(driver->widgetText("time_Label_7"), "144:00:00");
  EXPECT_FALSE(driver->widgetBright("recieve_Button_2"));
  EXPECT_FALSE(driver->widgetTouchEnabled("recieve_Button_2"));
  TimerHelper::every2DayRewardTime() = 0;  // one day later
  // Longer than a second, so that the popup notices the countdown set by hand.
  driver->stepSeconds(1.1);
  EXPECT_EQ(driver->widgetText("time_Label_2"), "--:--:--");
  EXPECT_TRUE(driver->widgetBright("recieve_Button_2"));
  ASSERT_TRUE(driver->tapWidget("recieve_Button_2"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "领取完成!");
  EXPECT_EQ(profile()->creatureList->size(), owned + 1);
  // A new creature goes to the end of the roster, so the last entry is the gift.
  EXPECT_EQ(profile()->creatureList->items().back()->category, 15);
  // This record in the profile outlives the popup and is what a reopened one can go by.
  EXPECT_EQ(profile()->getGift, "gift2Day_");
  EXPECT_FALSE(driver->widgetShown("recieve_Button_2"));
  EXPECT_TRUE(driver->widgetShown("recieved_Button_2"));
  gifts->removeFromParent();
  // Reopened: the button stays hidden, a direct call gives nothing.
  auto again = GiftMenu::create();
  screen->addChild(again);
  driver->stepSeconds(1.1);
  EXPECT_FALSE(driver->widgetShown("recieve_Button_2"));
  // Skips the hidden button. The countdown is still zero and gives no reason to refuse, so the
  // callback itself has to reject a gift already taken.
  again->recieve_Button_2Callback(nullptr);
  EXPECT_EQ(profile()->creatureList->size(), owned + 1);
}

}  // namespace
