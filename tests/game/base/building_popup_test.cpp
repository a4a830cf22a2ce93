// The castle and flag popups: what they show by level, building with exactly the price, a
// refusal that keeps the button usable, the top level, and the flag's badges.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ui/ui_layer.h"
#include "game/screens/base/castle_menu.h"
#include "game/screens/base/flag_menu.h"
#include "game/screens/base/main_menu.h"
#include "tests/game/base/base_test_env.h"

namespace {

// Opens a building popup over the real hub, so the tests can check the popup, the hub behind it
// and the banner together.
class BuildingPopupTest : public basetest::BaseEnv {
 protected:
  // The hub with a popup over it, popped in.
  template <class Popup>
  Popup* popupOnHub(MainMenu*& hub) {
    // The hub comes back through the reference argument because the tests also look at its
    // buttons. It must be running before the popup can become its child.
    hub = open<MainMenu>(MainMenu::scene());
    auto popup = Popup::create();
    ViewPopupHelper::popupShow(popup->getUILayer());
    hub->addChild(popup);
    driver->stepSeconds(0.6);
    return popup.get();
  }
  // Lets the hammer finish and closes the "done" message.
  void finishBuild() {
    driver->stepSeconds(1.2);
    // Checking the text first makes sure that the confirm button tapped next belongs to the "done"
    // message and not to a refusal.
    ASSERT_EQ(driver->widgetText("note_Label"), BuildingMenu::kBuilt);
    ASSERT_TRUE(driver->tapWidget("confirm_Button"));
    driver->stepSeconds(0.6);
  }
};

// The boundary of the price: 3000 gold is exactly what the label asks, so the build must succeed
// and leave 0, not fail for want of one more coin.
TEST_F(BuildingPopupTest, ACastleBuiltWithExactlyItsPriceLeavesNoGold) {
  storeProfile([](UserProfile& p) { p.gold = 3000; });
  MainMenu* hub = nullptr;
  popupOnHub<CastleMenu>(hub);
  EXPECT_TRUE(driver->widgetShown("castle0_ImageView"));
  EXPECT_TRUE(driver->widgetShown("build_Button"));
  EXPECT_FALSE(driver->widgetShown("upgrade_Button"));
  EXPECT_EQ(driver->widgetText("lvTitle_LabelBMFont"), "Lv 0");
  EXPECT_EQ(driver->widgetText("needgold_Label"), "所需金钱 3000");  // stored as 3001
  ASSERT_TRUE(driver->tapWidget("build_Button"));
  // Gold and level are stored as soon as the button is tapped, before the hammer has finished; the
  // popup's own labels are checked after finishBuild.
  EXPECT_EQ(driver->storeInt("gold"), 0);
  EXPECT_EQ(driver->storeInt("buildingCastle"), 1);
  finishBuild();
  EXPECT_EQ(driver->widgetText("lvTitle_LabelBMFont"), "Lv 1");
  EXPECT_TRUE(driver->widgetShown("upgrade_Button"));
  EXPECT_TRUE(driver->widgetShown("castle1_ImageView"));
  EXPECT_FALSE(driver->widgetShown("castle0_ImageView"));
  // The castle is now at level 1, so the needs shown are those of the row for level 2.
  const BuildingBaseData* row2 = Helper::buildingData(buildingrow::kCastle + 2);
  ASSERT_NE(row2, nullptr);
  EXPECT_EQ(driver->widgetText("needLv_Label"), "所需等级 " + std::to_string(row2->needLevel));
  // No gold left: the upgrade is greyed, its need in red; the hub and the banner follow.
  EXPECT_FALSE(driver->widgetBright("upgrade_Button"));
  EXPECT_EQ(driver->findWidget("needgold_Label")->getColor(), (eng::Color3B{237, 18, 18}));
  // The hub's own castle picture must change as well, and its "can build" mark must go now that no
  // gold is left.
  eng::Widget* castle = hub->buildingButton("castle");
  EXPECT_TRUE(castle->getChildByName("castle1_ImageView")->isVisible());
  EXPECT_FALSE(castle->getChildByName("canBuild_ImageView")->isVisible());
  EXPECT_EQ(driver->widgetText("gold_LabelBMFont"), "0");
}

// The store changes behind an open popup, so the refusal must come from the gold held at the
// moment of the tap and not from what the popup showed when it opened.
TEST_F(BuildingPopupTest, ARefusedBuildPaysNothingAndLeavesTheButtonUsable) {
  storeProfile();
  MainMenu* hub = nullptr;
  popupOnHub<CastleMenu>(hub);
  driver->setStoreInt("gold", 10);  // spent elsewhere while the popup was open
  ASSERT_TRUE(driver->tapWidget("build_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(driver->widgetText("note_Label"), BuildingMenu::kRefused);
  EXPECT_EQ(driver->storeInt("gold"), 10);
  EXPECT_EQ(driver->storeInt("buildingCastle"), 0);
  // The message is closed first; only then is the build button checked and used again. With 5000
  // gold the same button, in the same popup, must now build.
  ASSERT_TRUE(driver->tapWidget("confirm_Button"));
  driver->stepSeconds(0.6);
  EXPECT_TRUE(driver->widgetTouchEnabled("build_Button"));
  driver->setStoreInt("gold", 5000);
  ASSERT_TRUE(driver->tapWidget("build_Button"));
  EXPECT_EQ(driver->storeInt("buildingCastle"), 1);
}

TEST_F(BuildingPopupTest, AtTheTopLevelTheUpgradeIsGreyAndTheNeedsHidden) {
  storeProfile([](UserProfile& p) {
    // Level 10 is the top. The player's level is set high so that it cannot be the reason for the
    // grey button. Pictures do not follow levels one to one: level 10 shows castle5.
    p.buildingCastle = 10;
    p.userLevel = 60;
  });
  MainMenu* hub = nullptr;
  popupOnHub<CastleMenu>(hub);
  EXPECT_EQ(driver->widgetText("lvTitle_LabelBMFont"), "Lv Max");
  EXPECT_FALSE(driver->widgetBright("upgrade_Button"));
  EXPECT_FALSE(driver->widgetShown("needLv_Label"));
  EXPECT_FALSE(driver->widgetShown("needgold_Label"));
  EXPECT_TRUE(driver->widgetShown("castle5_ImageView"));
}

TEST_F(BuildingPopupTest, TheFlagShowsOneBadgePerTeamSlotBeforeAndAfterAnUpgrade) {
  storeProfile([](UserProfile& p) {
    p.buildingFlag = 1;
    p.userLevel = 10;
    p.gold = 20000;
    Helper::getNewCreature(&p, 0)->location = 2;  // slots 1, 4 and now 2
  });
  MainMenu* hub = nullptr;
  FlagMenu* flag = popupOnHub<FlagMenu>(hub);
  // Collects the slot numbers of the badges, which are kept as their tags, and sorts them so that
  // child order does not matter. Repeats are kept: badges left over from before the upgrade would
  // give 1, 1, 2, 2, 4, 4 and fail the comparison.
  auto badges = [&] {
    std::vector<int> slots;
    for (const auto& c : flag->getUILayer()->getChildren())
      if (auto* head = dynamic_cast<FlagHead*>(c.get())) slots.push_back(head->getTag());
    std::sort(slots.begin(), slots.end());
    return slots;
  };
  EXPECT_EQ(badges(), (std::vector<int>{1, 2, 4}));
  auto* two = flag->getUILayer()->getChildByTag(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->getPosition(), eng::Vec2(590, 633 - 242));
  EXPECT_FALSE(driver->widgetShown("lock_ImageView"));
  // Read before the upgrade, because the "before" figure must stay the same afterwards while the
  // "after" figure is worked out from it.
  const std::string hpBefore = driver->widgetText("FlagHead1/beforeHp_Label");
  ASSERT_TRUE(driver->tapWidget("upgrade_Button"));
  finishBuild();
  EXPECT_EQ(badges(), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(driver->widgetText("FlagHead1/beforeHp_Label"), hpBefore);
  // The bonus is two percent in whole numbers, rounded down: 130 would give 130 + 260 / 100 = 132.
  EXPECT_EQ(driver->widgetText("FlagHead1/afterHp_Label"),
            std::to_string(std::stoi(hpBefore) + std::stoi(hpBefore) * 2 / 100));
}

TEST_F(BuildingPopupTest, AnUnbuiltFlagShowsItsLockAndNoBadges) {
  storeProfile();
  MainMenu* hub = nullptr;
  FlagMenu* flag = popupOnHub<FlagMenu>(hub);
  EXPECT_TRUE(driver->widgetShown("lock_ImageView"));
  // A new player already has a creature in slot 1, so the missing badge is due to the unbuilt flag
  // and not to an empty slot.
  EXPECT_EQ(flag->getUILayer()->getChildByTag(1), nullptr);
  // Too low a player level: the build is greyed from the start.
  EXPECT_FALSE(driver->widgetBright("build_Button"));
}

}  // namespace
