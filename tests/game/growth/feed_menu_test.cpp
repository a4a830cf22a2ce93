// The feeding screen: free points, held buttons, confirming, leaving, the paid refund.
#include "game/screens/creatures/feed_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/screens/screens.h"
#include "tests/game/growth/growth_test_env.h"

namespace {

class FeedMenuTest : public growthtest::GrowthEnv {
 protected:
  FeedMenu* openFeed() { return open<FeedMenu>(FeedMenu::scene()); }
  FeedMenu* feed() const {
    return dynamic_cast<FeedMenu*>(driver->runningScene()->getChildren().front().get());
  }
};

TEST_F(FeedMenuTest, FreePointsBySpeciesAndWhatIsSpent) {
  struct Case {
    growthtest::Entry entry;
    const char* free;
  };
  const Case cases[] = {
      {{0, 12, 0, 2, 2, 1}, "7"},     {{0, 12, 0, 4, 4, 4}, "0"},     {{74, 10}, "40"},
      {{74, 10, 0, 20, 10, 10}, "0"}, {{74, 11, 0, 20, 10, 10}, "4"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "species " << k.entry.species << " level " << k.entry.level);
    storeRoster({k.entry});
    choose("creature1");
    openFeed();
    EXPECT_EQ(driver->widgetText("upgradePoint_LabelBMFont"), k.free);
    EXPECT_TRUE(driver->widgetShown("monsterInfo_Panel"));
  }
}

TEST_F(FeedMenuTest, WithoutACreatureThePanelStaysHiddenAndTheFeedButtonIsMarked) {
  storeRoster({{0, 5}});
  Helper::selectCreature() = nullptr;
  openFeed();
  EXPECT_FALSE(driver->widgetShown("monsterInfo_Panel"));
  EXPECT_FALSE(driver->widgetVisible("feedClick_Button"));
  EXPECT_TRUE(driver->widgetTouchEnabled("feedClick_Button"));
  EXPECT_EQ(countNamed("round"), 1);
}

TEST_F(FeedMenuTest, TheBannersFeedingButtonOpensTheScreenWithNoCreature) {
  storeRoster({{0, 5}});
  choose("creature1");
  Helper::selectStage() = "MainMenu";
  open<eng::Node>(screens::sceneNamed("MainMenu"));
  ASSERT_TRUE(driver->tapWidget("feedRoom_Button"));
  driver->stepSeconds(1);
  ASSERT_EQ(driver->runningSceneName(), FeedMenu::kName);
  EXPECT_FALSE(driver->widgetShown("monsterInfo_Panel"));
  EXPECT_TRUE(feed()->shownCreatureId().empty());
}

TEST_F(FeedMenuTest, AHeldButtonAssignsOneAtOnceThenOneEveryFifthOfASecond) {
  storeRoster({{0, 20}});
  choose("creature1");
  openFeed();
  ASSERT_TRUE(driver->pressWidget("healthUp_Button"));
  EXPECT_EQ(feed()->pending().hp, 1);
  driver->stepSeconds(0.5);  // two more, at 0.2 and 0.4 s
  EXPECT_EQ(feed()->pending().hp, 3);
  ASSERT_TRUE(driver->releaseOnWidget("healthUp_Button"));
  driver->stepSeconds(1);
  EXPECT_EQ(feed()->pending().hp, 3);
  EXPECT_EQ(driver->widgetText("hp_Label"), "3");
  EXPECT_EQ(driver->widgetText("upgradePoint_LabelBMFont"), "17");
  // Sliding off the button and releasing stops it too.
  ASSERT_TRUE(driver->pressWidget("attackUp_Button"));
  driver->stepSeconds(0.25);
  EXPECT_EQ(feed()->pending().damage, 2);
  driver->move({5, 760});
  driver->release({5, 760});
  driver->stepSeconds(1);
  EXPECT_EQ(feed()->pending().damage, 2);
  // Down gives back what is pending, and no more.
  ASSERT_TRUE(driver->pressWidget("attackDown_Button"));
  driver->stepSeconds(1);
  driver->releaseOnWidget("attackDown_Button");
  EXPECT_EQ(feed()->pending().damage, 0);
  EXPECT_EQ(feed()->pending().free, 17);
}

TEST_F(FeedMenuTest, UpButtonsDoNothingWithoutFreePoints) {
  storeRoster({{0, 3, 0, 3, 0, 0}});
  choose("creature1");
  openFeed();
  audio->calls.clear();
  ASSERT_TRUE(driver->tapWidget("speedUp_Button"));
  EXPECT_EQ(feed()->pending().speed, 0);
  EXPECT_EQ(driver->widgetText("upgradePoint_LabelBMFont"), "0");
  EXPECT_EQ(std::count(audio->calls.begin(), audio->calls.end(),
                       std::string("playEffect ") + FeedMenu::kPointSound),
            0);
}

TEST_F(FeedMenuTest, LeavingWithoutConfirmingDiscardsConfirmingKeeps) {
  storeRoster({{0, 10}});
  choose("creature1");
  openFeed();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver->tapWidget("healthUp_Button"));
  EXPECT_EQ(driver->widgetText("health_LabelBMFont").empty(), false);
  openFeed();  // left and came back
  EXPECT_EQ(driver->widgetText("upgradePoint_LabelBMFont"), "10");
  EXPECT_EQ(stored("creature1")->addHp, 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver->tapWidget("healthUp_Button"));
  ASSERT_TRUE(driver->tapWidget("speedUp_Button"));
  ASSERT_TRUE(driver->tapWidget("feed_Panel/monsterInfo_Panel/confirm_Button"));
  driver->stepFrames(2);
  EXPECT_EQ(stored("creature1")->addHp, 3);
  EXPECT_EQ(stored("creature1")->addSpeed, 1);
  EXPECT_EQ(dialogText(), FeedMenu::kDistributed);
  openFeed();
  EXPECT_EQ(driver->widgetText("upgradePoint_LabelBMFont"), "6");
  EXPECT_EQ(driver->widgetText("hp_Label"), "3");
}

TEST_F(FeedMenuTest, TheRefundCostsTenDiamondsAndNineAreNotEnough) {
  for (int cash : {9, 10}) {
    SCOPED_TRACE(cash);
    storeRoster({{0, 10, 0, 4, 3, 2}}, [&](UserProfile& p) { p.cash = cash; });
    choose("creature1");
    openFeed();
    ASSERT_TRUE(driver->tapWidget("reset_Button"));
    driver->stepSeconds(0.6);
    EXPECT_EQ(dialogText(), FeedMenu::kResetQuestion);
    ASSERT_TRUE(tapDialogConfirm());
    driver->stepSeconds(1.2);
    if (cash == 9) {
      EXPECT_EQ(dialogText(), FeedMenu::kNoCash);
      EXPECT_EQ(profile()->cash, 9);
      EXPECT_EQ(stored("creature1")->addDamage, 4);
    } else {
      EXPECT_EQ(driver->runningSceneName(), FeedMenu::kName);
      EXPECT_EQ(dialogText(), FeedMenu::kResetDone);
      EXPECT_EQ(profile()->cash, 0);
      eng::RefPtr<OwnedCreature> c = stored("creature1");
      EXPECT_EQ(c->addDamage + c->addHp + c->addSpeed, 0);
      EXPECT_EQ(driver->widgetText("upgradePoint_LabelBMFont"), "10");
    }
  }
}

TEST_F(FeedMenuTest, NothingSpentNeedsNoRefund) {
  storeRoster({{0, 10}}, [](UserProfile& p) { p.cash = 100; });
  choose("creature1");
  openFeed();
  ASSERT_TRUE(driver->tapWidget("reset_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), FeedMenu::kNothingToReset);
  EXPECT_EQ(profile()->cash, 100);
}

TEST_F(FeedMenuTest, TutorialStepsFromTheStatsToTheEvolutionButton) {
  storeRoster({{0, 5}}, [](UserProfile& p) { p.isTutorial = false; });
  choose("creature1");
  TutorialHelper::tutorialIndex() = 17;
  FeedMenu* menu = openFeed();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 18);
  EXPECT_TRUE(driver->widgetShown("feedRoot_Panel/tutorial_ImageView1"));
  ASSERT_NE(menu->getChildByTag(TutorialHelper::kHotSpotTag), nullptr);
  // Only the hot spot takes a touch: the hp button is under the blocker.
  driver->tap({665, 515});
  driver->stepFrames(1);
  EXPECT_EQ(menu->pending().hp, 0);
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 18);

  driver->tap({511, 427});
  driver->stepFrames(1);
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 19);
  EXPECT_FALSE(driver->widgetShown("feedRoot_Panel/tutorial_ImageView1"));
  EXPECT_TRUE(driver->widgetShown("feedRoot_Panel/tutorial_ImageView2"));
  driver->tap({445, 430});
  driver->stepFrames(1);
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 20);
  EXPECT_FALSE(driver->widgetShown("feedRoot_Panel/tutorial_ImageView2"));
  driver->tap({665, 515});
  driver->stepFrames(1);
  EXPECT_EQ(menu->pending().hp, 1);  // one point, no repeat
  driver->stepSeconds(1);
  EXPECT_EQ(menu->pending().hp, 1);
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 21);
  driver->tap({906, 336});
  driver->stepFrames(1);
  EXPECT_EQ(stored("creature1")->addHp, 1);
  EXPECT_EQ(dialogText(), "");  // no message during the tutorial
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 23);
  EXPECT_TRUE(driver->widgetShown("feedRoot_Panel/tutorial_ImageView3"));
  driver->tap({195, 201});
  driver->stepFrames(1);
  EXPECT_TRUE(profile()->isTutorial);
}

TEST_F(FeedMenuTest, TutorialStepFourteenLeadsToTheList) {
  storeRoster({{0, 5}}, [](UserProfile& p) { p.isTutorial = false; });
  Helper::selectCreature() = nullptr;
  TutorialHelper::tutorialIndex() = 14;
  FeedMenu* menu = openFeed();
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 15);
  ASSERT_NE(menu->getChildByTag(TutorialHelper::kHandTag), nullptr);
  EXPECT_FLOAT_EQ(menu->getChildByTag(TutorialHelper::kHandTag)->getScale(), 3.0f);
  EXPECT_FLOAT_EQ(menu->getChildByTag(TutorialHelper::kHandTag)->getPosition().y, 446 - 25);
  driver->tap({193, 446});
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "SelectBox");
}

// The card's price: the stone kind's picture and count, red where the player holds too few
// stones or too little gold; no gold shown for a species without material.
TEST_F(FeedMenuTest, TheCardsPriceTurnsRedWhereStonesOrGoldAreShort) {
  const eng::Color3B red{237, 18, 18};
  struct Case {
    int species, stones, gold;
    const char* count;
    bool stonesRed, goldShown, goldRed;
  };
  // Species 2 asks five third-grade stones and 40000 gold; species 76 asks nothing.
  const Case cases[] = {
      {2, 5, 40000, "5", false, true, false},
      {2, 4, 39999, "5", true, true, true},
      {2, 9, 39999, "5", false, true, true},
      {76, 0, 0, "", false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.species << " " << k.stones << " " << k.gold);
    storeRoster({{k.species, 10}}, [&](UserProfile& p) {
      p.stuffPurple = k.stones;
      p.gold = k.gold;
    });
    choose("creature1");
    openFeed();
    const std::string card = "EvolutionCard_UILayer/";
    EXPECT_EQ(driver->widgetText(card + "stuffNum_Label"), k.count);
    EXPECT_EQ(driver->widgetShown(card + "stuffC_ImageView"), k.species == 2);
    EXPECT_FALSE(driver->widgetShown(card + "stuffB_ImageView"));
    if (k.species == 2) {
      EXPECT_EQ(driver->findWidget(card + "stuffNum_Label")->getColor() == red, k.stonesRed);
    }
    EXPECT_EQ(driver->widgetShown(card + "goldNum_Label"), k.goldShown);
    EXPECT_EQ(driver->widgetShown(card + "gold_ImageView"), k.goldShown);
    if (k.goldShown) {
      EXPECT_EQ(driver->findWidget(card + "goldNum_Label")->getColor() == red, k.goldRed);
    }
  }
}

}  // namespace
