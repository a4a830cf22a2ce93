// Growth points, the pending points of the feeding screen and the paid refund.
#include <gtest/gtest.h>

#include "game/model/owned_creature.h"
#include "game/rules/growth.h"

namespace {

OwnedCreature creature(int species, int level, int damage, int hp, int speed) {
  OwnedCreature c;
  c.category = species;
  c.level = level;
  c.addDamage = damage;
  c.addHp = hp;
  c.addSpeed = speed;
  return c;
}

struct AllowanceCase {
  int species, level, spent, free;
};

TEST(GrowthRules, AllowanceBySpecies) {
  const AllowanceCase cases[] = {
      {0, 12, 5, 7},   {0, 12, 12, 0},  {71, 10, 0, 10}, {72, 10, 0, 20},
      {73, 10, 0, 30}, {74, 10, 0, 40}, {74, 10, 40, 0}, {74, 11, 40, 4},
      {75, 10, 0, 50}, {76, 10, 0, 10}, {0, 12, 20, 0},  // more stored than allowed (an old or
                                                         // edited store) shows none free
  };
  for (const AllowanceCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "species " << k.species << " level " << k.level);
    const OwnedCreature c = creature(k.species, k.level, k.spent, 0, 0);
    EXPECT_EQ(rules::freePoints(c), k.free);
  }
  EXPECT_EQ(rules::growthPointsPerLevel(72), 2);
  EXPECT_EQ(rules::growthPointsPerLevel(75), 5);
  EXPECT_EQ(rules::growthPointsPerLevel(71), 1);
  EXPECT_EQ(rules::growthPointsPerLevel(76), 1);
}

TEST(GrowthRules, BlinkingMarkerWhileFewerPointsSpentThanTheLevel) {
  EXPECT_FALSE(rules::hasUnspentPoints(creature(0, 10, 4, 3, 3)));
  EXPECT_TRUE(rules::hasUnspentPoints(creature(0, 10, 4, 3, 2)));
  // The marker follows the level, not the hero rate: 10 of 40 spent on species 74 shows none.
  EXPECT_FALSE(rules::hasUnspentPoints(creature(74, 10, 10, 0, 0)));
}

TEST(GrowthRules, PendingPointsKeepTheirSumAndCommitOnce) {
  OwnedCreature c = creature(0, 3, 1, 0, 0);
  rules::PendingPoints p = rules::PendingPoints::of(c);
  EXPECT_EQ(p.free, 2);
  EXPECT_FALSE(p.down(rules::Stat::kHp));  // nothing pending
  EXPECT_TRUE(p.up(rules::Stat::kHp));
  EXPECT_TRUE(p.up(rules::Stat::kSpeed));
  EXPECT_FALSE(p.up(rules::Stat::kDamage));  // none left
  EXPECT_EQ(p.free + p.damage + p.hp + p.speed, 2);
  EXPECT_TRUE(p.down(rules::Stat::kSpeed));
  EXPECT_TRUE(p.up(rules::Stat::kDamage));
  p.commitTo(c);
  EXPECT_EQ(c.addDamage, 2);
  EXPECT_EQ(c.addHp, 1);
  EXPECT_EQ(c.addSpeed, 0);
  EXPECT_EQ(p.damage + p.hp + p.speed, 0);
  p.commitTo(c);  // a second commit adds nothing
  EXPECT_EQ(rules::spentPoints(c), 3);
  EXPECT_EQ(rules::freePoints(c), 0);
}

TEST(GrowthRules, RefundCostsExactlyTenDiamonds) {
  OwnedCreature c = creature(0, 12, 4, 3, 2);
  int cash = 9;
  EXPECT_EQ(rules::checkRefund(c, cash), rules::RefundRefusal::kNoCash);
  EXPECT_FALSE(rules::refund(c, cash));
  EXPECT_EQ(cash, 9);
  EXPECT_EQ(rules::spentPoints(c), 9);
  cash = 10;
  EXPECT_TRUE(rules::refund(c, cash));
  EXPECT_EQ(cash, 0);
  EXPECT_EQ(rules::spentPoints(c), 0);
  EXPECT_EQ(rules::freePoints(c), 12);
  // Nothing spent: nothing to refund, whatever is held.
  cash = 100;
  EXPECT_EQ(rules::checkRefund(c, cash), rules::RefundRefusal::kNothingSpent);
  EXPECT_FALSE(rules::refund(c, cash));
  EXPECT_EQ(cash, 100);
}

}  // namespace
