// Evolution: the successor table, the conditions, the price and what the new creature keeps.
#include <gtest/gtest.h>

#include "game/model/owned_creature.h"
#include "game/model/user_profile.h"
#include "game/rules/evolution.h"

namespace {

// The flag picks the branch. Species 1 becomes 2 or 3; a species with a single successor gives the
// same answer for both, and -1 means there is none, also for a species number of -1.
TEST(EvolutionRules, SuccessorTable) {
  struct Case {
    int species;
    int first, second;
  };
  const Case cases[] = {
      {0, 1, 1},    {1, 2, 3},    {2, 4, 4},    {3, 5, 5},    {4, -1, -1},  {5, -1, -1},
      {43, 44, 45}, {42, 43, 43}, {47, -1, -1}, {48, 49, 49}, {50, 51, 51}, {51, -1, -1},
      {72, 73, 73}, {74, 75, 75}, {75, -1, -1}, {76, -1, -1}, {91, -1, -1}, {-1, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.species);
    EXPECT_EQ(rules::evolutionTree(k.species, true), k.first);
    EXPECT_EQ(rules::evolutionTree(k.species, false), k.second);
  }
  // Below 48 the second species in each group of six forks: 1, 7, 13 and so on up to 43. From 48
  // on none does, although 49 % 6 is also 1.
  for (int s = 0; s < 92; ++s) EXPECT_EQ(rules::isForking(s), s < 48 && s % 6 == 1) << s;
}

// Everything sits exactly on the threshold: level at the cap, gold equal to the price and four
// stones of the kind asked for. Each case can then break one condition and know which one decided
// the result.
struct Fixture {
  CreatureBaseData species;
  OwnedCreature creature;
  UserProfile profile;
  Fixture(int number, int level) {
    species.maxLevel = 20;
    species.evolutionStuff = "二阶进化石";
    species.evolutionStuffCount = 4;
    species.evolutionGold = 500;
    creature.category = number;
    creature.level = level;
    profile.gold = 500;
    profile.stuffBlue = 4;
  }
};

TEST(EvolutionRules, Conditions) {
  using C = rules::EvolutionCheck;
  // The three temporaries live until the whole comparison is done, so the references passed in
  // stay valid.
  EXPECT_EQ(rules::checkEvolution(Fixture(2, 20).species, Fixture(2, 20).creature,
                                  Fixture(2, 20).profile),
            C::kReady);
  {
    Fixture f(2, 19);  // one level below the cap, whatever it holds
    f.profile.gold = 1000000;
    f.profile.stuffBlue = 99;
    EXPECT_EQ(rules::checkEvolution(f.species, f.creature, f.profile), C::kBelowMaxLevel);
  }
  {
    Fixture f(2, 20);
    f.profile.gold = 499;
    EXPECT_EQ(rules::checkEvolution(f.species, f.creature, f.profile), C::kShortGold);
    EXPECT_TRUE(rules::evolutionButtonDimmed(f.species, f.profile));
  }
  {
    Fixture f(2, 20);
    f.profile.stuffBlue = 3;
    f.profile.stuffGreen = 50;  // another kind does not help
    EXPECT_EQ(rules::checkEvolution(f.species, f.creature, f.profile), C::kShortStones);
    EXPECT_TRUE(rules::evolutionButtonDimmed(f.species, f.profile));
  }
  {
    Fixture f(2, 20);
    f.species.evolutionStuff = "";
    EXPECT_EQ(rules::checkEvolution(f.species, f.creature, f.profile), C::kNoMaterial);
  }
  {
    Fixture f(2, 20);
    f.species.evolutionStuff = "龙鳞";  // not a stone kind: no stones needed
    f.profile.stuffBlue = 0;
    EXPECT_EQ(rules::checkEvolution(f.species, f.creature, f.profile), C::kReady);
    EXPECT_FALSE(rules::evolutionButtonDimmed(f.species, f.profile));
  }
  {
    // All costs are met, but species 1 forks, so the check asks for a choice instead of answering
    // kReady.
    Fixture f(1, 20);
    EXPECT_EQ(rules::checkEvolution(f.species, f.creature, f.profile), C::kChoice);
  }
  for (int last : {4, 5, 51, 75, 76, 91}) {  // data naming a stone does not make a successor
    Fixture f(last, 20);
    EXPECT_EQ(rules::checkEvolution(f.species, f.creature, f.profile), C::kNoSuccessor) << last;
  }
}

// The first payment leaves 700 - 500 = 200 gold and 6 - 4 = 2 stones. That is too little for a
// second, which must fail without taking either part.
TEST(EvolutionRules, PaymentTakesStonesAndGoldOrNothing) {
  Fixture f(2, 20);
  f.profile.gold = 700;
  f.profile.stuffBlue = 6;
  EXPECT_TRUE(rules::payEvolution(f.species, f.profile));
  EXPECT_EQ(f.profile.gold, 200);
  EXPECT_EQ(f.profile.stuffBlue, 2);
  EXPECT_FALSE(rules::payEvolution(f.species, f.profile));
  EXPECT_EQ(f.profile.gold, 200);
  EXPECT_EQ(f.profile.stuffBlue, 2);
}

// Id and slot survive in both cases, so the team keeps its place for the creature. Spent growth
// points are cleared in both, even for a hero who stays at level 30.
TEST(EvolutionRules, HeroesKeepLevelAndExpOthersStartAgain) {
  OwnedCreature hero;
  hero.id = "creature7";
  hero.category = 52;
  hero.level = 30;
  hero.ex = 12345;
  hero.location = 3;
  hero.addDamage = 10;
  hero.addHp = 10;
  hero.addSpeed = 10;
  auto h = rules::evolvedCreature(hero, 53);
  EXPECT_EQ(h->id, "creature7");
  EXPECT_EQ(h->category, 53);
  EXPECT_EQ(h->level, 30);
  EXPECT_EQ(h->ex, 12345);
  EXPECT_EQ(h->location, 3);
  EXPECT_EQ(h->addDamage + h->addHp + h->addSpeed, 0);

  // The copy differs from the hero only in its species, so the species alone decides whether level
  // and exp are reset.
  OwnedCreature regular = hero;
  regular.category = 2;
  auto r = rules::evolvedCreature(regular, 4);
  EXPECT_EQ(r->category, 4);
  EXPECT_EQ(r->level, 1);
  EXPECT_EQ(r->ex, 0);
  EXPECT_EQ(r->location, 3);
  EXPECT_EQ(r->addDamage + r->addHp + r->addSpeed, 0);
}

}  // namespace
