// Experience curves, caps and prices.
#include <climits>
#include <cmath>

#include "game_test_env.h"

namespace {

// Supplies the session that holds the species table. Tests of pure formulas use plain TEST and
// need none.
class HelperLevelsTest : public gametest::GameTestEnv {};

// Reaching a threshold exactly already gives the next level: 70 is level 2 with remainder 0, and
// level 3 starts at 70 + 76 = 146. Negative experience stays at level 1 and is passed through as a
// negative remainder.
TEST(HelperFormulaTest, UserLevelAndRemainder) {
  struct Case {
    int ex, level, current, next;
  } cases[] = {
      {0, 1, 0, 70},    {69, 1, 69, 70}, {70, 2, 0, 76},
      {145, 2, 75, 76}, {146, 3, 0, 96}, {-5, 1, -5, 70},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::getUserLevel(c.ex), c.level) << c.ex;
    const LevelProgress p = Helper::userLevelProgress(c.ex);
    EXPECT_EQ(p.level, c.level) << c.ex;
    EXPECT_EQ(p.currentEx, c.current) << c.ex;
    EXPECT_EQ(p.nextLevelNeedEx, c.next) << c.ex;
  }
}

// Total experience for reaching `level`, summed from the step rule itself.
int userExFor(int level) {
  int total = 0, need = 70;
  for (int l = 1; l < level; ++l) {
    total += need;
    int reached = l + 1;
    // The multiplier follows the level just reached, not the one left. Reaching 20 gives 4 * 400 +
    // 60 = 1660 for the next step, reaching 21 gives 5 * 441 + 60 = 2265.
    int m = reached <= 20 ? 4 : reached <= 30 ? 5 : reached <= 40 ? 6 : reached <= 50 ? 8 : 10;
    need = m * reached * reached + 60;
  }
  return total;
}

TEST(HelperFormulaTest, UserLevelStepsAtTheMultiplierBands) {
  struct Case {
    int from, step;
  } cases[] = {{1, 70}, {2, 76}, {3, 96}, {20, 1660}, {21, 2265}, {50, 20060}, {51, 26070}};
  // Probes both ends of a level: its first point and its last still give the level, one point more
  // gives the next. The chosen levels include both sides of the bands' edges at 20 and 50.
  for (const auto& c : cases) {
    int start = userExFor(c.from);
    EXPECT_EQ(Helper::getUserLevel(start), c.from);
    EXPECT_EQ(Helper::userLevelProgress(start).nextLevelNeedEx, c.step) << c.from;
    EXPECT_EQ(Helper::getUserLevel(start + c.step - 1), c.from);
    EXPECT_EQ(Helper::getUserLevel(start + c.step), c.from + 1);
  }
}

// A running total that wrapped around at the top of the int range might not pass the given
// experience, so the loop could go on. The remainder must still lie inside the level found.
TEST(HelperFormulaTest, UserLevelOfHugeExperienceTerminates) {
  const LevelProgress p = Helper::userLevelProgress(INT_MAX);
  EXPECT_GT(p.level, 100);
  EXPECT_GE(p.currentEx, 0);
  EXPECT_LT(p.currentEx, p.nextLevelNeedEx);
}

// These are totals, not steps, and fit n^3 + 1.5n^2 + 50.5n: level 2 gives 8 + 6 + 101 = 115. The
// result saturates at INT_MAX.
TEST(HelperFormulaTest, CreatureExperienceCurve) {
  struct Case {
    int level, ex;
  } cases[] = {{0, 0}, {1, 53}, {2, 115}, {3, 192}, {4, 290}, {5, 415}, {100, 1020050}};
  for (const auto& c : cases) EXPECT_EQ(Helper::getCreatureExFromLevel(c.level), c.ex) << c.level;
  EXPECT_EQ(Helper::getCreatureExFromLevel(INT_MAX), INT_MAX);
}

// Unlike the user curve, a total equal to the threshold stays on the level: 53 is level 1, 54 is
// level 2. The cap holds the level but not the next threshold, so species 0 with 416 is level 5
// and still shows 573.
TEST_F(HelperLevelsTest, CreatureLevelFromExperience) {
  loadFixtureCreatures();  // species 0: maxLevel 5; species 1: maxLevel 60
  struct Case {
    int species, ex, level, next;
  } cases[] = {
      {1, 0, 1, 53},      {1, 53, 1, 53},   {1, 54, 2, 115},  {1, 115, 2, 115},
      {1, 116, 3, 192},   {1, 415, 5, 415}, {1, 416, 6, 573}, {0, 416, 5, 573},
      {0, 100000, 5, -1}, {99, 54, 2, 115},  // unknown species: not capped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::getCreatureLevel(c.species, c.ex), c.level) << c.species << " " << c.ex;
    const LevelProgress p = Helper::creatureLevelProgress(c.species, c.ex);
    EXPECT_EQ(p.level, c.level);
    // For creatures this is the whole experience, where the user version returns the remainder
    // within the level.
    EXPECT_EQ(p.currentEx, c.ex);
    // A next of -1 in the table leaves the threshold unchecked.
    if (c.next >= 0) {
      EXPECT_EQ(p.nextLevelNeedEx, c.next) << c.ex;
    }
  }
}

TEST_F(HelperLevelsTest, CheckMaxLevel) {
  loadFixtureCreatures();
  EXPECT_EQ(Helper::checkMaxLevel(0, 4), 4);
  EXPECT_EQ(Helper::checkMaxLevel(0, 5), 5);
  EXPECT_EQ(Helper::checkMaxLevel(0, 6), 5);
  EXPECT_EQ(Helper::checkMaxLevel(1, 60), 60);
  EXPECT_EQ(Helper::checkMaxLevel(-1, 7), 7);
}

TEST_F(HelperLevelsTest, PricesFromTheSpeciesRecord) {
  loadFixtureCreatures();  // species 0: fuseBaseEx 100, 1 star; species 1: 3 stars
  // The base of 100 plus the curve's 115 for level 2. The gold price is half of that, rounded
  // down.
  EXPECT_EQ(Helper::getEvolutionEx(0, 2), 215);
  EXPECT_EQ(Helper::getEvolutionGold(0, 2), 107);
  EXPECT_EQ(Helper::getEvolutionGold(0, 1), 76);  // 153 / 2 truncated
  EXPECT_EQ(Helper::getCreatureSellGold(1, 10), 600);
  EXPECT_EQ(Helper::getCreatureSellGold(0, 1), 130);
}

TEST(HelperFormulaTest, StatConversions) {
  EXPECT_EQ(Helper::coventHp(12), 120);
  EXPECT_EQ(Helper::coventHp(0), 0);
  EXPECT_FLOAT_EQ(Helper::coventSpeed(100), 1.5f);
  EXPECT_FLOAT_EQ(Helper::coventSpeed(0), 0.5f);
  // Compared exactly: the sum is formed in double and narrowed once, which float arithmetic need
  // not match in the last bit.
  EXPECT_EQ(Helper::coventSpeed(2), static_cast<float>(0.1 * std::sqrt(2.0) + 0.5));
  EXPECT_FLOAT_EQ(Helper::coventSpeed(-4), 0.5f);
}

TEST(HelperFormulaTest, GrowthRatingPictures) {
  const std::string base = "UI/feed_raw[1.2]/feedscore/ability_rating";
  struct Case {
    double x;
    const char* grade;
  } cases[] = {{3.01, "Ss"}, {3.0, "S"},  {2.51, "S"}, {2.5, "A"}, {1.51, "A"},
               {1.5, "B"},   {0.51, "B"}, {0.5, "C"},  {0, "C"},   {-1, "C"}};
  for (const auto& c : cases) EXPECT_EQ(Helper::growLevelC2S(c.x), base + c.grade + ".png") << c.x;
}

// A result of 0 means the amount was just enough; -1 marks a shortage, with nothing taken.
TEST(HelperFormulaTest, NumberChecks) {
  EXPECT_EQ(Helper::useNumber(10, 3), 7);
  EXPECT_EQ(Helper::useNumber(3, 3), 0);
  EXPECT_EQ(Helper::useNumber(2, 3), -1);
  EXPECT_TRUE(Helper::checkNumber(3, 3));
  EXPECT_FALSE(Helper::checkNumber(2, 3));
}

}  // namespace
