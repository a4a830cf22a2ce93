// The encyclopedia's tabs.
#include <gtest/gtest.h>

#include <set>

#include "game/rules/encyclopedia.h"

namespace {

// A multiset keeps repeats, so a species listed in two tabs shows up in the total and in its own
// count. A tree tab must hold exactly 12 entries; a list tab may be any length but must not repeat
// a species.
TEST(EncyclopediaRules, TabsCoverEverySpeciesOnce) {
  std::multiset<int> all;
  for (const rules::EncyclopediaTab& t : rules::encyclopediaTabs()) {
    EXPECT_EQ(t.species.size(),
              t.tree ? 12u : std::set<int>(t.species.begin(), t.species.end()).size());
    all.insert(t.species.begin(), t.species.end());
  }
  EXPECT_EQ(all.size(), 92u);
  for (int s = 0; s < 92; ++s) EXPECT_EQ(all.count(s), 1u) << s;
}

TEST(EncyclopediaRules, ListTabsAndTheirColumns) {
  const rules::EncyclopediaTab* hero = rules::encyclopediaTab("Hero");
  const rules::EncyclopediaTab* other = rules::encyclopediaTab("Other");
  ASSERT_TRUE(hero && other);
  EXPECT_FALSE(hero->tree);
  EXPECT_EQ(hero->species.size(), 28u);
  // Two species to a column, rounded up: 15 and 16 both take 8.
  EXPECT_EQ(rules::encyclopediaColumns(28), 14);
  EXPECT_EQ(hero->species.front(), 52);
  EXPECT_EQ(hero->species.back(), 75);
  EXPECT_EQ(other->species.size(), 16u);
  EXPECT_EQ(rules::encyclopediaColumns(16), 8);
  EXPECT_EQ(rules::encyclopediaColumns(15), 8);
  EXPECT_EQ(rules::encyclopediaColumns(0), 0);
  // Tabs keep their listed order, which is not numeric: 84 comes before 82.
  EXPECT_EQ(std::vector<int>(other->species.begin() + 6, other->species.begin() + 9),
            (std::vector<int>{84, 82, 83}));
  EXPECT_EQ(rules::encyclopediaTab("Puppet")->species.front(), 42);
  EXPECT_EQ(rules::encyclopediaTab("Dragon")->button, std::string("dragonTab_Button"));
  EXPECT_EQ(rules::encyclopediaTab("Nobody"), nullptr);
}

}  // namespace
