// The ability framework (trigger roll, standard attack, knock-back, thorns) and the catalogue.

#include "game/screens/battle/ability.h"

#include "game/screens/battle/abilities.h"
#include "tests/game/battle/battle_test_env.h"
#include "tests/support/param_name.h"

namespace battletest {
namespace {

// Builds small teams of actors, lets one of them act through its ability and compares hp,
// location, marks and list order with worked numbers. An actor is made from species, side (0 own,
// 1 enemy), slot and, where the roll matters, a forced outcome. Unless a test changes them, actors
// start with 100 hp and a strike takes 10. Opponent lists go to attackCreature and own teams to
// cureHpCreature; for healers the first call must come before the second, which may need the
// opponents it saved.
class AbilityTest : public BattleTest {};

// A chance below 0 never hits and one of 1 or more always does. In between the size of the chance
// plays no part: 0 and 0.7 both hit exactly when the draw is 0. A draw is spent even when the
// outcome is certain, which keeps the random sequence in step.
TEST_F(AbilityTest, TriggerRollIsOneDrawOfZeroOrOne) {
  struct Case {
    float p;
    int hitsOf1000;  // -1: exactly the draws that came up 0
  };
  for (Case c : {Case{-0.5f, 0}, Case{0, -1}, Case{0.7f, -1}, Case{1.0f, 1000}, Case{3, 1000}}) {
    eng::Random::shared().seed(7);
    std::vector<int> expected;
    for (int i = 0; i < 1000; ++i) expected.push_back(static_cast<int>(Helper::getRandom(2)));
    // Seeding again with the same value replays the recorded draws, so hits can be compared with
    // the zeros in them, and it starts the draw count afresh.
    eng::Random::shared().seed(7);
    Ability ability(nullptr);
    int hits = 0, zeros = 0;
    for (int i = 0; i < 1000; ++i) {
      hits += ability.getRandomPoint(c.p);
      zeros += expected[i] == 0;
    }
    EXPECT_EQ(hits, c.hitsOf1000 < 0 ? zeros : c.hitsOf1000) << c.p;
    EXPECT_EQ(draws(), 1000u);
  }
}

TEST_F(AbilityTest, StandardAttackHitsTheFirstAtTheFrontLocation) {
  auto a = actor(76, 0, 1);
  auto dead = actor(0, 1, 1);
  auto front = actor(0, 1, 2);
  auto stacked = actor(0, 1, 3);
  dead->location = BaseActor::kDeadLocation;
  dead->hp = 0;
  // Two actors now share location 2, and the one earlier in the list takes the strike. The result
  // therefore depends on the order the caller passes in.
  stacked->location = 2;
  // As the battle sorts it: by location, the dead last.
  auto targets = list({front, stacked, dead});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(front->hp, 90);
  EXPECT_EQ(stacked->hp, 100);
}

TEST_F(AbilityTest, StandardAttackOnAnAllDeadTeamHitsTheFirstOfTheLastLocation) {
  auto a = actor(0, 0, 1);
  auto d1 = actor(0, 1, 1);
  auto d2 = actor(0, 1, 2);
  for (auto* d : {d1.get(), d2.get()}) {
    d->hp = 0;
    d->location = BaseActor::kDeadLocation;
  }
  auto targets = list({d1, d2});
  // The strike does land on a dead actor here, so the child count is the proof that it leaves no
  // number or effect in the layer.
  size_t children = layer()->getChildrenCount();
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(d1->hp, 0);
  EXPECT_EQ(d2->hp, 0);
  EXPECT_EQ(layer()->getChildrenCount(), children);
}

TEST_F(AbilityTest, HomeSlotSortIsStable) {
  auto a = actor(0, 1, 3);
  auto b = actor(0, 1, 1);
  auto c = actor(0, 1, 3);
  // Equal ids give a and c the same home slot. They must keep their order from the list, a before
  // c, while b moves to the front from the middle.
  c->id = "enemy3";
  a->id = "enemy3";
  auto l = list({a, b, c});
  Ability::sortArray(l.get());
  EXPECT_EQ(l->at(0), b.get());
  EXPECT_EQ(l->at(1), a.get());
  EXPECT_EQ(l->at(2), c.get());
}

// The second push would lead from 3 to 5 and is cut to 4. The view moves along with it, 100 points
// a slot away from the centre at 512: enemies to the right, own actors to the left, so slot 4 lies
// at 912 or 112.
TEST_F(AbilityTest, KnockBackStopsAtSlotFourAndMovesTheView) {
  auto a = actor(2, 0, 1);
  auto t = actor(0, 1, 2);
  a->ability->attackBack(t.get(), 1);
  EXPECT_EQ(t->location, 3);
  a->ability->attackBack(t.get(), 2);
  EXPECT_EQ(t->location, 4);
  EXPECT_FLOAT_EQ(t->view->getPositionX(), 512 + 400);
  auto p = actor(0, 0, 3);
  a->ability->attackBack(p.get(), 5);
  EXPECT_EQ(p->location, 4);
  EXPECT_FLOAT_EQ(p->view->getPositionX(), 512 - 400);
}

TEST_F(AbilityTest, BackLocationFollowsTheWindowOffset) {
  driver().director().setWindowSize({1366, 768});
  // The offset is half the width beyond 1024: (1366 - 1024) / 2 = 171. Slot 1 of the own side lies
  // 100 left of 512, slot 2 of the enemy side 200 right of it.
  EXPECT_EQ(Ability::backLocation(1, 0), 412 + 171);
  EXPECT_EQ(Ability::backLocation(2, 1), 712 + 171);
}

struct ThornCase {
  int species;
  int selfLoss;
};

class ThornTest : public BattleTest, public testing::WithParamInterface<ThornCase> {};

// The target's species sets the loss, but the attacker's roll decides whether it happens and the
// attacker's reduction softens it. For species 13 a reduction of 0.5 turns 15 into 7.5, cut to 7,
// which is what the whole-number division in the expectation gives. Species 11 and 18 have no
// thorns and bound the range from both sides.
TEST_P(ThornTest, AttackerHurtsItselfByTheTargetsSpecies) {
  const ThornCase& c = GetParam();
  auto a = actor(0, 0, 1, kAlways);
  auto t = actor(c.species, 1, 1);
  a->ability->backHurt(t.get());
  EXPECT_EQ(a->hp, 100 - c.selfLoss);
  EXPECT_EQ(t->hitEffect, c.selfLoss ? "fighting_antiinjury" : "");
  // With the attacker's own reduction.
  auto b = actor(0, 0, 2, kAlways);
  b->damageReduction = 0.5f;
  b->ability->backHurt(t.get());
  EXPECT_EQ(b->hp, 100 - c.selfLoss / 2);
  // A missed roll does nothing.
  auto m = actor(0, 0, 3, kNever);
  m->ability->backHurt(t.get());
  EXPECT_EQ(m->hp, 100);
}

INSTANTIATE_TEST_SUITE_P(Species, ThornTest,
                         testing::Values(ThornCase{12, 8}, ThornCase{13, 15}, ThornCase{14, 40},
                                         ThornCase{15, 40}, ThornCase{16, 60}, ThornCase{17, 60},
                                         ThornCase{11, 0}, ThornCase{18, 0}),
                         testsupport::ReadableName());

// The thorns cost 60 against 30 hp, so the attacker ends at 0 rather than below. Its own strike
// still lands, and its location is left alone: the ability does not move anyone to the dead.
TEST_F(AbilityTest, ThornHitCanKillTheAttacker) {
  auto a = actor(76, 0, 1, kAlways);
  a->hp = 30;
  auto t = actor(16, 1, 1);
  auto targets = list({t});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(a->hp, 0);
  EXPECT_EQ(a->location, 1);  // counted dead by the battle, later
  EXPECT_EQ(t->hp, 90);
}

TEST_F(AbilityTest, AttackAllHitsEveryoneInHomeSlotOrder) {
  auto a = actor(36, 0, 1, kAlways);
  // With 100 attack each living enemy loses 30, a share of 0.3. The small default attack would
  // make the share harder to tell from rounding.
  a->attack = 100;
  auto e3 = actor(0, 1, 3);
  auto e1 = actor(0, 1, 1);
  auto dead = actor(0, 1, 2);
  dead->hp = 0;
  dead->location = BaseActor::kDeadLocation;
  auto targets = list({e3, e1, dead});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(e1->hp, 70);
  EXPECT_EQ(e3->hp, 70);
  EXPECT_EQ(dead->hp, 0);
  // The caller's own list is reordered by home slot, and the dead one takes its place in the
  // middle instead of going last.
  EXPECT_EQ(targets->at(0), e1.get());
  EXPECT_EQ(targets->at(1), dead.get());
  EXPECT_EQ(targets->at(2), e3.get());
}

// Species 2 pushes by two slots, from 1 to 3, and then from 3 to 5, which is cut to 4. With nobody
// else to strike, the lone opponent keeps its hp both times, even once it can be pushed no
// further.
TEST_F(AbilityTest, AttackBackAgainstALoneOpponentOnlyPushes) {
  auto a = actor(2, 0, 1, kAlways);
  auto t = actor(0, 1, 1);
  auto targets = list({t});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(t->hp, 100);
  EXPECT_EQ(t->location, 3);
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(t->location, 4);
  EXPECT_EQ(t->hp, 100);
}

TEST_F(AbilityTest, AttackBackPushesTheFrontAndStrikesIt) {
  auto a = actor(30, 0, 1, kAlways);
  auto e1 = actor(0, 1, 1);
  auto e2 = actor(0, 1, 2);
  auto targets = list({e1, e2});
  // A push of one slot moves e1 from 1 to 2, and the same e1 is then struck although e2 now stands
  // beside it.
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(e1->location, 2);  // now stacked with e2
  EXPECT_EQ(e1->hp, 90);
  EXPECT_EQ(e1->hitEffect, "");  // shown with the hit
  // All on one location: nobody is pushed.
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(e1->location, 2);
  EXPECT_EQ(e2->location, 2);
  EXPECT_EQ(e1->hp, 80);
}

TEST_F(AbilityTest, AttackLastStrikesTheLastLivingOne) {
  auto a = actor(42, 0, 1, kAlways);
  auto e1 = actor(0, 1, 1);
  auto e2 = actor(0, 1, 2);
  auto dead = actor(0, 1, 3);
  // Only the location is changed, the hp stays above 0. That e2 is struck shows that death is read
  // from the location.
  dead->location = BaseActor::kDeadLocation;
  auto targets = list({e1, e2, dead});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(e1->hp, 100);
  EXPECT_EQ(e2->hp, 90);
}

// mainLoss is what the front actor loses, stackedLoss what the second one loses when it does or
// does not share the front's location.
struct SplashCase {
  bool stacked;
  int mainLoss, stackedLoss;
};

class SplashTest : public BattleTest, public testing::WithParamInterface<SplashCase> {};

// With the rolls forced to hit, the second actor loses 20 when stacked, twice the main hit, and
// nothing on a slot of its own. The front one takes its 10 either way.
TEST_P(SplashTest, TwoRollsSplashOnTheFrontSlot) {
  const SplashCase& c = GetParam();
  auto a = actor(6, 0, 1, kAlways);
  auto e1 = actor(0, 1, 1);
  auto e2 = actor(0, 1, 2);
  if (c.stacked) e2->location = 1;
  auto targets = list({e1, e2});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(e1->hp, 100 - c.mainLoss);
  EXPECT_EQ(e2->hp, 100 - c.stackedLoss);
}

INSTANTIATE_TEST_SUITE_P(Values, SplashTest,
                         testing::Values(SplashCase{true, 10, 20}, SplashCase{false, 10, 0}),
                         testsupport::ReadableName());

TEST_F(AbilityTest, QuantumCannonStrikesTheLowestHpTheEarlierOfATie) {
  auto a = actor(48, 0, 1, kAlways);
  auto e1 = actor(0, 1, 1);
  auto e2 = actor(0, 1, 2);
  auto e3 = actor(0, 1, 3);
  auto dead = actor(0, 1, 4);
  // An hp of 0 is the lowest in the list, so a search that did not skip the dead would pick this
  // one.
  dead->hp = 0;
  dead->location = BaseActor::kDeadLocation;
  e2->hp = 40;
  e3->hp = 40;
  auto targets = list({e1, e2, e3, dead});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(e1->hp, 100);
  EXPECT_EQ(e2->hp, 30);
  EXPECT_EQ(e3->hp, 40);
}

TEST_F(AbilityTest, BrutalHealsTheOwnerAndStrikes) {
  auto a = actor(62, 0, 1, kAlways);
  // The owner starts below its maximum, or the cap would hide the heal. 50 + 12 makes 62, and the
  // strike of 40 lands as well.
  a->hp = 50;
  a->attack = 40;
  auto e1 = actor(0, 1, 1);
  auto targets = list({e1});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(a->hp, 62);  // int(40 x 0.3)
  EXPECT_EQ(e1->hp, 60);
}

TEST_F(AbilityTest, CurePercentHpHealsInsteadOfStriking) {
  auto a = actor(14, 0, 1, kAlways);
  a->hp = 50;
  auto e1 = actor(0, 1, 1);
  auto targets = list({e1});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(a->hp, 60);
  EXPECT_EQ(e1->hp, 100);
}

// The splash has to look through the whole list: e2 on its own slot is passed over and e3 after it
// is still found. One source remembers one slowed target, so slowing e3 last replaces e1, which
// keeps its delay.
TEST_F(AbilityTest, BloodlustSlowsAndStrikesThoseStackedBehind) {
  auto a = actor(27, 0, 1, kAlways);
  auto e1 = actor(0, 1, 1);
  auto e2 = actor(0, 1, 2);
  auto e3 = actor(0, 1, 3);
  e3->location = 1;  // stacked on the front, behind e2 in the list
  auto targets = list({e1, e2, e3});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(e1->hp, 90);
  EXPECT_EQ(e2->hp, 100);
  EXPECT_EQ(e3->hp, 90);
  EXPECT_EQ(e3->delay, 33);
  EXPECT_EQ(a->slowedTarget, e3.get());  // the front's slow is orphaned
  EXPECT_EQ(e1->delay, 33);
}

// Healers: the strike saves the list, the action on the own team heals or falls back.
TEST_F(AbilityTest, HealersFallBackToAStrikeOnTheSavedOpponents) {
  for (int species : {52, 38, 21}) {
    auto a = actor(species, 0, 3, kNever);
    auto mate = actor(0, 0, 1);
    mate->hp = 10;
    auto e1 = actor(0, 1, 1);
    auto own = list({mate, a});
    auto targets = list({e1});
    // For these species the first call only saves the opponents, hence the unchanged 100. The
    // strike comes from the second call, once the heal's roll has missed, and the wounded mate
    // gets nothing.
    a->ability->attackCreature(targets.get());
    EXPECT_EQ(e1->hp, 100) << species;
    a->ability->cureHpCreature(own.get());
    EXPECT_EQ(e1->hp, 90) << species;
    EXPECT_EQ(mate->hp, 10) << species;
  }
}

// The shares are 1.0 for the healer, 0.3 for low and 0 for the dead one. Sorting puts the dead
// first, so the heal has to step past it, and 30 + 23 makes 53.
TEST_F(AbilityTest, MoonHealingHealsTheLivingOneWithTheLowestShare) {
  auto a = actor(53, 0, 2, kAlways);
  a->attack = 20;
  auto dead = actor(0, 0, 1);
  dead->hp = 0;
  dead->location = BaseActor::kDeadLocation;
  auto low = actor(0, 0, 3);
  low->hp = 30;
  auto own = list({a, low, dead});
  a->ability->cureHpCreature(own.get());
  EXPECT_EQ(own->at(0), dead.get());  // sorted by hp / maxHp, the dead first
  EXPECT_EQ(low->hp, 53);             // int(20 x 1.15)
  EXPECT_EQ(dead->hp, 0);
}

TEST_F(AbilityTest, IllusionThatMissesDoesNothing) {
  auto a = actor(45, 0, 1, kNever);
  auto mate = actor(0, 0, 2);
  mate->hp = 10;
  auto e1 = actor(0, 1, 1);
  auto own = list({a, mate});
  auto targets = list({e1});
  a->ability->attackCreature(targets.get());
  // Counted after the first call, so that draws made there do not mix with the single roll of the
  // heal.
  uint64_t before = draws();
  a->ability->cureHpCreature(own.get());
  EXPECT_EQ(draws() - before, 1u);  // the roll only
  EXPECT_EQ(e1->hp, 100);
  EXPECT_EQ(mate->hp, 10);
  // A miss leaves the list unsorted too, since mate with its lower share would otherwise come
  // first. Unlike the healers above, this one has no strike to fall back on.
  EXPECT_EQ(own->at(0), a.get());
}

TEST_F(AbilityTest, IllusionThatHitsSortsAndHealsTheFirstLiving) {
  auto a = actor(47, 0, 1, kAlways);
  auto mate = actor(0, 0, 2);
  mate->hp = 10;
  auto own = list({a, mate});
  auto targets = list({actor(0, 1, 1)});
  a->ability->attackCreature(targets.get());
  a->ability->cureHpCreature(own.get());
  EXPECT_EQ(own->at(0), mate.get());
  EXPECT_EQ(mate->hp, 25);  // int(100 x 0.15)
}

// From slot 4, m3 is one ahead and m2 two ahead, and each gains the full attack of 30. m1 at three
// ahead and the healer itself get nothing.
TEST_F(AbilityTest, ChakraHealsThoseOneOrTwoSlotsAhead) {
  auto a = actor(38, 0, 4, kAlways);
  a->attack = 30;
  auto m1 = actor(0, 0, 1);
  auto m2 = actor(0, 0, 2);
  auto m3 = actor(0, 0, 3);
  for (auto* m : {m1.get(), m2.get(), m3.get(), a.get()}) m->hp = 10;
  auto own = list({m1, m2, m3, a});
  a->ability->cureHpCreature(own.get());
  EXPECT_EQ(m1->hp, 10);
  EXPECT_EQ(m2->hp, 40);
  EXPECT_EQ(m3->hp, 40);
  EXPECT_EQ(a->hp, 10);
}

// The base heal is 30. The actor with a heal cut of 0.5 gets 15 of it and goes from 10 to 25. The
// dead one gains hp but keeps its dead location, so it does not return to the fight.
TEST_F(AbilityTest, CurePercentDamageHealsEveryoneTheDeadIncluded) {
  auto a = actor(21, 0, 1, kAlways);
  a->attack = 50;
  a->hp = 10;
  auto dead = actor(0, 0, 2);
  dead->hp = 0;
  dead->location = BaseActor::kDeadLocation;
  auto cut = actor(0, 0, 3);
  cut->hp = 10;
  cut->healCut = 0.5;
  auto own = list({a, dead, cut});
  size_t children = layer()->getChildrenCount();
  a->ability->cureHpCreature(own.get());
  EXPECT_EQ(a->hp, 40);  // int(50 x 0.6)
  EXPECT_EQ(cut->hp, 25);
  EXPECT_EQ(dead->hp, 30) << "the dead are healed too";
  EXPECT_EQ(dead->location, BaseActor::kDeadLocation);
  // Numbers for the two living ones only (each in its own UI layer), plus their particles.
  EXPECT_GE(layer()->getChildrenCount(), children + 2);
}

TEST_F(AbilityTest, OnHitExtras) {
  struct Case {
    int species;
    int extraLoss;
  };
  for (Case c : {Case{18, 3}, Case{22, 8}, Case{8, 30}, Case{10, 70}}) {
    auto a = actor(c.species, 0, 1, kAlways);
    auto t = actor(0, 1, 1);
    t->maxHp = 100;
    // Calling cast() directly leaves out the standard strike, so the loss is the extra alone.
    a->ability->cast(t.get());
    EXPECT_EQ(t->hp, 100 - c.extraLoss) << c.species;
  }
}

// The mark carries the target's species 7, not the caster's 26, and the target is recorded as its
// own slowed target. The slow is still on at 299 s and gone at 300.1 s, so its term is 300 s.
TEST_F(AbilityTest, IceRageSlowsTheTargetWithItsOwnMarkForTheWholeBattle) {
  auto a = actor(26, 0, 1, kAlways);
  auto t = actor(7, 1, 1);
  a->ability->cast(t.get());
  EXPECT_EQ(t->debuffs, "7_");
  EXPECT_EQ(t->slowedTarget, t.get());
  EXPECT_EQ(t->delay, 33);
  driver().stepSeconds(299);
  EXPECT_EQ(t->delay, 33);
  driver().stepSeconds(1.1);
  EXPECT_EQ(t->delay, 0);
}

TEST_F(AbilityTest, OutburstCutsHeals) {
  auto a = actor(5, 0, 1, kAlways);
  auto t = actor(0, 1, 1);
  a->ability->cast(t.get());
  EXPECT_DOUBLE_EQ(t->healCut, 0.5);
  EXPECT_EQ(t->debuffs, "5_");
}

TEST_F(AbilityTest, TwoLolShareTheShareOfTheLastConstructed) {
  auto first = actor(68, 0, 1, kAlways);
  // The share is static, and this second actor overwrites the value for both. It must be made
  // before the first one casts, which then works with 0.65: 7 + 17.55 = 24.55, cut to 24.
  auto second = actor(71, 1, 2, kAlways);
  EXPECT_FLOAT_EQ(Lol::_lol(), 0.65f);
  auto t = actor(0, 1, 1);
  t->interval = 66;
  t->turn = 2;
  t->clockBase = 7;
  TimerHelper::fightTime() = 100;
  first->ability->cast(t.get());
  // int(7 + (100 - (66 + 7)) x 0.65) = int(7 + 17.55)
  EXPECT_EQ(t->clockBase, 24);
}

struct SoulCase {
  int hpAfterHit;
  bool killed;
};

class SoulPowerTest : public BattleTest, public testing::WithParamInterface<SoulCase> {};

TEST_P(SoulPowerTest, KillsBelowTheThresholdAfterTheHit) {
  auto a = actor(35, 0, 1, kAlways);
  auto e1 = actor(0, 1, 1);
  auto e2 = actor(0, 1, 2);
  // The strike takes 10 first, so 10 is added to reach the wanted hp at the moment of the check.
  // For the case of 19 the actor starts at 29, drops to 19, falls below the fifth of 100 and is
  // killed.
  e1->hp = GetParam().hpAfterHit + 10;
  auto targets = list({e1, e2});
  a->ability->attackCreature(targets.get());
  EXPECT_EQ(e1->hp, GetParam().killed ? 0 : GetParam().hpAfterHit);
}

// 20 of 100 is not below 0.2f in single precision (in double 0.2 < 0.2f would hold).
INSTANTIATE_TEST_SUITE_P(Values, SoulPowerTest,
                         testing::Values(SoulCase{19, true}, SoulCase{20, false},
                                         SoulCase{50, false}, SoulCase{1, true}),
                         testsupport::ReadableName());

// Nothing is cast: the reduction is there as soon as the actor is made. The exact comparison with
// 0.15f would fail if the value were kept as the double 0.15.
TEST_F(AbilityTest, ProtectSetsTheOwnersReductionInSinglePrecision) {
  auto a = actor(64, 1, 1);
  EXPECT_EQ(a->damageReduction, 0.15f);
}

}  // namespace
}  // namespace battletest
