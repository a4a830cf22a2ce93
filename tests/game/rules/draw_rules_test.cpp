// The mine's and the nest's draws over their whole range, on the shipped tables and on small
// tables built here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/model/user_profile.h"
#include "game/rules/draws.h"
#include "game/rules/mine.h"
#include "game/rules/nest.h"
#include "game/services/helper.h"

namespace {

// MineData and NestData both have reward and percent, so one builder serves both. The reward text
// is the same in each row because only the percents matter to these draws.
template <class Row>
eng::RefPtr<eng::RefArray<Row>> table(std::initializer_list<float> percents) {
  auto t = eng::make<eng::RefArray<Row>>();
  for (float p : percents) {
    auto row = eng::make<Row>();
    row->reward = "r";
    row->percent = p;
    t->push_back(row);
  }
  return t;
}

// The row the rule of the draw gives for r, written out independently: row 0 for 0..S(0), row k
// for S(k-1)+1..S(k), none above.
int expectedRow(const std::vector<int>& p, int r) {
  int low = 0;
  for (size_t k = 0; k < p.size(); ++k) {
    // Row 0 owns one number more than its percent because it starts at 0. With p = {14, 9}, row 0
    // is 0..14 and row 1 is 15..23 (15 + 9 - 1). A percent of 0 after row 0 gives high = low - 1,
    // an empty range, and leaves low where it was.
    int high = low + p[k] - (k == 0 ? 0 : 1);
    if (k == 0 ? (r >= 0 && r <= p[0]) : (r >= low && r <= high)) return static_cast<int>(k);
    low = (k == 0 ? p[0] : high) + 1;
  }
  return -1;
}

// Points are cut, not rounded: 0.125 gives 12 and 0.999 gives 99. The result is held within 0 to
// 100, so -0.2 gives 0 and 7.5 gives 100.
TEST(DrawRules, PercentPointsTruncateAsStored) {
  struct Case {
    float percent;
    int points;
  } cases[] = {{0.14f, 14}, {0.07f, 7}, {0.05f, 5},  {0.1f, 10},  {0.49f, 49},  {0.125f, 12},
               {0.0f, 0},   {-0.2f, 0}, {1.0f, 100}, {7.5f, 100}, {0.999f, 99}, {0.011f, 1}};
  for (const Case& c : cases) EXPECT_EQ(rules::percentPoints(c.percent), c.points) << c.percent;
}

TEST(DrawRules, ShippedMineTableCoversEveryNumberOnce) {
  std::vector<std::string> problems;
  auto mine = Helper::readMinePercent(LONGGU_RESOURCES "/minePercent.json", problems);
  // ASSERT stops the test here because the table is used right after. The empty check keeps
  // problems[0] from reading an empty vector when the load fails without a message.
  ASSERT_TRUE(mine) << (problems.empty() ? "" : problems[0]);
  const std::vector<int> p = rules::minePercents(mine.get());
  // These sum to 99, and row 0's extra number makes up the hundred. A changed table that sums to
  // less would leave numbers at the top without a prize.
  EXPECT_EQ(p, (std::vector<int>{14, 9, 7, 5, 15, 10, 7, 5, 10, 7, 5, 5}));
  // Row by row, the numbers each row wins: row 0 one more than its percent, so all 100 win.
  std::map<int, int> wins;
  for (int r = 0; r < rules::kDrawBound; ++r) {
    const int row = rules::drawRow(p, r);
    EXPECT_EQ(row, expectedRow(p, r)) << "r = " << r;
    ++wins[row];
  }
  EXPECT_EQ(wins.count(-1), 0u);
  EXPECT_EQ(wins[0], 15);
  for (int k = 1; k < rules::kMineRows; ++k) EXPECT_EQ(wins[k], p[static_cast<size_t>(k)]) << k;
  // The boundaries: r = S(k) still row k, r = S(k) + 1 the next row.
  for (int k = 0; k + 1 < rules::kMineRows; ++k) {
    // basePercent is the running sum up to and including row k. For k = 1 it is 14 + 9 = 23, so 23
    // is still row 1 and 24 is row 2. The loop leaves out the last row, which has no successor.
    const int s = rules::basePercent(p, k);
    EXPECT_EQ(rules::drawRow(p, s), k);
    EXPECT_EQ(rules::drawRow(p, s + 1), k + 1);
  }
}

TEST(DrawRules, MineRowsThatSumBelowAHundredLeaveTheTopEmpty) {
  // p(0) = 10: r = 10 is a green stone, r = 11 a blue one; S(11) = 65, above it nothing.
  auto mine = table<MineData>(
      {0.10f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f});
  const std::vector<int> p = rules::minePercents(mine.get());
  EXPECT_EQ(rules::basePercent(p, 11), 65);
  EXPECT_EQ(rules::drawRow(p, 10), 0);
  EXPECT_EQ(rules::drawRow(p, 11), 1);
  EXPECT_EQ(rules::drawRow(p, 65), 11);
  for (int r = 0; r < rules::kDrawBound; ++r) EXPECT_EQ(rules::drawRow(p, r), expectedRow(p, r));
  // The numbers 66 to 99 give row -1. Crediting it must leave gold and experience alone and return
  // an empty text, which in turn must give a default look.
  for (int r = 66; r < rules::kDrawBound; ++r) {
    const int row = rules::drawRow(p, r);
    EXPECT_EQ(row, -1) << r;
    auto profile = eng::make<UserProfile>();
    profile->baseDataInit();
    const int gold = profile->gold, ex = profile->userEx;
    EXPECT_EQ(rules::creditMinePrize(*profile, row), "");
    EXPECT_EQ(profile->gold, gold);
    EXPECT_EQ(profile->userEx, ex);
    EXPECT_EQ(rules::prizeLook(""), (rules::PrizeLook{}));
  }
  // A table shorter than twelve rows: the missing rows win nothing.
  const std::vector<int> shortTable = rules::minePercents(table<MineData>({0.5f}).get());
  ASSERT_EQ(shortTable.size(), 12u);
  EXPECT_EQ(rules::drawRow(shortTable, 50), 0);
  // The eleven missing rows count as 0 percent, so the running sum stays at 50 and 51 lies above
  // every row.
  EXPECT_EQ(rules::drawRow(shortTable, 51), -1);
  EXPECT_EQ(rules::drawRow(rules::minePercents(nullptr), 0), 0);  // row 0 keeps its extra number
  EXPECT_EQ(rules::drawRow(rules::minePercents(nullptr), 1), -1);
}

TEST(DrawRules, EveryMinePrizeCreditsItsCounter) {
  struct Case {
    int row;
    const char* text;
    // A pointer to member lets one loop check six different counters of the profile.
    int UserProfile::*field;
    int gain;
  } cases[] = {
      {0, "1_一阶进化石", &UserProfile::stuffGreen, 1},
      {1, "2_二阶进化石", &UserProfile::stuffBlue, 1},
      {2, "3_三阶进化石", &UserProfile::stuffPurple, 1},
      {3, "4_四阶进化石", &UserProfile::stuffRed, 1},
      {4, "gold_3000", &UserProfile::gold, 3000},
      {5, "gold_5000", &UserProfile::gold, 5000},
      {6, "gold_8000", &UserProfile::gold, 8000},
      {7, "gold_10000", &UserProfile::gold, 10000},
      {8, "exp_700", &UserProfile::userEx, 700},
      {9, "exp_1500", &UserProfile::userEx, 1500},
      {10, "exp_2700", &UserProfile::userEx, 2700},
      {11, "exp_5000", &UserProfile::userEx, 5000},
  };
  for (const Case& c : cases) {
    auto p = eng::make<UserProfile>();
    p->baseDataInit();
    // The counter is read before the credit because baseDataInit may leave it above zero; the
    // check is on the gain.
    const int before = (*p).*c.field;
    // The row number is the sole link between a drawn percent and its prize, so the order of
    // prizes must match the order of rows in the mine table.
    EXPECT_EQ(rules::creditMinePrize(*p, c.row), c.text);
    EXPECT_EQ((*p).*c.field, before + c.gain) << c.text;
  }
  // The part of the prize text before the underscore selects the picture and the part after it
  // becomes the caption, so the texts returned by creditMinePrize double as input here.
  EXPECT_EQ(rules::prizeLook("gold_10000").picture, "stuff_gold.png");
  EXPECT_EQ(rules::prizeLook("gold_10000").caption, "10000");
  EXPECT_EQ(rules::prizeLook("3_三阶进化石").picture, "stuff_3.png");
  EXPECT_EQ(rules::prizeLook("3_三阶进化石").caption, "三阶进化石");
  EXPECT_EQ(rules::prizeLook("exp_5000").picture, "stuff_exp.png");
}

TEST(DrawRules, ExperiencePrizeRaisesSeveralLevelsAndCountersSaturate) {
  auto p = eng::make<UserProfile>();
  p->baseDataInit();
  p->userEx = 0;
  p->userLevel = 1;
  rules::creditMinePrize(*p, 11);  // exp_5000
  // The total stays at 5000 after the level-ups: levels are measured against accumulated
  // experience, and nothing is deducted for them.
  EXPECT_EQ(p->userEx, 5000);
  // 70 + 76 + 96 + 124 + ... + 844 = 4906 <= 5000 < 4906 + 960: from level 1 to 15 at once.
  EXPECT_EQ(p->userLevel, 15);

  // Gold, red stones and experience in turn start at or near the int maximum, where a plain signed
  // addition would overflow, which is undefined behaviour. Each must stop at 2147483647.
  p->gold = 2147483000;
  rules::creditMinePrize(*p, 7);
  EXPECT_EQ(p->gold, 2147483647);
  p->stuffRed = 2147483647;
  rules::creditMinePrize(*p, 3);
  EXPECT_EQ(p->stuffRed, 2147483647);
  p->userEx = 2147483000;
  rules::creditMinePrize(*p, 11);
  EXPECT_EQ(p->userEx, 2147483647);
}

TEST(DrawRules, MinePricesAndWaits) {
  EXPECT_FALSE(rules::canPayMineDraw(19));
  EXPECT_TRUE(rules::canPayMineDraw(20));
  auto row = eng::make<BuildingBaseData>();
  // The value is in hours and may be a fraction: 0.5 becomes 1800 seconds, so it must be
  // multiplied by 3600 before being cut to a whole number. Without a row the wait falls back to a
  // full day.
  row->value = 6;
  EXPECT_EQ(rules::mineWaitSeconds(row.get()), 6 * 3600);
  row->value = 0.5f;
  EXPECT_EQ(rules::mineWaitSeconds(row.get()), 1800);
  EXPECT_EQ(rules::mineWaitSeconds(nullptr), 86400);
  EXPECT_TRUE(rules::freeDrawReady(0));
  EXPECT_TRUE(rules::freeDrawReady(-0.5));
  EXPECT_FALSE(rules::freeDrawReady(0.5));
}

// ---- the nest ----

SpeciesPools pools() {
  // Each list ends every species number with an underscore. No number occurs in two lists, so a
  // drawn species also tells which pool it came from.
  SpeciesPools s;
  s.star1 = "0_1_6_";
  s.star2 = "3_5_";
  s.star3 = "7_";
  s.star4 = "20_21_";
  s.star5 = "40_";
  s.starHero = "48_52_56_";
  return s;
}

// The result of nestPool is dereferenced unchecked, so pass only rows of the nest table, not the
// -1 of a draw that won no row.
const std::string& poolOf(const SpeciesPools& s, int row) { return *rules::nestPool(s, row); }

TEST(NestRules, StarClassOverTheWholeRange) {
  // p = 40, 30, 15, 10, 3, 2: r = 40 star1, r = 41 star2, r = 99 a hero.
  auto nest = table<NestData>({0.40f, 0.30f, 0.15f, 0.10f, 0.03f, 0.02f});
  // The running sums are 40, 70, 85, 95, 98 and 100. Row 0 takes 41 numbers, which pushes the hero
  // row to 99..100; as r ends at 99, that row wins one number, not two.
  const std::vector<int> p = rules::nestPercents(nest.get());
  EXPECT_EQ(p, (std::vector<int>{40, 30, 15, 10, 3, 2}));
  const SpeciesPools s = pools();
  auto first = [](int) { return 0; };
  for (int r = 0; r < rules::kDrawBound; ++r) {
    const rules::SpeciesDraw d = rules::drawSpecies(p, s, r, first);
    ASSERT_TRUE(d.ok) << r;
    EXPECT_EQ(d.row, expectedRow(p, r)) << r;
    const int firstOfPool = std::stoi(poolOf(s, d.row));
    EXPECT_EQ(d.species, firstOfPool) << r;
  }
  EXPECT_EQ(rules::drawSpecies(p, s, 40, first).row, 0);
  EXPECT_EQ(rules::drawSpecies(p, s, 41, first).row, 1);
  EXPECT_EQ(rules::drawSpecies(p, s, 99, first).row, 5);
  EXPECT_EQ(rules::drawSpecies(p, s, 99, first).species, 48);
}

TEST(NestRules, ShippedNestTableAndEveryPoolEntryReachable) {
  std::vector<std::string> problems;
  SpeciesPools s;
  // Reading the creature list also fills the pools through the last argument. The list itself is
  // needed here just to know that the load worked.
  auto creatures =
      Helper::readCreatureData(LONGGU_RESOURCES "/KVA Monster List.json", problems, &s);
  auto nest = Helper::readNestPercent(LONGGU_RESOURCES "/nestPercent.json", problems);
  ASSERT_TRUE(creatures && nest) << (problems.empty() ? "" : problems[0]);
  const std::vector<int> p = rules::nestPercents(nest.get());
  EXPECT_EQ(rules::basePercent(p, 5), 99);  // with row 0's extra number every r wins a row
  for (int r = 0; r < rules::kDrawBound; ++r) EXPECT_EQ(rules::drawRow(p, r), expectedRow(p, r));
  // Every species of every pool is drawn by some pick, the last of each list included.
  for (int row = 0; row < rules::kNestRows; ++row) {
    // This needs a percent above 0 in each row after the first: a zero row has the same sum as the
    // row before it and would lose the number to that row.
    const int r = rules::basePercent(p, row);  // the top number of the row
    // The trailing underscore must not produce an empty last piece, since entries.back() is parsed
    // with stoi below, which throws on an empty string.
    const auto entries = Helper::splitString(poolOf(s, row), "_");
    ASSERT_FALSE(entries.empty()) << rules::nestPoolName(row);
    std::set<int> seen;
    for (size_t i = 0; i < entries.size(); ++i) {
      // With i running over all entries, i % bound visits each index once if bound is the entry
      // count. A bound one too small would wrap the last pick to the first entry and leave seen
      // short.
      const rules::SpeciesDraw d =
          rules::drawSpecies(p, s, r, [i](int bound) { return static_cast<int>(i) % bound; });
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.row, row);
      seen.insert(d.species);
    }
    EXPECT_EQ(seen.size(), entries.size());
    EXPECT_TRUE(seen.count(std::stoi(entries.back())));
  }
}

TEST(NestRules, AboveEverySumGivesSpeciesOne) {
  auto nest = table<NestData>({0.10f, 0.10f, 0.10f, 0.10f, 0.10f, 0.10f});
  const std::vector<int> p = rules::nestPercents(nest.get());
  // The six rows sum to 60. Unlike the mine, a miss still yields a creature: ok is true while row
  // is -1, so callers must judge success by ok and not by the row.
  for (int r = 61; r < rules::kDrawBound; ++r) {
    const rules::SpeciesDraw d = rules::drawSpecies(p, pools(), r, [](int) { return 0; });
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.row, -1);
    EXPECT_EQ(d.species, rules::kNestFallbackSpecies);
  }
}

TEST(NestRules, EmptyOrDamagedPoolRefusesTheDraw) {
  auto nest = table<NestData>({0.40f, 0.30f, 0.15f, 0.10f, 0.03f, 0.02f});
  const std::vector<int> p = rules::nestPercents(nest.get());
  SpeciesPools s = pools();
  s.star2.clear();
  int calls = 0;
  auto random = [&calls](int) {
    ++calls;
    return 0;
  };
  // r = 50 falls in row 1, which covers 41..70, and so asks for the star2 pool emptied above.
  rules::SpeciesDraw d = rules::drawSpecies(p, s, 50, random);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.species, -1);
  EXPECT_NE(d.error.find("star2"), std::string::npos) << d.error;
  EXPECT_NE(d.error.find("empty"), std::string::npos) << d.error;
  EXPECT_EQ(calls, 0);  // nothing picked from nothing
  s.star2 = "_";        // pieces, but all empty
  EXPECT_FALSE(rules::drawSpecies(p, s, 50, random).ok);
  s.star2 = "3_x9_";
  // Pick 1 selects "x9", which is no number. The draw is refused and the error quotes the bad
  // piece, so the damaged entry can be found.
  d = rules::drawSpecies(p, s, 50, [](int) { return 1; });
  EXPECT_FALSE(d.ok);
  EXPECT_NE(d.error.find("x9"), std::string::npos) << d.error;
  // A pick out of range (a faulty source) is taken to the nearest entry.
  EXPECT_EQ(rules::drawSpecies(p, pools(), 0, [](int) { return 99; }).species, 6);

  // An offer with a lair on the empty pool is refused whole.
  s.star2.clear();
  int r = 0;
  const int sequence[] = {10, 0, 50, 0};  // lair 1: star1, lair 2: star2 (empty)
  // One source supplies both the roll and the pick for each lair, in that order. Lair 1 succeeds
  // with 10 and 0, yet its species must not survive in the offer once lair 2 fails.
  const rules::OfferDraw o = rules::drawOffer(2, p, s, [&](int) { return sequence[r++ % 4]; });
  EXPECT_FALSE(o.ok);
  EXPECT_TRUE(o.offer.empty());
  EXPECT_NE(o.error.find("star2"), std::string::npos);
}

TEST(NestRules, OfferBuyingAndPrices) {
  auto nest = table<NestData>({0.40f, 0.30f, 0.15f, 0.10f, 0.03f, 0.02f});
  const std::vector<int> p = rules::nestPercents(nest.get());
  // r and the pick alternate: lair 1 r = 0 (star1, pick 2 -> 6), lair 2 r = 45 (star2, pick 1
  // -> 5), lair 3 r = 99 (hero, pick 0 -> 48).
  const int sequence[] = {0, 2, 45, 1, 99, 0};
  int i = 0;
  // Three lairs use exactly the six numbers of the sequence; one more call to the source would
  // read past the array.
  const rules::OfferDraw o = rules::drawOffer(3, p, pools(), [&](int) { return sequence[i++]; });
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.offer, "6_5_48_");
  // Restarting the counter makes the two offers comparable. Nine lairs are cut to four, which take
  // eight numbers, so the sequence wraps and lair 4 repeats 0 and 2, giving 6 again.
  i = 0;
  EXPECT_EQ(rules::drawOffer(9, p, pools(), [&](int) { return sequence[i++ % 6]; }).offer,
            "6_5_48_6_");  // at most four lairs

  // Lairs count from 1. A bought entry turns into "empty" instead of being removed, so the lairs
  // after it keep their positions; a number past the end changes nothing.
  EXPECT_EQ(rules::offerAfterPurchase("3_5_7_", 2), "3_empty_7_");
  EXPECT_EQ(rules::offerAfterPurchase("3_empty_7_", 1), "empty_empty_7_");
  EXPECT_EQ(rules::offerAfterPurchase("3_5_7_", 4), "3_5_7_");
  // Species 0 is valid, so -1 marks an entry without a creature. The whole text must be a number:
  // "1x" is refused, not read as 1.
  EXPECT_EQ(rules::offerSpecies("empty"), -1);
  EXPECT_EQ(rules::offerSpecies(""), -1);
  EXPECT_EQ(rules::offerSpecies("12"), 12);
  EXPECT_EQ(rules::offerSpecies("1x"), -1);
  EXPECT_EQ(rules::offerEntries("0_"), (std::vector<std::string>{"0"}));

  EXPECT_EQ(rules::unlockPrice(1), 15);
  EXPECT_EQ(rules::unlockPrice(2), 55);
  EXPECT_EQ(rules::unlockPrice(3), 105);
  // Lair 4 has a price although unlockOffered denies it below, so a price above 0 does not mean
  // that the unlock is on offer.
  EXPECT_EQ(rules::unlockPrice(4), 40);
  EXPECT_EQ(rules::unlockPrice(0), 0);
  EXPECT_TRUE(rules::unlockOffered(3));
  EXPECT_FALSE(rules::unlockOffered(4));
  EXPECT_FALSE(rules::unlockOffered(0));
  EXPECT_FALSE(rules::canPayNestRedraw(19));
  EXPECT_TRUE(rules::canPayNestRedraw(20));
}

}  // namespace
