// Storage slots, selling and the gold exchange.
#include <gtest/gtest.h>

#include <string>

#include "game/model/owned_creature.h"
#include "game/rules/store.h"

namespace {

// Species 0 has one star, 1 three.
GameData tables() {
  GameData d;
  d.creatures = eng::make<eng::RefArray<CreatureBaseData>>();
  for (int star : {1, 3}) {
    auto s = eng::make<CreatureBaseData>();
    s->star = star;
    d.creatures->push_back(s);
  }
  return d;
}

eng::RefPtr<OwnedCreature> creature(const std::string& id, int species, int level, int slot) {
  auto c = eng::make<OwnedCreature>();
  c->id = id;
  c->category = species;
  c->level = level;
  c->location = slot;
  return c;
}

TEST(StoreRules, SlotsCostFiveDiamondsEach) {
  EXPECT_EQ(rules::storageText(4, 30), "4/30");
  rules::SlotPurchase p = rules::buySlots(5, 30);
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.cash, 0);
  EXPECT_EQ(p.maxBox, 35);
  p = rules::buySlots(4, 30);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.cash, 4);
  EXPECT_EQ(p.maxBox, 30);
  EXPECT_EQ(rules::buySlots(10, 2147483645).maxBox, 2147483647);
  EXPECT_FALSE(rules::buySlots(-2147483647 - 1, 30).ok);  // no wrap round below zero
}

TEST(StoreRules, SellingTakesUnplacedSelectedCreaturesOnly) {
  const GameData data = tables();
  CreatureRoster roster;
  roster.push_back(creature("creature1", 0, 10, 0));
  roster.push_back(creature("creature2", 0, 10, 1));  // in the team
  roster.push_back(creature("creature3", 0, 10, 0));
  roster.push_back(creature("creature11", 1, 10, 0));  // not selected: "creature1_" is no match
  roster.push_back(creature("creature4", 0, 10, 0));
  const rules::Sale sale =
      rules::sellCreatures(data, roster, "creature1_creature2_creature3_creature4_");
  EXPECT_EQ(sale.gold, 3 * (100 + 300));  // three one-star creatures of level 10
  EXPECT_EQ(sale.ids, (std::vector<std::string>{"creature4", "creature3", "creature1"}));
  ASSERT_EQ(roster.size(), 2u);
  EXPECT_EQ(roster.at(0)->id, "creature2");
  EXPECT_EQ(roster.at(1)->id, "creature11");

  EXPECT_TRUE(rules::inSelection("a_b_", "b"));
  EXPECT_FALSE(rules::inSelection("ab_", "b"));
  EXPECT_FALSE(rules::inSelection("a_b_", ""));
  // A team member is never sold, whatever the selection says.
  CreatureRoster team;
  team.push_back(creature("creature9", 1, 50, 3));
  EXPECT_EQ(rules::sellCreatures(data, team, "creature9_").gold, 0);
  EXPECT_EQ(team.size(), 1u);
}

TEST(StoreRules, ThreeExchangesADayAtRisingPrices) {
  std::string log = "_";
  int cash = 10, gold = 0;
  for (int price = 1; price <= 3; ++price) {
    const int m = rules::exchangeIndex(log);
    EXPECT_EQ(m, price);
    EXPECT_EQ(rules::exchangesLeft(m), 4 - price);
    const rules::Exchange e = rules::exchangeGold(cash, gold, log);
    ASSERT_EQ(e.result, rules::Exchange::Result::kDone);
    EXPECT_EQ(e.price, price);
    EXPECT_EQ(e.cash, cash - price);
    EXPECT_EQ(e.gold, gold + 6000);
    cash = e.cash, gold = e.gold, log = e.levelTimes;
  }
  EXPECT_EQ(log, "__buyGold__buyGold__buyGold_");
  EXPECT_EQ(cash, 4);
  rules::Exchange e = rules::exchangeGold(cash, gold, log);
  EXPECT_EQ(e.result, rules::Exchange::Result::kNoneLeft);
  EXPECT_EQ(e.cash, 4);
  EXPECT_EQ(e.gold, 18000);
  EXPECT_EQ(e.levelTimes, log);
  // The day change writes "_": the price is 1 again.
  EXPECT_EQ(rules::exchangeIndex("_"), 1);
  // Stage tokens in the same log do not count.
  EXPECT_EQ(rules::exchangeIndex("__level3__level3__buyGold_"), 2);
  // An empty log (a damaged store) is no free exchange.
  EXPECT_EQ(rules::exchangeIndex(""), 1);
}

TEST(StoreRules, ExchangeWithTooFewDiamonds) {
  // Two diamonds and one exchange made: the second (price 2) succeeds and leaves 0.
  rules::Exchange e = rules::exchangeGold(2, 100, "__buyGold_");
  EXPECT_EQ(e.result, rules::Exchange::Result::kDone);
  EXPECT_EQ(e.cash, 0);
  EXPECT_EQ(e.gold, 6100);
  e = rules::exchangeGold(1, 100, "__buyGold_");
  EXPECT_EQ(e.result, rules::Exchange::Result::kNoCash);
  EXPECT_EQ(e.cash, 1);
  EXPECT_EQ(e.gold, 100);
  EXPECT_EQ(e.levelTimes, "__buyGold_");
  EXPECT_EQ(rules::exchangeGold(5, 2147483000, "_").gold, 2147483647);
}

}  // namespace
