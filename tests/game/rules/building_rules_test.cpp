// Building looks, popup texts, upgrade checks and the castle and flag bonuses.
#include <gtest/gtest.h>

#include <string>

#include "game/rules/buildings.h"

namespace {

// Builds a table row with just the fields these rules read. Effect and value may be left out by
// tests that deal with price and level alone.
BuildingBaseData row(int cost, int needLevel, const std::string& effect = "", float value = 0) {
  BuildingBaseData r;
  r.cost = cost;
  r.needLevel = needLevel;
  r.effect = effect;
  r.value = value;
  return r;
}

// The stored number is lowered by one without a floor, so a stored 0 comes out as -1 and not as a
// free building.
TEST(BuildingRulesTest, PricesAreStoredPlusOne) {
  EXPECT_EQ(rules::buildingCostFromFile(1201), 1200);
  EXPECT_EQ(rules::buildingCostFromFile(1), 0);
  EXPECT_EQ(rules::buildingCostFromFile(0), -1);
}

// An unbuilt slot can show the build marker, a standing building the upgrade marker, and both need
// a player level of at least needNext. The upgrade marker also needs a next row and a level below
// 10, which the two level 10 cases check separately.
TEST(BuildingRulesTest, LookByLevelAndPlayerLevel) {
  struct Case {
    int level, userLevel, needNext;
    bool hasNext;
    bool canBuild, levelUp;
    const char* picture;
  } cases[] = {
      {0, 1, 1, true, true, false, ""},   // fresh, allowed: the build marker only
      {0, 1, 3, true, false, false, ""},  // fresh, too low: the slot looks empty
      {1, 3, 4, true, false, false, "mine1_ImageView"},
      {1, 4, 4, true, false, true, "mine1_ImageView"},  // the level allows the next
      {2, 9, 8, true, false, true, "mine1_ImageView"},
      {3, 1, 50, true, false, false, "mine2_ImageView"},
      {5, 50, 1, true, false, true, "mine3_ImageView"},
      {6, 50, 1, true, false, true, "mine3_ImageView"},
      {9, 50, 1, true, false, true, "mine5_ImageView"},
      {10, 99, 0, false, false, false, "mine5_ImageView"},  // level 10 never shows the marker
      {10, 99, 0, true, false, false, "mine5_ImageView"},
      {4, 99, 0, false, false, false, "mine2_ImageView"},  // a table without the next row
  };
  for (const auto& c : cases) {
    // The row is made for every case but handed over only when hasNext is set. A null pointer is
    // how the rule learns that the table has ended.
    BuildingBaseData next = row(100, c.needNext);
    auto look = rules::buildingLook(c.level, c.userLevel, "mine", c.hasNext ? &next : nullptr);
    EXPECT_EQ(look.canBuild, c.canBuild) << c.level << "/" << c.userLevel;
    EXPECT_EQ(look.levelUp, c.levelUp) << c.level << "/" << c.userLevel;
    EXPECT_EQ(look.picture, c.picture) << c.level << "/" << c.userLevel;
  }
}

// Two levels share one picture: the grade is (level + 1) / 2 in whole numbers, so levels 9 and 10
// both give 5. Grade 0 has no picture, hence the empty name.
TEST(BuildingRulesTest, PictureGrades) {
  const int grades[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  for (int level = 0; level <= 10; ++level) EXPECT_EQ(rules::buildingGrade(level), grades[level]);
  EXPECT_EQ(rules::buildingPictureWidget(0, "castle"), "");
  EXPECT_EQ(rules::buildingPictureWidget(10, "castle"), "castle5_ImageView");
}

TEST(BuildingRulesTest, InfoTextOfAFreshAndAMaxedBuilding) {
  BuildingBaseData now = row(0, 0, "尚未建造"), next = row(1200, 1, "关卡经验+5%", 0.05f);
  auto info = rules::buildingInfo(0, "castle", &now, &next);
  // The fields are joined by underscores: title, present effect, next effect, needed level, needed
  // gold. The title itself contains one, between the picture name and "Lv 0".
  EXPECT_EQ(rules::buildingInfoText(info),
            "castle0_Lv 0_尚未建造_关卡经验+5%_所需等级 1_所需金钱 1200");
  EXPECT_EQ(rules::buildingTitleText(info.title), "Lv 0");
  // The label passed in is the text in front of the number, and what follows it is read back as an
  // int.
  EXPECT_EQ(rules::needNumber(info.needGold, "所需金钱"), 1200);
  EXPECT_EQ(rules::needNumber(info.needLevel, "所需等级"), 1);

  BuildingBaseData top = row(0, 40, "关卡经验+50%", 0.5f);
  auto maxed = rules::buildingInfo(10, "castle", &top, nullptr);
  // Without a next row the last three fields become single spaces, so the text keeps the same
  // number of separators. The missing price then reads back as -1.
  EXPECT_EQ(rules::buildingInfoText(maxed), "castle5_Lv 10_关卡经验+50%_ _ _ ");
  EXPECT_EQ(rules::buildingTitleText(maxed.title), "Lv Max");
  EXPECT_EQ(rules::needNumber(maxed.needGold, "所需金钱"), -1);
}

// The button is greyed only when level or gold falls short. At the maximum level the upgrade is
// refused as well, but the button keeps its normal look.
TEST(BuildingRulesTest, UpgradeNeedsLevelAndGoldExactlyEnoughIsEnough) {
  using R = rules::UpgradeRefusal;
  BuildingBaseData next = row(1200, 3);
  struct Case {
    int level, userLevel, gold;
    R refusal;
    bool greyed;
  } cases[] = {
      {0, 3, 1200, R::kNone, false},        {0, 3, 1199, R::kShort, true},
      {0, 2, 5000, R::kShort, true},        {4, 9, 99999, R::kNone, false},
      {10, 99, 99999, R::kMaxLevel, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::checkUpgrade(c.level, c.userLevel, c.gold, &next), c.refusal) << c.gold;
    EXPECT_EQ(rules::buttonGreyed(c.level, c.userLevel, c.gold, &next), c.greyed) << c.gold;
  }
  // A missing next row counts as the maximum level, even for a building at level 3.
  EXPECT_EQ(rules::checkUpgrade(3, 99, 99999, nullptr), R::kMaxLevel);
}

TEST(BuildingRulesTest, CastleExperience) {
  EXPECT_EQ(rules::castleExperience(100, 0), 100);
  // 0.05f has no exact binary form, so this case also guards against a product just under 105
  // being truncated to 104.
  EXPECT_EQ(rules::castleExperience(100, 0.05f), 105);
  EXPECT_EQ(rules::castleExperience(33, 0.5f), 49);  // 49.5 truncated
}

TEST(BuildingRulesTest, FlagBadgeValues) {
  CreatureBaseData s;
  s.attack = 100;
  s.stamina = 12;
  s.speed = 100;
  // Level 0 and no growth points: the base values themselves.
  auto b = rules::flagBonus(s, 0, 0, 0, 0, 0.1f);
  // The flag adds a tenth to each figure. One point of stamina is worth 10 hp, so 12 gives 120 and
  // with the flag 132. Speed 100 appears as 1.5 and rises to 1.65.
  EXPECT_EQ(b.attackBefore, 100);
  EXPECT_EQ(b.attackAfter, 110);
  EXPECT_EQ(b.hpBefore, 120);
  EXPECT_EQ(b.hpAfter, 132);
  EXPECT_FLOAT_EQ(b.speedBefore, 1.5f);
  EXPECT_FLOAT_EQ(b.speedAfter, 1.65f);

  // Growth by level and growth points; no flag: before equals after.
  s.attackGrowth = 2.5f;
  s.staminaGrowth = 1.5f;
  s.speedGrowth = 0;
  // Level 3 adds three times the growth, and the points 4 and 2 go to attack and stamina. Stamina
  // is cut to a whole number before it is multiplied: 16.5 becomes 16, plus 2 is 18, so 180 hp and
  // not 185.
  auto g = rules::flagBonus(s, 3, 4, 2, 0, 0);
  EXPECT_EQ(g.attackBefore, 107 + 4);  // trunc(100 + 7.5) + 4
  EXPECT_EQ(g.attackAfter, g.attackBefore);
  EXPECT_EQ(g.hpBefore, (16 + 2) * 10);  // trunc(12 + 4.5) + 2, times 10
  EXPECT_EQ(g.hpAfter, g.hpBefore);
}

}  // namespace
