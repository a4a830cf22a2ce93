// The mine's popup: building and drawing at once, the countdown, the 20-diamond draw and its
// refusal, the reward paid when the draw ends, an upgrade during a countdown.
#include "game/screens/base/mine_menu.h"

#include <gtest/gtest.h>

#include "engine/core/sprite.h"
#include "game/rules/mine.h"
#include "tests/game/shop/shop_test_env.h"

namespace {

// Drives the mine's popup through widget taps and checks both what the screen shows and what the
// profile stores. A test writes a profile, sets the countdown where it matters, and only then puts
// the popup on the hub, because the labels and buttons are checked as soon as it is up. A tap that
// asks a question raises a dialog, which has to be confirmed before the next tap. For a payout, a
// Counters snapshot is taken before the draw pays and expectPaid compares it with one taken after
// the draw has ended.
class MineMenuTest : public shoptest::ShopEnv {
 protected:
  // Every counter a prize can change, to see what one draw paid.
  struct Counters {
    // The values are copied, so a snapshot keeps the old numbers when the stored profile changes
    // later.
    int green, blue, purple, red, gold, ex;
    explicit Counters(const UserProfile& p)
        : green(p.stuffGreen),
          blue(p.stuffBlue),
          purple(p.stuffPurple),
          red(p.stuffRed),
          gold(p.gold),
          ex(p.userEx) {}
  };
  // What `prize` adds to `before`.
  static void expectPaid(const Counters& before, const Counters& after, const std::string& prize) {
    // Stays -1 when no row of the prize table has this text.
    int row = -1;
    for (int r = 0; r < rules::kMineRows; ++r)
      if (prize == rules::minePrize(r)->text) row = r;
    // A failed ASSERT leaves only this helper, not the calling test. It has to come before the
    // next line, which dereferences the row.
    ASSERT_GE(row, 0) << prize;
    const rules::MinePrize& p = *rules::minePrize(row);
    const bool stone = p.kind == rules::MinePrize::Kind::kStone;
    // For a stone, `amount` is a colour number from 1 to 4, not a quantity: amount 3 adds 1 to
    // purple and 0 to the other colours.
    EXPECT_EQ(after.green, before.green + (stone && p.amount == 1));
    EXPECT_EQ(after.blue, before.blue + (stone && p.amount == 2));
    EXPECT_EQ(after.purple, before.purple + (stone && p.amount == 3));
    EXPECT_EQ(after.red, before.red + (stone && p.amount == 4));
    // For gold and experience `amount` is the quantity itself, and a stone must leave both
    // counters as they were.
    EXPECT_EQ(after.gold, before.gold + (p.kind == rules::MinePrize::Kind::kGold ? p.amount : 0));
    EXPECT_EQ(after.ex, before.ex + (p.kind == rules::MinePrize::Kind::kExp ? p.amount : 0));
  }
};

TEST_F(MineMenuTest, BuildingMakesTheFreeDrawReadyAndTheDrawPaysWhenItEnds) {
  storeProfile([](UserProfile& p) {
    p.gold = 2000;  // the mine's level 1 costs 2000 (stored 2001) and player level 2
    p.userLevel = 2;
  });
  // The wait has to be above zero here, or the zero read after building would prove nothing.
  EXPECT_GT(TimerHelper::mineRecoverTime(), 0);  // a new player's first wait
  MineMenu* mine = onHub(MineMenu::create());
  EXPECT_FALSE(driver->widgetShown("stuff_ImageView"));
  EXPECT_TRUE(driver->widgetShown("lock_ImageView"));
  ASSERT_TRUE(driver->tapWidget("build_Button"));
  EXPECT_EQ(driver->storeInt("buildingMine"), 1);
  EXPECT_EQ(driver->storeInt("gold"), 0);
  EXPECT_EQ(driver->storeInt("isMineCanDraw"), 1);
  EXPECT_EQ(TimerHelper::mineRecoverTime(), 0);
  driver->stepSeconds(1.2);
  EXPECT_EQ(dialogText(), "建造完成！");
  confirmDialog();
  EXPECT_EQ(driver->widgetText("time_Label"), "--:--:--");
  EXPECT_TRUE(driver->widgetShown("complete_Button"));
  EXPECT_FALSE(driver->widgetShown("draw_Button"));
  EXPECT_FALSE(driver->widgetShown("lock_ImageView"));

  // Taken after the building has been paid for, so its 2000 gold does not count against the prize.
  const Counters before(*profile());
  ASSERT_TRUE(driver->tapWidget("complete_Button"));
  EXPECT_TRUE(mine->isDrawing());
  // The free draw is used up and the new wait set at the tap itself, long before the prize is
  // paid.
  EXPECT_EQ(driver->storeInt("isMineCanDraw"), 0);
  EXPECT_TRUE(TimerHelper::isMineRecoverTime());
  EXPECT_EQ(TimerHelper::mineRecoverTime(), 12 * 3600);  // level 1 waits 12 hours
  EXPECT_EQ(TimerHelper::reRefType(), "MineRecover");
  // Nothing is paid until the armature ends (90 frames).
  driver->stepFrames(30);
  EXPECT_EQ(Counters(*profile()).gold, before.gold);
  driver->stepSeconds(1.5);
  EXPECT_FALSE(mine->isDrawing());
  const std::string prize = mine->getLastPrize();
  ASSERT_FALSE(prize.empty());  // the shipped table leaves no number empty
  expectPaid(before, Counters(*profile()), prize);
  auto* picture = dynamic_cast<eng::Sprite*>(mine->getPrizePicture());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->getImage(), rules::prizeLook(prize).picture);
  EXPECT_EQ(picture->getPosition(), (eng::Vec2{748, 449}));
  EXPECT_TRUE(driver->widgetShown("stuff_ImageView"));
  // The countdown runs: the free draw is gone, the diamond draw is offered.
  driver->stepSeconds(1.1);
  EXPECT_FALSE(driver->widgetShown("complete_Button"));
  EXPECT_TRUE(driver->widgetShown("draw_Button"));
  // Searching with `rfind` at position 0 tests for a prefix, so the digits after it, which depend
  // on the time passed, stay open.
  EXPECT_EQ(driver->widgetText("time_Label").rfind("剩余时间", 0), 0u)
      << driver->widgetText("time_Label");
}

TEST_F(MineMenuTest, TheDiamondDrawCostsTwentyAndLeavesTheCountdown) {
  storeProfile([](UserProfile& p) {
    p.buildingMine = 1;
    // One diamond below the price, so the question is still asked and the refusal comes only after
    // it is confirmed.
    p.cash = 19;
  });
  TimerHelper::mineRecoverTime() = 5000;
  MineMenu* mine = onHub(MineMenu::create());
  // 5000 seconds are 1 hour (3600), 23 minutes (1380) and 20 seconds.
  EXPECT_EQ(driver->widgetText("time_Label"), "剩余时间01:23:20");
  ASSERT_TRUE(driver->tapWidget("draw_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "是否使用20彩钻立即刷新宝库？");
  confirmDialog();
  EXPECT_EQ(dialogText(), "彩钻数量不足!");
  EXPECT_EQ(driver->storeInt("cash"), 19);
  EXPECT_FALSE(mine->isDrawing());
  // Closes the refusal, so that the next tap reaches the popup's own button.
  confirmDialog();

  driver->setStoreInt("cash", 20);
  const Counters before(*profile());
  ASSERT_TRUE(driver->tapWidget("draw_Button"));
  driver->stepSeconds(0.6);
  confirmDialog();
  EXPECT_EQ(driver->storeInt("cash"), 0);
  EXPECT_TRUE(mine->isDrawing());
  // The flag that a free draw raises stays down, which together with the unchanged 5000 shows that
  // paying restarts no wait.
  EXPECT_FALSE(TimerHelper::isMineRecoverTime());
  EXPECT_EQ(TimerHelper::mineRecoverTime(), 5000);  // no countdown ran: TimerHelper is not loaded
  EXPECT_EQ(driver->storeInt("isMineCanDraw"), 0);
  EXPECT_EQ(TimerHelper::reRefType(), "");
  driver->stepSeconds(1.6);
  expectPaid(before, Counters(*profile()), mine->getLastPrize());
  EXPECT_TRUE(driver->widgetTouchEnabled("draw_Button"));
}

TEST_F(MineMenuTest, AnUpgradeDuringACountdownKeepsItAndTheNextDrawWaitsTheNewHours) {
  storeProfile([](UserProfile& p) {
    p.buildingMine = 1;
    p.gold = 5000;  // level 2: 5000 gold, player level 5
    p.userLevel = 5;
  });
  TimerHelper::mineRecoverTime() = 3000;
  onHub(MineMenu::create());
  ASSERT_TRUE(driver->tapWidget("upgrade_Button"));
  EXPECT_EQ(driver->storeInt("buildingMine"), 2);
  driver->stepSeconds(1.2);
  EXPECT_EQ(dialogText(), "建造完成！");
  confirmDialog();
  // Level 2 shortens later waits only; the 3000 seconds already running (50 minutes) are neither
  // restarted nor cut.
  EXPECT_EQ(TimerHelper::mineRecoverTime(), 3000);
  EXPECT_EQ(driver->widgetText("time_Label"), "剩余时间00:50:00");
  EXPECT_EQ(driver->widgetText("lvTitle_LabelBMFont"), "Lv 2");
  // Set by hand instead of stepping through 50 minutes; the step after it gives the popup time to
  // offer the free draw.
  TimerHelper::mineRecoverTime() = 0;
  driver->stepSeconds(1.1);
  ASSERT_TRUE(driver->tapWidget("complete_Button"));
  EXPECT_EQ(TimerHelper::mineRecoverTime(), 11 * 3600);
}

TEST_F(MineMenuTest, ATableBelowAHundredCanGiveNothingAndChangesNothing) {
  // Only row 0 (its one number, r = 0) wins; every other draw gives nothing.
  changeData([](GameData& d) {
    auto t = eng::make<eng::RefArray<MineData>>();
    for (int i = 0; i < rules::kMineRows; ++i) {
      auto row = eng::make<MineData>();
      // No percent is set, and row 0 wins one number more than its percent, so it holds 1 number
      // of 100 and the other rows none.
      row->reward = "r";
      t->push_back(row);
    }
    d.mine = t;
  });
  storeProfile([](UserProfile& p) { p.buildingMine = 1; });
  MineMenu* mine = onHub(MineMenu::create());
  int empty = 0;
  // Calls the draw directly, without a button, a price or a wait for the armature.
  for (int i = 0; i < 20; ++i) {
    const Counters before(*profile());
    const std::string t = mine->randomCreatureMine();
    // A winning draw pays, so its counters may differ and it is left out.
    if (!t.empty()) continue;
    ++empty;
    const Counters after(*profile());
    EXPECT_EQ(after.gold, before.gold);
    EXPECT_EQ(after.ex, before.ex);
    EXPECT_EQ(after.green, before.green);
  }
  // With a 1 in 100 chance, 20 draws give 0.2 wins on average, so 15 empty ones leave ample room.
  EXPECT_GE(empty, 15);
  EXPECT_EQ(mine->getPrizePicture(), nullptr);
}

TEST_F(MineMenuTest, ClosingDuringTheDrawStillPaysIt) {
  storeProfile([](UserProfile& p) {
    p.buildingMine = 1;
    p.cash = 40;
  });
  TimerHelper::mineRecoverTime() = 100;
  MineMenu* mine = onHub(MineMenu::create());
  // Closing takes the popup off the hub; this reference keeps it alive for the reads through
  // `mine` below.
  eng::RefPtr<MineMenu> keep(mine);
  ASSERT_TRUE(driver->tapWidget("draw_Button"));
  driver->stepSeconds(0.6);
  confirmDialog();
  // This snapshot is right only while the prize is still unpaid, which the next assertion
  // confirms.
  const Counters before(*profile());
  ASSERT_TRUE(mine->isDrawing());
  ASSERT_TRUE(driver->tapWidget("close_Button"));
  driver->stepSeconds(0.7);
  EXPECT_EQ(mine->getParent(), nullptr);
  // 40 - 20: closing neither returns the price nor charges it again.
  EXPECT_EQ(driver->storeInt("cash"), 20);
  expectPaid(before, Counters(*profile()), mine->getLastPrize());
}

}  // namespace
