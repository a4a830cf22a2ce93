// The top banner's figures and its energy refill, the bottom banner's focus and navigation.
#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "engine/ui/loading_bar.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/base/top_banner_menu.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/ui/confirm.h"
#include "tests/game/base/base_test_env.h"

namespace {

class BannerTest : public basetest::BaseEnv {
 protected:
  // The screen keeps the banner alive once this function's reference ends, so the returned pointer
  // holds until the banner is removed. The frame stepped here lets the banner fill in its figures.
  TopBannerMenu* addTop() {
    auto top = TopBannerMenu::create();
    screen->addChild(top);
    driver->stepFrames(1);
    return top.get();
  }
  // A missing bar gives -1, which a bar's own 0..100 range cannot produce, so it is not mistaken
  // for an empty one.
  float percent(const std::string& bar) {
    auto* b = driver->findWidgetAs<eng::LoadingBar>(bar);
    return b ? b->getPercent() : -1;
  }
  // Answers the energy question with its confirm button.
  void refill() {
    // A failed assertion here leaves only this helper; the test itself goes on to its own checks.
    ASSERT_TRUE(driver->tapWidget("energy_Button"));
    // Gives the question time to pop in before its button is tapped.
    driver->stepSeconds(0.6);
    ASSERT_TRUE(driver->tapWidget("confirm_Button"));
    driver->stepFrames(1);
  }
};

TEST_F(BannerTest, EnergyBelowTheCapShowsTheCountdown) {
  storeProfile([](UserProfile& p) { p.energy = 119; });
  addTop();
  EXPECT_EQ(driver->widgetText("energy_LabelBMFont"), "119 (05:00)");
  // 119 of 120 is 99.17 percent, and the bar takes the whole number 99.
  EXPECT_EQ(percent("energy_LoadingBar"), 99);
  driver->setStoreInt("energy", 120);
  driver->stepFrames(1);  // the banner follows the store every frame
  EXPECT_EQ(driver->widgetText("energy_LabelBMFont"), "120");
  EXPECT_EQ(percent("energy_LoadingBar"), 100);
}

// Level and maximum level are equal, so the bar is full whatever the 5 experience points would
// make of it.
TEST_F(BannerTest, APlayerAtTheLevelCapSeesAFullExperienceBar) {
  storeProfile([](UserProfile& p) {
    p.userLevel = 60;
    p.userMaxLevel = 60;
    p.userEx = 5;
  });
  addTop();
  EXPECT_EQ(percent("exp_LoadingBar"), 100);
  EXPECT_EQ(driver->widgetText("userLevel_LabelBMFont"), "Lv 60");
}

// The boundary of the price: 10 diamonds are just enough, leaving 0, and the energy goes from 110
// to the cap of 120.
TEST_F(BannerTest, RefillWithExactlyTheDiamonds) {
  storeProfile([](UserProfile& p) {
    p.energy = 110;
    p.cash = 10;
  });
  addTop();
  refill();
  EXPECT_EQ(driver->storeInt("cash"), 0);
  EXPECT_EQ(driver->storeInt("energy"), 120);
  EXPECT_EQ(driver->widgetText("diamond_LabelBMFont"), "0");
  EXPECT_EQ(driver->widgetText("note_Label"), "购买成功");
}

// Each case trips one check alone: full energy with plenty of diamonds, then low energy with 9
// diamonds, one short of the price. The refusal comes after the player has confirmed, so both
// cases go through the whole dialog.
TEST_F(BannerTest, RefillRefusalsPayNothing) {
  struct Case {
    int energy, cash;
    const char* text;
  } cases[] = {{120, 50, "体力已满!"}, {40, 9, "彩钻数量不足!"}};
  for (const Case& c : cases) {
    storeProfile([&](UserProfile& p) {
      p.energy = c.energy;
      p.cash = c.cash;
    });
    TopBannerMenu* top = addTop();
    refill();
    EXPECT_EQ(driver->widgetText("note_Label"), c.text);
    EXPECT_EQ(driver->storeInt("cash"), c.cash);
    EXPECT_EQ(driver->storeInt("energy"), c.energy);
    // The old banner goes before the next round, so that lookups by name find the new banner's
    // widgets.
    top->removeFromParent();
    driver->stepFrames(1);
  }
}

// Every listed button is checked for every screen, so a second focused button fails too. The empty
// name matches no button, which is how the chapter screen expects none; the fuse screen shares the
// hub's button.
TEST_F(BannerTest, TheBottomBannerFocusesTheCurrentScreensButton) {
  struct Case {
    const char* stage;
    const char* focused;  // empty: none
  } cases[] = {{"ChapterMenu", ""},
               {"TeamMenu", "teamRoom_Button"},
               {"StoreMenu", "storeRoom_Button"},
               {"MainMenu", "mainCastle_Button"},
               {"FuseMenu", "mainCastle_Button"}};
  storeProfile();
  for (const Case& c : cases) {
    // Set before the banner is created, so the stage is in place whenever the banner reads it.
    Helper::selectStage() = c.stage;
    auto under = UnderBannerMenu::create();
    screen->addChild(under);
    driver->stepFrames(1);
    for (const char* b : {"mainCastle_Button", "teamRoom_Button", "feedRoom_Button",
                          "bookRoom_Button", "storeRoom_Button", "option_Button"})
      EXPECT_EQ(driver->widgetFocused(b), std::string(b) == c.focused) << c.stage << " " << b;
    EXPECT_FALSE(driver->widgetBright("friends_Button"));
    under->removeFromParent();
    driver->stepFrames(1);
  }
}

TEST_F(BannerTest, TheHubButtonOnTheHubDoesNotReloadIt) {
  storeProfile();
  open<MainMenu>(MainMenu::scene());
  eng::Scene* before = driver->runningScene();
  ASSERT_TRUE(driver->tapWidget("mainCastle_Button"));
  driver->stepSeconds(1);
  // The same scene object still runs a full second later, so the tap started no scene change.
  EXPECT_EQ(driver->runningScene(), before);
  EXPECT_FALSE(driver->widgetTouchEnabled("mainCastle_Button"));
  // The tap was taken and clicked, and no other sound call followed it.
  EXPECT_EQ(audio->calls.back(), "playEffect music/menu/click.mp3");
}

}  // namespace
