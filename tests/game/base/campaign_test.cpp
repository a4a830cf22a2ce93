// The chapter strip and the stage screen: what opens, what a tap selects, the end of the
// campaign, and the fight's payment.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "game/screens/campaign/chapter_menu.h"
#include "game/screens/campaign/new_level.h"
#include "game/services/timer_helper.h"
#include "tests/game/base/base_test_env.h"

namespace {

class CampaignTest : public basetest::BaseEnv {};

TEST_F(CampaignTest, ChaptersOpenByTheFrontierAndATapSelectsTheirStage) {
  struct Case {
    int gameLevel, chapter, stage;
  } cases[] = {{40, 3, 33}, {40, 4, 40}, {11, 1, 11}, {12, 2, 12}};
  for (const Case& c : cases) {
    storeProfile([&](UserProfile& p) { p.gameLevel = c.gameLevel; });
    open<ChapterMenu>(ChapterMenu::scene());
    const std::string open = "chapter" + std::to_string(c.chapter) + "_Button";
    EXPECT_TRUE(driver->widgetBright(open)) << c.gameLevel;
    if (c.gameLevel == 11) {
      EXPECT_FALSE(driver->widgetBright("chapter2_Button"));
    }
    if (c.gameLevel == 40) {
      EXPECT_FALSE(driver->widgetBright("chapter5_Button"));
    }
    auto* chapter = driver->findWidgetAs<eng::Button>(open);
    ASSERT_NE(chapter, nullptr);
    // The release goes to the button itself: the strip may have scrolled it out of view.
    auto* menu = dynamic_cast<ChapterMenu*>(driver->runningScene()->getChildren().front().get());
    menu->level_ButtonCallback(chapter, static_cast<int>(eng::TouchEventType::Ended));
    EXPECT_EQ(Helper::currentLevel(), c.stage) << c.gameLevel << " chapter " << c.chapter;
    driver->stepSeconds(1);
    EXPECT_EQ(driver->runningSceneName(), "NewLevel");
  }
}

TEST_F(CampaignTest, ANewPlayerHasOnlyStageOneOpen) {
  storeProfile();
  NewLevel* stage = open<NewLevel>(NewLevel::scene());
  EXPECT_EQ(Helper::currentLevel(), 1);
  EXPECT_EQ(stage->shownChapter(), 1);
  EXPECT_TRUE(driver->widgetFocused("level_Button_1"));
  EXPECT_TRUE(driver->widgetBright("level_Button_1"));
  for (const char* locked : {"level_Button_2", "level_Button_9", "boss_Button", "hero_Button"})
    EXPECT_FALSE(driver->widgetBright(locked)) << locked;
  EXPECT_FALSE(driver->widgetEnabled("sweep_Button"));
}

TEST_F(CampaignTest, AfterTheLastWinTheScreenStaysOnTheLastStage) {
  storeProfile([](UserProfile& p) { p.gameLevel = 133; });
  Helper::currentLevel() = 133;  // the results screen moved it past the end
  NewLevel* stage = open<NewLevel>(NewLevel::scene());
  EXPECT_EQ(Helper::currentLevel(), 132);
  EXPECT_EQ(stage->shownChapter(), 12);
  EXPECT_TRUE(driver->widgetShown("levelStage_ImageView_12"));
  EXPECT_TRUE(driver->widgetFocused("hero_Button"));
  EXPECT_TRUE(driver->widgetBright("level_Button_1"));
}

TEST_F(CampaignTest, AStageTapShowsItsDetail) {
  storeProfile([](UserProfile& p) {
    p.gameLevel = 12;
    p.levelTimes = "__level10__level10_";
  });
  Helper::currentLevel() = 5;
  open<NewLevel>(NewLevel::scene());
  EXPECT_EQ(driver->widgetText("challenge_Label"), "无限次");
  ASSERT_TRUE(driver->tapWidget("boss_Button"));
  EXPECT_EQ(Helper::currentLevel(), 10);
  EXPECT_TRUE(driver->widgetFocused("boss_Button"));
  EXPECT_FALSE(driver->widgetFocused("level_Button_5"));
  EXPECT_EQ(driver->widgetText("challenge_Label"), "3");  // 5 a day, 2 won today
  const LevelBaseData* ten = Helper::levelData(10);
  ASSERT_NE(ten, nullptr);
  EXPECT_EQ(driver->widgetText("energy_Label"), std::to_string(ten->energyCost));
}

TEST_F(CampaignTest, TheFightPaysItsEnergyOnceAndStartsTheBattle) {
  const LevelBaseData* one = Helper::levelData(1);
  ASSERT_NE(one, nullptr);
  const int cost = one->energyCost;  // exactly the cost is enough
  storeProfile([cost](UserProfile& p) { p.energy = cost; });
  open<NewLevel>(NewLevel::scene());
  ASSERT_TRUE(driver->tapWidget("fight_Button"));
  // The button is locked after the first tap, so a second one cannot reach it.
  EXPECT_FALSE(driver->tapWidget("fight_Button"));
  EXPECT_EQ(driver->storeInt("energy"), 0);
  driver->stepSeconds(1.6);
  EXPECT_EQ(driver->runningSceneName(), "FightMenu");
  EXPECT_EQ(Helper::currentLevel(), 1);
}

TEST_F(CampaignTest, CloseLeadsBackToTheChapters) {
  storeProfile();
  open<NewLevel>(NewLevel::scene());
  ASSERT_TRUE(driver->tapWidget("close_Button"));
  driver->stepSeconds(0.5);
  EXPECT_EQ(driver->runningSceneName(), "NewLevel");  // behind the loading overlay for 1 s
  driver->stepSeconds(1.2);
  EXPECT_EQ(driver->runningSceneName(), "ChapterMenu");
}

}  // namespace

namespace {

// Paying from full energy starts the recovery countdown afresh; from below full it runs on.
TEST_F(CampaignTest, OnlyAFightFromFullEnergyRestartsTheEnergyCountdown) {
  struct Case {
    int energy;
    double countdownAfter;
  } cases[] = {{120, 300}, {119, 12}};
  for (const Case& c : cases) {
    storeProfile([&](UserProfile& p) { p.energy = c.energy; });
    TimerHelper::energyRecoverTime() = 12;
    open<NewLevel>(NewLevel::scene());
    ASSERT_TRUE(driver->tapWidget("fight_Button")) << c.energy;
    EXPECT_EQ(TimerHelper::energyRecoverTime(), c.countdownAfter) << c.energy;
    driver->stepSeconds(1.6);
  }
}

}  // namespace
