// Chapter opening, the stage a tap selects, daily limits and the fight checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/campaign.h"

namespace {

// A chapter has 11 stages, so chapter n opens at stage 11 x (n - 1) + 1: stage 12 opens the second
// and 122 the twelfth. The scroll position is the number of chapters before the newest one as a
// share of 12, truncated: 3 of 12 gives 25, 11 of 12 gives 91.
TEST(CampaignRulesTest, ChaptersOpenByFrontier) {
  struct Case {
    int gameLevel, chapters, scroll;
  } cases[] = {
      {1, 1, 0},
      {10, 1, 0},
      {11, 1, 0},
      {12, 2, 8},
      {22, 2, 8},
      {23, 3, 16},
      {40, 4, 25},
      {121, 11, 83},
      {122, 12, 91},
      {132, 12, 91},
      {133, 12, 91},
      // A damaged store: below 1 counts as 1, far past the end as the end.
      {0, 1, 0},
      {-7, 1, 0},
      {500, 12, 91},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::unlockedChapters(c.gameLevel), c.chapters) << c.gameLevel;
    EXPECT_EQ(rules::chapterScrollPercent(rules::unlockedChapters(c.gameLevel)), c.scroll)
        << c.gameLevel;
  }
}

// A chapter already passed selects its last stage, 11 x chapter, so chapter 3 gives 33. The
// chapter that holds the frontier selects the frontier itself.
TEST(CampaignRulesTest, ChapterTapSelectsHeroStageOrFrontier) {
  struct Case {
    int gameLevel, chapter, stage;
  } cases[] = {
      {40, 3, 33},  {40, 4, 40}, {1, 1, 1},      {11, 1, 11},
      {12, 1, 11},  {12, 2, 12}, {133, 12, 132},  // after the last win: still the last stage
      {133, 1, 11},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rules::stageForChapter(c.gameLevel, c.chapter), c.stage)
        << c.gameLevel << " chapter " << c.chapter;
}

// A current stage of -1 means that none is chosen and falls back to the frontier, as does one
// beyond it: 45 with the frontier at 40 gives 40. A frontier of 133 is brought back to 132, the
// last stage there is.
TEST(CampaignRulesTest, OpeningStageStaysWithinTheFrontierAndTheLastChapter) {
  struct Case {
    int currentLevel, gameLevel, stage, chapter;
  } cases[] =
      {
          {-1, 1, 1, 1},      {-1, 40, 40, 4},     {33, 40, 33, 3}, {45, 40, 40, 4},
          {-1, 133, 132, 12}, {133, 133, 132, 12}, {11, 12, 11, 1}, {12, 12, 12, 2},
          {0, 5, 1, 1},  // a stage number below 1 never selects a stage that does not exist
      };
  for (const auto& c : cases) {
    int stage = rules::openingStage(c.currentLevel, c.gameLevel);
    EXPECT_EQ(stage, c.stage) << c.currentLevel << "/" << c.gameLevel;
    // The chapter is worked out from the corrected stage, not from the raw input, so the two
    // cannot disagree.
    EXPECT_EQ(rules::chapterOfStage(stage), c.chapter) << c.currentLevel << "/" << c.gameLevel;
  }
}

// The frontier itself is open and the stage after it is not. Stage 0 stays closed however far the
// player has come.
TEST(CampaignRulesTest, OnlyStagesUpToTheFrontierAreOpen) {
  EXPECT_TRUE(rules::stageOpen(1, 1));
  EXPECT_FALSE(rules::stageOpen(2, 1));
  EXPECT_TRUE(rules::stageOpen(11, 11));
  EXPECT_FALSE(rules::stageOpen(12, 11));
  EXPECT_TRUE(rules::stageOpen(132, 133));
  EXPECT_FALSE(rules::stageOpen(0, 133));
}

// The first nine buttons carry their number, while the tenth and eleventh have names of their own.
// The view name takes its number unchanged.
TEST(CampaignRulesTest, StageButtonsAndViews) {
  EXPECT_EQ(rules::stageButtonName(1), "level_Button_1");
  EXPECT_EQ(rules::stageButtonName(9), "level_Button_9");
  EXPECT_EQ(rules::stageButtonName(10), "boss_Button");
  EXPECT_EQ(rules::stageButtonName(11), "hero_Button");
  EXPECT_EQ(rules::stageViewName(12), "levelStage_ImageView_12");
}

// An entry counts only if the whole text between underscores matches. That is why "xlevel3" is
// passed over and the third stage has 2 wins. Doubled underscores add nothing, and the first entry
// needs none in front of it.
TEST(CampaignRulesTest, WinsCountWholeTokensOfTheStageOnly) {
  struct Case {
    std::string log;
    int stage, wins;
  } cases[] = {
      {"_", 1, 0},
      {"__level1_", 1, 1},
      {"__level1__level1_", 1, 2},
      // Stages 10 to 19 never count against stage 1, nor 21 against 1 or 2.
      {"__level10__level11__level12__level19_", 1, 0},
      {"__level21_", 1, 0},
      {"__level21_", 2, 0},
      {"__level21_", 21, 1},
      // Other screens' tokens in the same log.
      {"_gift1__level3_xlevel3__level3_", 3, 2},
      {"level5_", 5, 1},
      {"", 5, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rules::winsToday(c.log, c.stage), c.wins) << c.log << " stage " << c.stage;
}

// A negative limit gives the text for unlimited, whatever the wins. Otherwise the remaining tries
// are shown, and 5 wins against a limit of 2 give 0, not -3.
TEST(CampaignRulesTest, ChallengeText) {
  struct Case {
    int times, wins;
    const char* text;
  } cases[] = {
      {-1, 0, "无限次"}, {-1, 9, "无限次"}, {2, 0, "2"}, {2, 1, "1"},
      {2, 2, "0"},       {2, 5, "0"},       {0, 0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(rules::challengeText(c.times, c.wins), c.text);
}

TEST(CampaignRulesTest, DailyLimitResetsWithTheLog) {
  // Two wins of a stage limited to 2: refused; the day change puts "_" back and it opens again.
  std::string log = "_";
  // Each win is appended with its own leading underscore, so the log grows to "__level7__level7_".
  for (int i = 0; i < 2; ++i) log += "_level7_";
  EXPECT_EQ(rules::challengeText(2, rules::winsToday(log, 7)), "0");
  // The arguments after the wins are creature count, storage size, energy and cost. They are
  // generous here, so the daily limit is the only thing that can refuse.
  EXPECT_EQ(rules::checkFight(2, rules::winsToday(log, 7), 1, 10, 100, 5),
            rules::FightRefusal::kNoChallenges);
  // Putting the log back is the whole reset: the remaining tries are derived from it, and no
  // second counter has to follow.
  log = "_";
  EXPECT_EQ(rules::challengeText(2, rules::winsToday(log, 7)), "2");
  EXPECT_EQ(rules::checkFight(2, rules::winsToday(log, 7), 1, 10, 100, 5),
            rules::FightRefusal::kNone);
}

// When several things are wrong at once, the first check decides which message appears: daily
// limit, then storage, then energy. The boundary rows show that a full storage and energy equal to
// the cost still allow a fight.
TEST(CampaignRulesTest, FightChecksInOrder) {
  using R = rules::FightRefusal;
  struct Case {
    int times, wins, count, maxBox, energy, cost;
    R refusal;
  } cases[] = {
      {-1, 50, 5, 10, 10, 5, R::kNone},  // no limit: never refused for it
      {3, 3, 5, 10, 10, 5, R::kNoChallenges}, {3, 2, 5, 10, 10, 5, R::kNone},
      {3, 3, 11, 10, 0, 5, R::kNoChallenges},  // the limit is tested first
      {3, 0, 10, 10, 10, 5, R::kNone},         // exactly maxBox creatures: fine
      {3, 0, 11, 10, 10, 5, R::kStorageFull},  // one more: refused
      {3, 0, 11, 10, 0, 5, R::kStorageFull},   // storage before energy
      {3, 0, 5, 10, 5, 5, R::kNone},           // exactly the cost
      {3, 0, 5, 10, 4, 5, R::kNoEnergy},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rules::checkFight(c.times, c.wins, c.count, c.maxBox, c.energy, c.cost), c.refusal)
        << c.times << " " << c.wins << " " << c.count << " " << c.energy;
  EXPECT_EQ(rules::fightRefusalText(R::kNoChallenges), "挑战次数不足!");
  EXPECT_EQ(rules::fightRefusalText(R::kStorageFull), "仓库已满，请及时清理仓库!");
  EXPECT_EQ(rules::fightRefusalText(R::kNoEnergy), "体力不足!");
  // No refusal gives an empty text, not a missing one.
  EXPECT_EQ(rules::fightRefusalText(R::kNone), "");
}

// Energy above 120 counts as full too. Below that the clock is already running, and a fight must
// not set it back.
TEST(CampaignRulesTest, EnergyClockRestartsOnlyFromFull) {
  EXPECT_TRUE(rules::fightRestartsEnergyClock(120));
  EXPECT_TRUE(rules::fightRestartsEnergyClock(135));
  EXPECT_FALSE(rules::fightRestartsEnergyClock(119));
  EXPECT_FALSE(rules::fightRestartsEnergyClock(0));
}

TEST(CampaignRulesTest, StuffPictures) {
  const std::vector<std::string> names = {"小龙", "暴龙", "笑+1"};
  const std::vector<std::string> english = {"Dragon", "Tyrannosaurus", "lol+1"};
  // The two lookups share one index: an item is found by its name in the first list, and its
  // picture is named after the English word in the second. Passing functions keeps the rule
  // independent of the game's creature table.
  auto pic = [&](const std::string& item) {
    return rules::stuffPicture(
        item, static_cast<int>(names.size()), [&](int i) { return names[i]; },
        [&](int i) { return english[i]; });
  };
  EXPECT_EQ(pic("empty"), "stuff_empty.png");
  EXPECT_EQ(pic("一阶进化石"), "stuff_1.png");
  EXPECT_EQ(pic("四阶进化石"), "stuff_4.png");
  EXPECT_EQ(pic("暴龙"), "stuff_tyrannosaurus.png");
  // The plus sign is dropped from the file name, and capitals are lowered as in the line above.
  EXPECT_EQ(pic("笑+1"), "stuff_lol1.png");
  EXPECT_EQ(pic("无名"), "stuff_dragon.png");  // no such species: species 0
}

}  // namespace
