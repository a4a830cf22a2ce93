// Victory rewards: the rules as tables, then the whole menu on the engine with the saved profile.

#include "game/screens/battle/win_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/ui/image_view.h"
#include "engine/ui/loading_bar.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/results/results_fixture.h"

namespace {

using resultstest::ResultsEnv;

// Calls WinMenu::payRewards directly on profiles built in memory, so each rule is checked without
// a menu or a save. The stage played is read from Helper::currentLevel(), shared state that a win
// can raise, so a test sets it before the call whenever the stage matters.
class WinRewards : public ResultsEnv {};

// The castle level picks a row of the fixture's castle values. Level 2 gives 0.25, so 100 becomes
// 125, and a quarter of that is 31.25, paid as 31.
TEST_F(WinRewards, ExperienceCarriesTheCastleBonusAndAQuarterGoesToEachTeamMember) {
  struct Case {
    int castle;
    int expGain;
    int memberGain;
  };
  // 100 + 100 x value, truncated; a quarter of that, truncated.
  for (Case c : {Case{0, 100, 25}, Case{1, 110, 27}, Case{2, 125, 31}, Case{3, 150, 37}}) {
    SCOPED_TRACE(c.castle);
    Helper::currentLevel() = 2;
    // Each pair is species and slot. Slot 0 means outside the team, so the middle creature must
    // come away with nothing.
    auto p = profileWith({{0, 1}, {3, 0}, {4, 3}});
    p->buildingCastle = c.castle;
    // A frontier far above stage 2 keeps this win from moving the stage, which leaves the
    // experience and gold as the things under test.
    p->gameLevel = 9;
    const int goldBefore = p->gold, userExBefore = p->userEx;

    WinMenu::Rewards r = WinMenu::payRewards(p.get(), "");
    ASSERT_TRUE(r.paid);
    EXPECT_EQ(r.expGain, c.expGain);
    // Stage n pays 500 + n gold in the fixture, and the castle bonus does not touch it.
    EXPECT_EQ(r.gold, 502);
    EXPECT_EQ(p->gold, goldBefore + 502);
    EXPECT_EQ(p->userEx, userExBefore + c.expGain);
    // The size is asserted, not just expected, because the next lines index into the vector.
    ASSERT_EQ(r.team.size(), 2u) << "only creatures in a team slot";
    EXPECT_EQ(r.team[0].slot, 1);
    EXPECT_EQ(r.team[1].slot, 3);
    // The roster keeps all three creatures while r.team skips the one in slot 0, so r.team[1]
    // belongs to creatureList->at(2).
    EXPECT_EQ(p->creatureList->at(0)->ex, c.memberGain);
    EXPECT_EQ(p->creatureList->at(1)->ex, 0);
    EXPECT_EQ(p->creatureList->at(2)->ex, c.memberGain);
    // The picture name is the English name in lower case without its plus sign: "Fire+Dragon"
    // becomes "firedragon".
    EXPECT_EQ(r.team[0].head, "head_firedragon.png");
  }
}

// A win on the stage equal to gameLevel moves both the frontier and the current stage up by one.
// Replaying stage 5 with the frontier at 9 moves neither.
TEST_F(WinRewards, OnlyTheFrontierStageRaisesGameLevel) {
  struct Case {
    int gameLevel, played, gameLevelAfter, currentAfter;
  };
  for (Case c : {Case{5, 5, 6, 6}, Case{9, 5, 9, 5}, Case{1, 1, 2, 2}}) {
    SCOPED_TRACE(c.gameLevel);
    // This has to be set in every round, since the first case leaves the shared value at 6.
    Helper::currentLevel() = c.played;
    auto p = profileWith({{0, 1}});
    p->gameLevel = c.gameLevel;
    WinMenu::payRewards(p.get(), "");
    EXPECT_EQ(p->gameLevel, c.gameLevelAfter);
    EXPECT_EQ(Helper::currentLevel(), c.currentAfter);
  }
}

// A negative number of times means no limit and leaves the log alone. Zero still counts as a
// limit, so the win is logged: "_" plus "_level4_" gives "__level4_".
TEST_F(WinRewards, TheDailyCounterIsKeptOnlyForStagesWithALimit) {
  for (int times : {-1, 0, 3}) {
    SCOPED_TRACE(times);
    Helper::currentLevel() = 4;
    stage(4)->times = times;
    auto p = profileWith({});
    p->levelTimes = "_";
    WinMenu::payRewards(p.get(), "");
    EXPECT_EQ(p->levelTimes, times < 0 ? "_" : "__level4_");
  }
}

// With a stone, the first list fills its four places with the stone and species 3, 3 and 0.
// Without one, species 1 moves up into the fourth place. Drops past the fourth place are not added
// to the roster either, and "empty" takes no place.
TEST_F(WinRewards, AtMostFourRewardPicturesWithTheStoneCountingAsOne) {
  struct Case {
    float dropPercent;
    const char* drops;
    int creaturesAdded;
    std::vector<std::string> pictures;
  };
  const std::vector<Case> cases = {
      {1,
       "3_empty_3_0_1_2_",
       3,
       {"stuff_1.png", "stuff_walker.png", "stuff_walker.png", "stuff_firedragon.png"}},
      {-1,
       "3_empty_3_0_1_2_",
       4,
       {"stuff_walker.png", "stuff_walker.png", "stuff_firedragon.png", "stuff_tiny.png"}},
      {-1, "empty_empty_", 0, {}},
      {1, "", 0, {"stuff_1.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drops);
    Helper::currentLevel() = 1;
    stage(1)->dropPercent = c.dropPercent;
    auto p = profileWith({});
    const int idBefore = p->creatureId;
    WinMenu::Rewards r = WinMenu::payRewards(p.get(), c.drops);
    EXPECT_EQ(r.pictures, c.pictures);
    EXPECT_EQ(static_cast<int>(p->creatureList->size()), c.creaturesAdded);
    EXPECT_EQ(p->creatureId, idBefore + 2 * c.creaturesAdded) << "each capture raises the id twice";
    // A new creature is named after the counter's value once both raises are done. Starting from
    // 10, the ids would be creature12 and creature14.
    for (int i = 0; i < c.creaturesAdded; ++i)
      EXPECT_EQ(p->creatureList->at(i)->id, "creature" + std::to_string(idBefore + 2 * (i + 1)));
  }
}

// A percentage of 1 makes the drop certain and -1 rules it out, so the result does not hang on the
// random seed. The fifth case wins its roll with an item that is none of the four stones, and no
// counter moves.
TEST_F(WinRewards, TheStoneFollowsTheStagesKindAndRoll) {
  struct Case {
    const char* stuff;
    float dropPercent;
    int green, blue, purple, red;
  };
  for (Case c : {Case{"一阶进化石", 1, 1, 5, 0, 0}, Case{"二阶进化石", 1, 0, 6, 0, 0},
                 Case{"三阶进化石", 1, 0, 5, 1, 0}, Case{"四阶进化石", 1, 0, 5, 0, 1},
                 Case{"金币", 1, 0, 5, 0, 0}, Case{"四阶进化石", -1, 0, 5, 0, 0}}) {
    SCOPED_TRACE(c.stuff);
    Helper::currentLevel() = 3;
    stage(3)->dropStuff = c.stuff;
    stage(3)->dropPercent = c.dropPercent;
    auto p = profileWith({});
    WinMenu::payRewards(p.get(), "");
    EXPECT_EQ(p->stuffGreen, c.green);
    EXPECT_EQ(p->stuffBlue, c.blue);  // 5 to start with
    EXPECT_EQ(p->stuffPurple, c.purple);
    EXPECT_EQ(p->stuffRed, c.red);
  }
}

// Up to 100 the gain is a full 20, so 99 becomes 119. From 101 on the result is exactly 120, which
// also means that a stock of 219 is cut down to 120.
TEST_F(WinRewards, ALevelUpAddsTwentyEnergyUpToAHundredAndSetsTheCapAbove) {
  struct Case {
    int energy, after;
  };
  for (Case c : {Case{0, 20}, Case{99, 119}, Case{100, 120}, Case{101, 120}, Case{119, 120},
                 Case{120, 120}, Case{219, 120}}) {
    SCOPED_TRACE(c.energy);
    EXPECT_EQ(WinMenu::energyAfterLevelUp(c.energy), c.after);

    // The same table is run again through a real win, which proves that payRewards applies the
    // rule and not merely that the helper computes it.
    Helper::currentLevel() = 1;
    auto p = profileWith({});
    p->userEx = 0;  // +100 passes the 70 of level 2
    p->userLevel = 1;
    p->energy = c.energy;
    WinMenu::Rewards r = WinMenu::payRewards(p.get(), "");
    EXPECT_TRUE(r.userLevelUp);
    EXPECT_EQ(p->userLevel, 2);
    EXPECT_EQ(p->energy, c.after);
  }
  // No stage is chosen here because every fixture stage gives the same 100 experience. This win
  // raises no level, so the energy has to stay at 40.
  auto p = profileWith({});
  p->userEx = 150;  // 250 after the win: level 4 (242) either way, 8 of the next 124
  p->userLevel = 4;
  p->energy = 40;
  WinMenu::Rewards r = WinMenu::payRewards(p.get(), "");
  EXPECT_FALSE(r.userLevelUp);
  EXPECT_EQ(p->energy, 40);
  EXPECT_EQ(r.userLevel, 4);
  EXPECT_FLOAT_EQ(r.expPercent, 8.0f / 124 * 100);
}

// Stage 1 adds 501 gold to a counter one short of the largest int, where a plain addition would
// overflow. The gold must stop at the largest value.
TEST_F(WinRewards, HugeStoredCountersSaturateInsteadOfOverflowing) {
  Helper::currentLevel() = 1;
  auto p = profileWith({});
  const int top = std::numeric_limits<int>::max();
  p->gold = top - 1;
  p->userEx = top - 1;
  for (const auto& c : *p->creatureList) c->ex = top - 1;
  WinMenu::payRewards(p.get(), "");
  EXPECT_EQ(p->gold, top);
  // A sum that wrapped around would be negative, so the sign is enough to rule that out.
  EXPECT_GT(p->userEx, 0);
  for (const auto& c : *p->creatureList) {
    if (c->location > 0) {
      EXPECT_EQ(c->ex, top);
    }
  }
}

// The maximum level holds back the level but not the experience: each creature goes from 60 to 85.
// The evolution mark needs both the maximum level and a stone to evolve with.
TEST_F(WinRewards, ACreatureAtItsMaximumLevelStillGainsAndShowsTheEvolutionMark) {
  Helper::currentLevel() = 1;
  // All three stand in a team slot, so here the indexes of r.team and of the roster agree.
  auto p = profileWith({{1, 1}, {2, 2}, {3, 3}});
  for (auto& c : *p->creatureList) {
    c->level = 2;
    c->ex = 60;
  }
  WinMenu::Rewards r = WinMenu::payRewards(p.get(), "");
  ASSERT_EQ(r.team.size(), 3u);
  // Species 1 caps at 2 and evolves; species 2 caps at 2 with nothing to evolve with.
  EXPECT_EQ(p->creatureList->at(0)->ex, 85);
  EXPECT_EQ(p->creatureList->at(0)->level, 2);
  EXPECT_TRUE(r.team[0].atMaxLevel);
  EXPECT_TRUE(r.team[0].canEvolve);
  EXPECT_FALSE(r.team[0].levelRose);
  EXPECT_TRUE(r.team[1].atMaxLevel);
  EXPECT_FALSE(r.team[1].canEvolve);
  // Species 3 (maximum 20): 85 is past 53 but not 115, so it stays at 2.
  EXPECT_FALSE(r.team[2].atMaxLevel);
  EXPECT_EQ(p->creatureList->at(2)->level, 2);
  EXPECT_FALSE(r.team[2].levelRose);

  auto q = profileWith({{3, 4}});  // level 1 at 50; 75 is past 53: level 2
  q->creatureList->at(0)->ex = 50;
  // The result is replaced, so r.team[0] below is the creature of q, the one case here whose level
  // does rise.
  r = WinMenu::payRewards(q.get(), "");
  EXPECT_EQ(q->creatureList->at(0)->level, 2);
  EXPECT_TRUE(r.team[0].levelRose);
}

// In "abc_99_-1_4_" the first entry is no number, 99 lies past the five species and -1 lies below
// them. Only 4 is left, which is why one picture and one creature come out.
TEST_F(WinRewards, UnreadableDropsAreSkippedAndAStageWithoutRecordPaysNothing) {
  // The log has to be captured before the call, or the complaints about the entries would be
  // missed.
  gametest::LogLines log;
  Helper::currentLevel() = 1;
  auto p = profileWith({});
  WinMenu::Rewards r = WinMenu::payRewards(p.get(), "abc_99_-1_4_");
  EXPECT_EQ(r.pictures, (std::vector<std::string>{"stuff_giant.png"}));
  EXPECT_EQ(p->creatureList->size(), 1u);
  EXPECT_TRUE(log.contains("\"abc\""));
  EXPECT_TRUE(log.contains("\"99\""));

  // The fixture has records for stages 1 to 5 only. Without a record the payment stops before
  // anything changes, so even the valid drop "3_" adds no creature.
  Helper::currentLevel() = 77;
  auto q = profileWith({{0, 1}});
  const int gold = q->gold;
  r = WinMenu::payRewards(q.get(), "3_");
  EXPECT_FALSE(r.paid);
  EXPECT_EQ(q->gold, gold);
  EXPECT_EQ(q->creatureList->size(), 1u);
  EXPECT_EQ(Helper::currentLevel(), 77);
}

// --- The menu on the engine -------------------------------------------------------------------

class WinMenuFlow : public ResultsEnv {
 protected:
  // The saved profile is chosen so that one win triggers every kind of reward: stage 3 is the
  // frontier, level3 is not yet in firstLevels, the castle pays a quarter extra, and 125
  // experience passes the 70 needed for level 2.
  void SetUp() override {
    ResultsEnv::SetUp();
    ViewPopupHelper::initMenuAnimation("FightMenu");
    eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
    p->creatureList = eng::make<CreatureRoster>();
    auto lead = eng::make<OwnedCreature>();
    lead->id = "creature1";
    lead->category = 0;
    // The slot number becomes the suffix of the widgets, so the test reads monsterExp_Label2 and
    // head_Image2.
    lead->location = 2;
    p->creatureList->push_back(lead);
    p->gameLevel = 3;
    p->userEx = 0;
    p->userLevel = 1;
    p->energy = 100;
    p->buildingCastle = 2;
    p->firstLevels = "level1level2";
    UserProfileManager::saveProfile(p.get());
    Helper::currentLevel() = 3;
    stage(3)->dropPercent = 1;
    battle = eng::Layer::create();
    battle->setName("FightMenu");
    screen->addChild(battle);
  }
  eng::RefPtr<eng::Layer> battle;
};

TEST_F(WinMenuFlow, PaysSavesRevealsAndLeavesForTheStageScreen) {
  auto menu = WinMenu::create();
  battle->addChild(menu, 1000);
  auto friends = eng::make<eng::RefArray<eng::Node>>();
  // The drop list holds one real capture, species 4. Its picture comes second because the certain
  // stone takes the first place.
  menu->initAnimation(friends.get(), nullptr, "4_empty_");
  EXPECT_EQ(menu->getFriends(), friends.get());
  EXPECT_EQ(audio->calls.back(), "playEffect music/menu/win.mp3");

  driver->stepFrames(60);
  EXPECT_FALSE(menu->isLayerBuilt()) << "waits for the win animation";
  ASSERT_TRUE(driver->stepUntil([&] { return menu->isLayerBuilt(); }, 60));

  // The profile is loaded afresh, so the following values are what the menu has saved, not just
  // what it displays.
  eng::RefPtr<UserProfile> saved = UserProfileManager::loadProfile();
  EXPECT_EQ(saved->firstLevels, "level1level2level3");
  EXPECT_EQ(saved->gold, 80000 + 503);
  EXPECT_EQ(saved->userEx, 125);
  EXPECT_EQ(saved->userLevel, 2);
  EXPECT_EQ(saved->energy, 120);
  EXPECT_EQ(saved->gameLevel, 4);
  EXPECT_EQ(Helper::currentLevel(), 4);
  EXPECT_EQ(saved->stuffGreen, 1);
  EXPECT_EQ(saved->levelTimes, "__level3_");
  ASSERT_EQ(saved->creatureList->size(), 2u);
  EXPECT_EQ(saved->creatureList->at(0)->ex, 31);
  EXPECT_EQ(saved->creatureList->at(1)->category, 4);

  EXPECT_EQ(driver->widgetText("gold_Label"), "+503");
  EXPECT_EQ(driver->widgetText("exp_Label"), "+125");
  EXPECT_EQ(driver->widgetText("level_Label"), "等级2");
  EXPECT_EQ(driver->widgetText("monsterExp_Label2"), "EXP+31");
  // Level 2 starts at 70 and the next level lies 76 further on. 125 - 70 leaves 55 of those 76.
  EXPECT_FLOAT_EQ(driver->widgetPercent("exp_LoadingBar"), 55.0f / 76 * 100);
  auto* head = driver->findWidgetAs<eng::ImageView>("head_Image2");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->getTexture(), "head_firedragon.png");
  EXPECT_EQ(driver->findWidgetAs<eng::ImageView>("stuff_ImageView1")->getTexture(), "stuff_1.png");
  EXPECT_EQ(driver->findWidgetAs<eng::ImageView>("stuff_ImageView2")->getTexture(),
            "stuff_giant.png");
  ASSERT_NE(menu->getLevelUpMark(), nullptr);
  EXPECT_TRUE(menu->getLevelUpMark()->isVisible());
  // rfind with position 0 tests for a prefix, and any result but 0 means that the name does not
  // start with it. The mark therefore belongs to the player's level and not to a creature's
  // portrait.
  EXPECT_NE(menu->getLevelUpMark()->getParent()->getName().rfind("head_Image", 0), 0u);

  // The reveal: in three waves, the button takes touches at once.
  EXPECT_EQ(driver->findWidget("gold_Label")->getOpacity(), 0);
  // The button can already be tapped while it is still invisible, so a player need not sit through
  // the reveal.
  EXPECT_TRUE(driver->widgetTouchEnabled("confirm_Button"));
  driver->stepSeconds(0.5);
  EXPECT_EQ(driver->findWidget("gold_Label")->getOpacity(), 255);
  EXPECT_EQ(driver->findWidget("head_Image2")->getOpacity(), 0);
  driver->stepSeconds(1.0);
  EXPECT_EQ(driver->findWidget("head_Image2")->getOpacity(), 255);
  EXPECT_EQ(driver->findWidget("confirm_Button")->getOpacity(), 0);
  driver->stepSeconds(1.0);
  EXPECT_EQ(driver->findWidget("confirm_Button")->getOpacity(), 255);

  ASSERT_TRUE(driver->tapWidget("confirm_Button"));
  EXPECT_EQ(battle->getParent(), nullptr) << "the battle layer goes at once";
  // The click, then the stage screen (built at once, shown after the fade) starts its music.
  const std::vector<std::string> tail(audio->calls.end() - 3, audio->calls.end());
  // Only the last three calls are compared, because the win effect and other sounds come earlier
  // in the list.
  EXPECT_EQ(tail, (std::vector<std::string>{"playEffect music/menu/click.mp3", "stopMusic",
                                            "playMusic music/menu/levelBgm.mp3 loop"}));
  driver->stepSeconds(0.5);
  driver->stepFrames(1);
  EXPECT_EQ(driver->runningSceneName(), "NewLevel");
}

TEST_F(WinMenuFlow, ABrokenLayoutStillPaysAndOffersAWayOut) {
  // The files are hidden before the menu is created, so its layout cannot be loaded. The reward
  // must still be saved, and the fallback panel takes over the task of the confirm button.
  hideResources();
  gametest::LogLines log;
  auto menu = WinMenu::create();
  battle->addChild(menu, 1000);
  menu->initAnimation(nullptr, nullptr, "");
  ASSERT_TRUE(driver->stepUntil([&] { return menu->isLayerBuilt(); }, 200));
  EXPECT_TRUE(log.contains("Export/UI/VictoryMenu.ExportJson"));
  EXPECT_EQ(UserProfileManager::loadProfile()->gold, 80000 + 503);
  ASSERT_TRUE(driver->tapWidget(uifallback::kPanelName));
  driver->stepSeconds(0.6);
  EXPECT_EQ(driver->runningSceneName(), "NewLevel");
}

TEST_F(WinMenuFlow, ALayoutWithoutItsConfirmButtonStillOffersAWayOut) {
  hideResources();
  std::filesystem::create_directories(dir() + "/Export/UI");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the menu reads it. The layout is valid but holds nothing except its root panel, so
  // loading succeeds and just the button is missing.
  std::ofstream(dir() + "/Export/UI/VictoryMenu.ExportJson")
      << R"({"version": 1, "root": {"name": "victory_Panel", "kind": "Panel", "width": 1024,
           "height": 768}})";
  auto menu = WinMenu::create();
  battle->addChild(menu, 1000);
  menu->initAnimation(nullptr, nullptr, "");
  ASSERT_TRUE(driver->stepUntil([&] { return menu->isLayerBuilt(); }, 200));
  ASSERT_TRUE(driver->tapWidget(uifallback::kPanelName)) << driver->lastError();
  driver->stepSeconds(0.6);
  EXPECT_EQ(driver->runningSceneName(), "NewLevel");
}

}  // namespace
