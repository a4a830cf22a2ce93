/*
 * Pins the fixed tables and prices of GameType to literal values. Most checks read a table by
 * index, because the position carries meaning: the enemy text parser turns a name into its index
 * here, so 量子巨龙 has to stay at 48. The tests are plain TESTs with no fixture and share no state,
 * so they can run in any order.
 */
#include "game/model/game_type.h"

#include <gtest/gtest.h>

#include <iterator>

TEST(GameTypeTest, SpeciesTableHas92NamesEndingWithSimonKing) {
  EXPECT_EQ(std::size(GameType::CreatureCategoryValue), 92u);
  EXPECT_EQ(GameType::CreatureCategoryValue[0], "小龙");
  EXPECT_EQ(GameType::CreatureCategoryValue[48], "量子巨龙");
  EXPECT_EQ(GameType::CreatureCategoryValue[75], "最终兵器+3");
  EXPECT_EQ(GameType::CreatureCategoryValue[91], "SimonKing");
}

TEST(GameTypeTest, SpeciesNamesAreUnique) {
  // Starting j at i + 1 compares each pair once and never a name with itself. A repeated name
  // would leave two possible species numbers for one enemy text.
  for (size_t i = 0; i < GameType::kCreatureCategoryCount; ++i)
    for (size_t j = i + 1; j < GameType::kCreatureCategoryCount; ++j)
      EXPECT_NE(GameType::CreatureCategoryValue[i], GameType::CreatureCategoryValue[j]) << i << j;
}

TEST(GameTypeTest, ChapterDescriptionsEndWithAnEmptyEntry) {
  EXPECT_EQ(std::size(GameType::LevelDescription), 13u);
  EXPECT_EQ(GameType::LevelDescription[12], "");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(GameType::LevelDescription[11].rfind("破晓守关BOSS", 0), 0u);
  EXPECT_NE(GameType::LevelDescription[11].find("西门庆。"), std::string::npos);
}

TEST(GameTypeTest, BossNameInChapterSixDiffersFromTheSpeciesName) {
  EXPECT_EQ(GameType::CreatureCategoryValue[56], "达摩克利斯");
  // The description must keep its own spelling; the enemy text parser rejects that one as an
  // unknown species.
  EXPECT_EQ(GameType::LevelDescription[5].find(GameType::CreatureCategoryValue[56]),
            std::string::npos);
  EXPECT_NE(GameType::LevelDescription[5].find("达摩克里斯"), std::string::npos);
}

TEST(GameTypeTest, BuildingNameTables) {
  struct Case {
    const std::string* table;
    const char* prefix;
  } cases[] = {{GameType::BuildingCastleValue, "castle"},
               {GameType::BuildingNestValue, "nest"},
               {GameType::BuildingFuseValue, "fuse"},
               {GameType::BuildingFlagValue, "flag"},
               {GameType::BuildingMineValue, "mine"}};
  for (const auto& c : cases)
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(c.table[i], c.prefix + std::to_string(i));
}

TEST(GameTypeTest, SmallTablesAndPrices) {
  EXPECT_EQ(GameType::CreatureTypeValue[0], "Friend");
  EXPECT_EQ(GameType::CreatureTypeValue[1], "Enemy");
  const std::string ranks[] = {"S", "A", "B", "C"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GameType::CreatureRankTypeValue[i], ranks[i]);
  EXPECT_EQ(GameType::NestBox1, 15);
  EXPECT_EQ(GameType::NestBox2, 55);
  EXPECT_EQ(GameType::NestBox3, 105);
  EXPECT_EQ(GameType::NestBoxCash, 10);
  EXPECT_EQ(GameType::BuyStoreBox, 5);
  EXPECT_EQ(GameType::BuyEnergy, 10);
  EXPECT_EQ(GameType::ChangeGoldBase, 6000);
  EXPECT_EQ(GameType::ChangeGold, 1);
  EXPECT_EQ(GameType::NestCash, 10);
  EXPECT_EQ(GameType::MineCash, 10);
}
