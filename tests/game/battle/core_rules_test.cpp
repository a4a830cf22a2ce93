// The battle's rules on the core alone: battle values, species modifiers and the flag bonus,
// hp changes, damage, healing, slows, heal cuts and their marks, the trigger roll, target
// choice, knock-back, thorns and the ability catalogue. Every species here has attack 10, hp
// 100 and an action interval of 66 unless a case says otherwise.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/rules/battle/battle_core.h"
#include "game/rules/battle/battle_ops.h"
#include "game/rules/battle/species_rules.h"
#include "tests/support/param_name.h"

namespace {

using battle::EventKind;
using battle::kDeadLocation;

// Trigger chances that leave nothing to the seed. A roll draws 0 or 1 and hits when the draw is
// not above the chance: 1 hits on both draws, -1 on neither, and a chance from 0 to just below 1
// hits on the draw of 0 alone.
constexpr float kAlways = 1.0f;
constexpr float kNever = -1.0f;

// One creature of a line-up. Its place in the list handed to build(), not its slot, gives the
// index a case uses later.
struct Member {
  int species;
  int slot;
};

// Builds a battle state with init() and then lets each case call the operations on it directly,
// between frames. Creatures are numbered friends first, then enemies, both in list order; side 0
// is the player's team and side 1 the enemies.
class CoreRules : public testing::Test {
 protected:
  CoreRules() {
    // One row for each species index from 0 to 91; creatures look up their row by that index.
    species_.resize(92);
    for (auto& s : species_) {
      s.present = true;
      s.attack = 10;
      s.stamina = 10;
      s.speed = 100;
      // With this default every ability roll misses, though it still costs its draw. A case that
      // wants the ability raises skillChance on the built creature.
      s.skillChance = kNever;
    }
    // The battle never starts (its start movement loops): only what a case does happens, and
    // the recovery timers run on the scaled clock.
    timing_.start = battle::kLoops;
    timing_.attack.assign(92, 30);
  }

  // Friends and enemies in list order; the flag bonus on the player's team.
  void build(std::vector<Member> friends, std::vector<Member> enemies, float flag = 0) {
    battle::Setup setup;
    setup.species = &species_;
    setup.timing = &timing_;
    setup.flagBonus = flag;
    // The core takes the slot before the species, the reverse of Member. The 1 is the level.
    for (const Member& m : friends) setup.friends.push_back({m.slot, m.species, 1});
    for (const Member& m : enemies) setup.enemies.push_back({m.slot, m.species, 1});
    std::string error;
    // A failed assertion leaves build() only, not the case that called it, so the checks after it
    // still run and may fail in turn.
    ASSERT_TRUE(battle::init(s, setup, ev, &error)) << error;
    // The events of init() are dropped, so count() sees only what the case itself causes.
    ev.clear();
  }
  battle::Creature& c(int i) { return s.creatures[static_cast<size_t>(i)]; }
  // Both fields are needed for a settled death: hp 0 alone is a creature whose death is not yet
  // counted. The team's list keeps its order, so a case that depends on the dead being last calls
  // setList().
  void kill(int i) {
    c(i).hp = 0;
    c(i).location = kDeadLocation;
  }
  const battle::SpeciesRule& rule(int i) { return *battle::speciesRule(c(i).category); }
  // The ability's strike on the opponents' list as it stands (the battle sorts it first).
  void strike(int who) { rule(who).strike.fn(o, who, 1 - c(who).side); }
  // The ability's action on its own team.
  void cure(int who) {
    // The rule may have no action on its own team; its function is null then and the call does
    // nothing.
    if (rule(who).cure.fn) rule(who).cure.fn(o, who, c(who).side);
  }
  // Puts a side's list into a given order, as the battle's own sorting would have left it. The
  // entries are creature indices, not slots, and the size is written too, so a shorter order
  // shortens the list.
  void setList(int side, std::vector<int> order) {
    s.listSize[static_cast<size_t>(side)] = static_cast<int>(order.size());
    for (size_t i = 0; i < order.size(); ++i)
      s.lists[static_cast<size_t>(side)][i] = static_cast<int8_t>(order[i]);
  }
  int listAt(int side, int i) { return s.lists[static_cast<size_t>(side)][static_cast<size_t>(i)]; }
  // Runs real time at 60 frames a second. The added half rounds to the nearest frame, since a
  // product such as 4.1 x 60 may land just under 246 and would lose a frame if cut off.
  void seconds(double t) {
    const int frames = static_cast<int>(t * 60 + 0.5);
    for (int i = 0; i < frames; ++i) battle::step(s, ev);
  }
  int count(EventKind k) const {
    int n = 0;
    for (const auto& e : ev) n += e.kind == k;
    return n;
  }
  // Only the first markCount entries are in use. They come out in the order they were put on,
  // which the cases compare as well.
  std::vector<int> marks(int i) {
    return {c(i).marks.begin(), c(i).marks.begin() + c(i).markCount};
  }

  // Setup takes the species rows and the timing by pointer, so they live in the fixture beside the
  // state. A case that changes a row does so before build(), because the creatures get their
  // values there.
  std::vector<battle::SpeciesStats> species_;
  battle::Timing timing_;
  battle::State s;
  battle::Events ev;
  // Works on the s and ev above, so it is declared after them. Cases that loop assign a fresh
  // State to s in place, which keeps this valid.
  battle::Ops o{s, ev};
};

// Fractions are cut before scaling: 12 + 15.75 + 2 = 29.75 becomes 29 and then 290 hp, not 297.
// The speed is 100 + 3.5 + 4 = 107.5, and the attack 33.5 becomes 33.
TEST_F(CoreRules, BattleValuesFromLevelGrowthAndPoints) {
  battle::SpeciesStats d = species_[76];
  d.attack = 20;
  d.attackGrowth = 1.5f;
  d.stamina = 12;
  d.staminaGrowth = 2.25f;
  d.speedGrowth = 0.5f;
  EXPECT_EQ(battle::maxHpOf(d, 7, 2), 290);           // coventHp(int(12 + 2.25 x 7 + 2))
  EXPECT_DOUBLE_EQ(battle::intervalOf(d, 7, 4), 65);  // int(1 / coventSpeed(107.5) x 100)
  EXPECT_EQ(battle::attackOf(d, 7, 3), 33);           // int(20 + 1.5 x 7 + 3)
}

// What a species is expected to have once its own modifier is applied to attack 100, interval 66
// and hp 100.
struct ModifierCase {
  int species;
  int attack;
  double interval;
  int maxHp;
};

class ModifierTest : public CoreRules, public testing::WithParamInterface<ModifierCase> {};

TEST_P(ModifierTest, SpeciesModifiers) {
  const ModifierCase& m = GetParam();
  // An attack of 100 makes the modifier readable as a percentage (110 is 10% more), where the
  // usual 10 would lose small shares to truncation. The creature is built as an enemy, out of
  // reach of the flag bonus.
  species_[static_cast<size_t>(m.species)].attack = 100;
  build({}, {{m.species, 1}});
  EXPECT_EQ(c(0).attack, m.attack);
  EXPECT_DOUBLE_EQ(c(0).interval, m.interval);
  EXPECT_EQ(c(0).maxHp, m.maxHp);
  EXPECT_EQ(c(0).hp, m.maxHp);
}

// No row changes more than one of the three values, and species 91 changes none. For species 9 the
// interval is 66 - 26.4 = 39.6.
INSTANTIATE_TEST_SUITE_P(
    Species, ModifierTest,
    testing::Values(ModifierCase{0, 110, 66, 100}, ModifierCase{1, 115, 66, 100},
                    ModifierCase{2, 120, 66, 100}, ModifierCase{3, 120, 66, 100},
                    ModifierCase{4, 125, 66, 100}, ModifierCase{5, 125, 66, 100},
                    ModifierCase{9, 100, 66 - 66 * 0.4, 100},
                    ModifierCase{11, 100, 66 - 66 * 0.6, 100}, ModifierCase{32, 100, 66, 120},
                    ModifierCase{34, 100, 66, 130}, ModifierCase{44, 100, 66, 110},
                    ModifierCase{46, 100, 66, 115}, ModifierCase{48, 100, 66 - 66 * 0.15, 100},
                    ModifierCase{51, 100, 66 - 66 * 0.3, 100}, ModifierCase{91, 100, 66, 100}),
    testsupport::ReadableName());

TEST_F(CoreRules, FlagBonusForThePlayersTeamOnly) {
  // Species 32 stands on both sides, so the enemy shows the value without the bonus: 120 against
  // 132.
  build({{32, 1}, {9, 2}}, {{32, 1}}, 0.1f);
  EXPECT_EQ(c(0).maxHp, 132);  // int(120 x 1.1f)
  EXPECT_EQ(c(0).hp, 132);
  // The bonus is a float, and 0.1f widened to double is slightly more than 0.1. Writing 0.1 here
  // would miss by about 1e-7, too much for this comparison.
  EXPECT_DOUBLE_EQ(c(0).interval, 66 - 66 * static_cast<double>(0.1f));
  EXPECT_EQ(c(0).attack, 11);
  EXPECT_EQ(c(2).maxHp, 120);
  EXPECT_DOUBLE_EQ(c(2).interval, 66);
}

TEST_F(CoreRules, ProtectAndLolSharesInSinglePrecision) {
  build({{68, 1}}, {{64, 1}, {71, 2}});
  // An exact comparison, so the literal must be a float: 0.15 as a double is a different number.
  EXPECT_EQ(c(1).damageReduction, 0.15f);
  EXPECT_FLOAT_EQ(s.lolShare, 0.65f);  // the last built sets the share of every Lol
}

// The value is the new hp asked for, not a change to it.
struct SetHpCase {
  int hp, value;
  int hpAfter;
  bool shown;  // a floating number (and its height's draw) for the change
};

class SetHpTest : public CoreRules, public testing::WithParamInterface<SetHpCase> {};

// setHp() keeps the result between 0 and maxHp, so -5 is stored as 0 and 150 as 100. The draws are
// counted because an extra or missing one would shift the rolls that follow it.
TEST_P(SetHpTest, CapsAndShowsOnlyLosses) {
  const SetHpCase& t = GetParam();
  build({}, {{0, 1}});
  c(0).hp = t.hp;
  const uint64_t before = s.draws;
  o.setHp(0, t.value);
  EXPECT_EQ(c(0).hp, t.hpAfter);
  EXPECT_EQ(s.draws - before, t.shown ? 1u : 0u);
  EXPECT_EQ(count(EventKind::kHpShown), t.shown ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Values, SetHpTest,
                         testing::Values(SetHpCase{50, 150, 100, false},  // above maxHp
                                         SetHpCase{50, 100, 100, false},  // exactly maxHp
                                         SetHpCase{50, 80, 80, false},    // a gain
                                         SetHpCase{50, 30, 30, true},     // a loss
                                         SetHpCase{50, 50, 50, false},    // no change
                                         SetHpCase{50, -5, 0, true},      // death
                                         SetHpCase{0, 0, 0, false},       // already at 0
                                         SetHpCase{0, -3, 0, false}),
                         testsupport::ReadableName());

// A hit of attack x ratio + extra, cut to a whole number and lessened by the target's reduction.
// The loss is what the target's 100 hp go down by.
struct HurtCase {
  int attack;
  double ratio;
  int extra;
  float reduction;
  int loss;
};

class HurtTest : public CoreRules, public testing::WithParamInterface<HurtCase> {};

// The precision decides the result. 0.15f is a little above 0.15, so 20 x 0.15f is just over 3 in
// double and leaves 16.99, cut to 16; in float the product rounds to 3 and leaves 17.
TEST_P(HurtTest, TruncatesAndReducesInSinglePrecision) {
  const HurtCase& h = GetParam();
  build({{76, 1}}, {{76, 1}});
  c(0).attack = h.attack;
  c(1).damageReduction = h.reduction;
  o.hurt(0, 1, h.ratio, h.extra);
  EXPECT_EQ(c(1).hp, 100 - h.loss);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HurtTest,
    testing::Values(HurtCase{15, 0.5, 0, 0, 7},       // int(7.5)
                    HurtCase{10, 1.0, -20, 0, 0},     // negative damage is none
                    HurtCase{10, 0, 30, 0, 30},       // a fixed hit
                    HurtCase{10, 1.0, 0, 0.3f, 7},    // int(10 - 3): float arithmetic
                    HurtCase{20, 1.0, 0, 0.15f, 17},  // double arithmetic would give 16
                    HurtCase{5, 1.0, 0, 0.2f, 4},     // double would give 3
                    HurtCase{50, 3.0, 0, 0, 100}),
    testsupport::ReadableName());  // hp stops at 0

TEST_F(CoreRules, DeadTargetStaysAtZeroAndShowsNothing) {
  build({{76, 1}}, {{76, 1}});
  // The target is already dead, so the hit must cost no draw for a number that is not shown.
  kill(1);
  const uint64_t before = s.draws;
  o.hurt(0, 1, 1.0, 0);
  EXPECT_EQ(c(1).hp, 0);
  EXPECT_EQ(s.draws, before);
  EXPECT_EQ(count(EventKind::kHpShown), 0);
}

TEST_F(CoreRules, AMortalHitIsShownDying) {
  build({{76, 1}}, {{76, 1}});
  c(0).attack = 500;
  o.hurt(0, 1, 1.0, 0);
  EXPECT_EQ(c(1).hp, 0);
  ASSERT_EQ(count(EventKind::kHpShown), 1);
  for (const auto& e : ev)
    if (e.kind == EventKind::kHpShown) {
      EXPECT_EQ(e.flags, 3);  // shaken, dying
      // The amount is the hp really lost, not the damage: 500 against 100 hp gives -100.
      EXPECT_EQ(e.amount, -100);
      EXPECT_GE(e.value, 0);
      EXPECT_LT(e.value, 100);
    }
}

// Picks one of the two heals: a share of maxHp, or with fromDamage a share of attack. The extra is
// a fixed amount on top, and healCut is the part taken away from the heal.
struct CureCase {
  bool fromDamage;
  int hp;
  double ratio;
  int extra;
  double healCut;
  int hpAfter;
};

class CureTest : public CoreRules, public testing::WithParamInterface<CureCase> {};

TEST_P(CureTest, HealsAShareLessTheCut) {
  const CureCase& h = GetParam();
  build({{76, 1}, {76, 2}}, {});
  // The share of attack is taken from the healed creature, not from the healer: creature 0 keeps
  // attack 10, and half of this 40 gives the 20 hp expected below.
  c(1).attack = 40;
  c(1).hp = h.hp;
  c(1).healCut = h.healCut;
  if (h.fromDamage) {
    o.cureHpFromDamage(0, 1, h.ratio, h.extra);
  } else {
    o.cureHp(0, 1, h.ratio, h.extra);
  }
  EXPECT_EQ(c(1).hp, h.hpAfter);
}

INSTANTIATE_TEST_SUITE_P(Values, CureTest,
                         testing::Values(CureCase{false, 10, 0.15, 0, 0, 25},  // 15% of maxHp 100
                                         CureCase{false, 10, 0, 33, 0.5, 26},  // int(33 x 0.5)
                                         CureCase{false, 95, 0.5, 0, 0, 100},  // capped
                                         CureCase{true, 10, 0.5, 0, 0, 30},    // half of attack 40
                                         CureCase{true, 10, 0, 25, 0.3, 27},   // int(25 x 0.7)
                                         CureCase{true, 90, 1.0, 0, 0, 100}),
                         testsupport::ReadableName());  // capped

TEST_F(CoreRules, HealBonusOfSpecies15And17) {
  for (int species : {15, 17, 14}) {
    s = battle::State{};
    build({{76, 1}, {species, 2}}, {});
    // The bonus hangs on the healed creature's own roll; the healer's chance stays at never.
    // Species 14 has the same chance and gets no bonus.
    c(1).skillChance = kAlways;
    c(1).hp = 10;
    o.cureHp(0, 1, 0, 40);
    // 40 + int(40 x 0.15) = 46 for the two species with the bonus.
    EXPECT_EQ(c(1).hp, species == 14 ? 50 : 56) << species;
  }
}

// Location, not hp, is what keeps a creature dead: the heal does not bring it back into the
// battle, and no number is shown for it.
TEST_F(CoreRules, HealOnTheDeadChangesHpButTheyStayDead) {
  build({{76, 1}, {76, 2}}, {});
  kill(1);
  o.cureHpFromDamage(0, 1, 0, 30);
  EXPECT_EQ(c(1).location, kDeadLocation);
  EXPECT_EQ(count(EventKind::kHpShown), 0);
}

// The slow lasts 10 seconds of battle time. At speed 3 that is a third of the real time: 9.9 / 3 =
// 3.3 seconds are 198 frames, with the slow still on, and 0.2 seconds more take the battle's clock
// to 10.5. When it ends, the delay, the ratio, the mark and the source's link to its target are
// all cleared.
TEST_F(CoreRules, SlowSetsDelayRatioAndMarkAndRecoversOnTheScaledClock) {
  for (int speed : {1, 3}) {
    s = battle::State{};
    build({{24, 1}}, {{76, 1}});
    battle::setSpeed(s, speed, ev);
    c(1).interval = 66;
    o.speedDown(0, 1, 0.8, 10);
    EXPECT_EQ(c(1).delay, 13);  // int(0.2 x 66)
    EXPECT_DOUBLE_EQ(c(1).slowRatio, 0.8);
    EXPECT_EQ(marks(1), std::vector<int>{24});
    EXPECT_EQ(c(0).slowedTarget, 1);
    seconds(9.9 / speed);
    EXPECT_EQ(c(1).delay, 13) << speed;
    seconds(0.2);
    EXPECT_EQ(c(1).delay, 0) << speed;
    EXPECT_DOUBLE_EQ(c(1).slowRatio, 0);
    EXPECT_TRUE(marks(1).empty());
    EXPECT_EQ(c(0).slowedTarget, -1);
  }
}

TEST_F(CoreRules, WeakerSlowIsIgnoredAndEqualOneRestartsTheTimer) {
  build({{24, 1}, {25, 2}}, {{76, 1}});
  o.speedDown(0, 2, 0.8, 10);
  const int delay = c(2).delay;
  // The ratios are compared: 0.65 is below the 0.8 in force, so the call changes nothing and its
  // source records no target.
  o.speedDown(1, 2, 0.65, 10);
  EXPECT_EQ(c(2).delay, delay);
  EXPECT_EQ(marks(2), std::vector<int>{24});
  EXPECT_EQ(c(1).slowedTarget, -1);
  seconds(6);
  o.speedDown(0, 2, 0.8, 10);  // the same ratio again: the timer starts over, no new mark
  EXPECT_EQ(marks(2), std::vector<int>{24});
  // Twelve seconds after the first slow but only six after the second, so the restarted timer
  // still holds. The 4.1 seconds below take it past its ten.
  seconds(6);
  EXPECT_EQ(c(2).delay, delay);
  seconds(4.1);
  EXPECT_EQ(c(2).delay, 0);
}

TEST_F(CoreRules, SlowTimerAfterTheTargetDiedOnlyStopsItself) {
  build({{24, 1}}, {{76, 1}});
  o.speedDown(0, 1, 0.8, 10);
  // Only the location is changed and hp stays at 100: the location is what the timer goes by. It
  // then leaves the mark, the delay and the source's link as they are and reports no end.
  c(1).location = kDeadLocation;
  seconds(10.1);
  EXPECT_EQ(marks(1), std::vector<int>{24});
  EXPECT_EQ(c(1).delay, 13);
  EXPECT_EQ(c(0).slowedTarget, 1);
  EXPECT_EQ(count(EventKind::kSlowEnd), 0);
}

// A mark is the species of its source, so a slow and a heal cut from the same species share one.
// Another species adds its mark behind it.
TEST_F(CoreRules, MarksAreNeverDoubled) {
  build({{24, 1}, {5, 2}}, {{76, 1}});
  o.speedDown(0, 2, 0.8, 10);
  o.hurtDebuffDown(0, 2, 0.3, 10);  // the same source: one mark
  o.hurtDebuffDown(1, 2, 0.5, 10);
  EXPECT_EQ(marks(2), (std::vector<int>{24, 5}));
}

TEST_F(CoreRules, HealCutAndItsRecovery) {
  build({{3, 1}}, {{76, 1}});
  o.hurtDebuffDown(0, 1, 0.3, 10);
  EXPECT_DOUBLE_EQ(c(1).healCut, 0.3);
  EXPECT_EQ(marks(1), std::vector<int>{3});
  c(1).hp = 50;
  o.cureHp(0, 1, 0, 20);
  EXPECT_EQ(c(1).hp, 64);  // int(20 x 0.7)
  seconds(10.1);
  EXPECT_DOUBLE_EQ(c(1).healCut, 0);
  EXPECT_TRUE(marks(1).empty());
  // The source's link to the creature it cut is cleared with the cut; -1 means none.
  EXPECT_EQ(c(0).healCutTarget, -1);
}

TEST_F(CoreRules, HealCutRefusedWhenStrongerAndTheSourceIsCutItself) {
  build({{5, 1}}, {{76, 1}});
  // The source's own cut decides here. The target has none before either call, and only this value
  // differs between them: 0.5 is refused against 0.3 and accepted against 0.
  c(0).healCut = 0.3;
  o.hurtDebuffDown(0, 1, 0.5, 10);
  EXPECT_DOUBLE_EQ(c(1).healCut, 0);
  EXPECT_TRUE(marks(1).empty());
  c(0).healCut = 0;
  o.hurtDebuffDown(0, 1, 0.5, 10);
  EXPECT_DOUBLE_EQ(c(1).healCut, 0.5);
}

TEST_F(CoreRules, TriggerRollIsOneDrawOfZeroOrOne) {
  struct Case {
    float p;
    int hitsOf1000;  // -1: exactly the draws that came up 0
  };
  for (Case t : {Case{-0.5f, 0}, Case{0, -1}, Case{0.7f, -1}, Case{1.0f, 1000}, Case{3, 1000}}) {
    battle::Random r;
    // A second generator with the same seed foretells the 1000 draws, so the hits can be checked
    // against the zeros among them. Chances 0 and 0.7 must give the same count, as no draw lies
    // between 0 and 1.
    r.seed(7);
    std::vector<uint32_t> expected;
    for (int i = 0; i < 1000; ++i) expected.push_back(r.next(2));
    s.random.seed(7);
    s.draws = 0;
    int hits = 0, zeros = 0;
    for (int i = 0; i < 1000; ++i) {
      hits += o.rollFor(t.p);
      zeros += expected[static_cast<size_t>(i)] == 0;
    }
    EXPECT_EQ(hits, t.hitsOf1000 < 0 ? zeros : t.hitsOf1000) << t.p;
    // A chance that can never hit, or can never miss, still takes its draw, so the stream does not
    // depend on the chances.
    EXPECT_EQ(s.draws, 1000u);
  }
}

TEST_F(CoreRules, StandardAttackHitsTheFirstAtTheFrontLocation) {
  build({{76, 1}}, {{0, 1}, {0, 2}, {0, 3}});
  kill(1);
  // Moves the third enemy onto the second one's location. With the first dead, both stand at the
  // front and the list order decides between them.
  c(3).location = 2;
  setList(1, {2, 3, 1});  // as the battle sorts it: by location, the dead last
  strike(0);
  EXPECT_EQ(c(2).hp, 90);
  EXPECT_EQ(c(3).hp, 100);
}

TEST_F(CoreRules, StandardAttackOnAnAllDeadTeamHitsNobody) {
  build({{0, 1}}, {{0, 1}, {0, 2}});
  kill(1);
  kill(2);
  strike(0);
  EXPECT_EQ(c(1).hp, 0);
  EXPECT_EQ(c(2).hp, 0);
  EXPECT_EQ(count(EventKind::kHpShown), 0);
}

TEST_F(CoreRules, HomeSlotSortIsStable) {
  build({}, {{0, 3}, {0, 1}, {0, 4}});
  // Makes a tie with creature 0, which also has home slot 3. The two must keep their order, while
  // creature 1 from slot 1 moves ahead of them.
  c(2).home = 3;
  setList(1, {0, 1, 2});
  o.sortByHome(1);
  EXPECT_EQ(listAt(1, 0), 1);
  EXPECT_EQ(listAt(1, 1), 0);
  EXPECT_EQ(listAt(1, 2), 2);
}

// From location 2 a push of 1 gives 3. A push of 2 would give 5 and is held at 4, as is a push of
// 5 from slot 3. The pushes that are cut short are reported too, and the operation also works on a
// creature of the pusher's own side.
TEST_F(CoreRules, KnockBackStopsAtSlotFour) {
  build({{2, 1}, {0, 3}}, {{0, 2}});
  o.attackBack(0, 2, 1);
  EXPECT_EQ(c(2).location, 3);
  o.attackBack(0, 2, 2);
  EXPECT_EQ(c(2).location, 4);
  o.attackBack(0, 1, 5);
  EXPECT_EQ(c(1).location, 4);
  EXPECT_EQ(count(EventKind::kPush), 3);
}

// The loss is what the attacker suffers for striking this species. It is a fixed amount for each
// species, whatever the attacker's strength.
struct ThornCase {
  int species;
  int selfLoss;
};

class ThornTest : public CoreRules, public testing::WithParamInterface<ThornCase> {};

TEST_P(ThornTest, AttackerHurtsItselfByTheTargetsSpecies) {
  const ThornCase& t = GetParam();
  build({{0, 1}, {0, 2}, {0, 3}}, {{t.species, 1}});
  // The roll is made with the attacker's chance, not with that of the creature that has the
  // thorns. The third attacker is left out so that its roll misses.
  for (int i : {0, 1}) c(i).skillChance = kAlways;
  o.backHurt(0, 3);
  EXPECT_EQ(c(0).hp, 100 - t.selfLoss);
  // With the attacker's own reduction.
  c(1).damageReduction = 0.5f;
  o.backHurt(1, 3);
  // Integer division matches the cut in the core: half of 15 is 7.5 and becomes 7.
  EXPECT_EQ(c(1).hp, 100 - t.selfLoss / 2);
  // A missed roll does nothing.
  o.backHurt(2, 3);
  EXPECT_EQ(c(2).hp, 100);
}

INSTANTIATE_TEST_SUITE_P(Species, ThornTest,
                         testing::Values(ThornCase{12, 8}, ThornCase{13, 15}, ThornCase{14, 40},
                                         ThornCase{15, 40}, ThornCase{16, 60}, ThornCase{17, 60},
                                         ThornCase{11, 0}, ThornCase{18, 0}),
                         testsupport::ReadableName());

TEST_F(CoreRules, ThornHitCanKillTheAttacker) {
  build({{76, 1}}, {{16, 1}});
  c(0).skillChance = kAlways;
  c(0).hp = 30;
  // The thorns answer within the strike itself: the target loses 10 and 60 comes back against the
  // attacker's 30 hp.
  strike(0);
  EXPECT_EQ(c(0).hp, 0);
  EXPECT_EQ(c(0).location, 1);  // counted dead by the battle, later
  EXPECT_EQ(c(1).hp, 90);
}

TEST_F(CoreRules, AttackAllHitsEveryoneInHomeSlotOrder) {
  build({{36, 1}}, {{0, 1}, {0, 2}, {0, 3}});
  c(0).skillChance = kAlways;
  c(0).attack = 100;
  kill(2);
  // Puts the list out of slot order with the dead one last. The strike sorts it back to 1, 2, 3
  // and leaves it so, the dead included, and the living lose 30% of attack 100.
  setList(1, {3, 1, 2});
  strike(0);
  EXPECT_EQ(c(1).hp, 70);
  EXPECT_EQ(c(3).hp, 70);
  EXPECT_EQ(c(2).hp, 0);
  EXPECT_EQ(listAt(1, 0), 1);
  EXPECT_EQ(listAt(1, 1), 2);
  EXPECT_EQ(listAt(1, 2), 3);
}

TEST_F(CoreRules, AttackBackAgainstALoneOpponentOnlyPushes) {
  build({{2, 1}}, {{0, 1}});
  c(0).skillChance = kAlways;
  // This species pushes by two slots: from 1 to 3, then from 3 to the limit of 4. With nobody else
  // on the team the push replaces the damage.
  strike(0);
  EXPECT_EQ(c(1).hp, 100);
  EXPECT_EQ(c(1).location, 3);
  strike(0);
  EXPECT_EQ(c(1).location, 4);
  EXPECT_EQ(c(1).hp, 100);
}

TEST_F(CoreRules, AttackBackPushesTheFrontAndStrikesIt) {
  build({{30, 1}}, {{0, 1}, {0, 2}});
  c(0).skillChance = kAlways;
  // The push comes first, by one slot from 1 to 2. The pushed creature still takes the hit, not
  // the one it now shares the location with.
  strike(0);
  EXPECT_EQ(c(1).location, 2);  // now stacked with the second
  EXPECT_EQ(c(1).hp, 90);
  // All on one location: nobody is pushed.
  strike(0);
  EXPECT_EQ(c(1).location, 2);
  EXPECT_EQ(c(2).location, 2);
  EXPECT_EQ(c(1).hp, 80);
}

TEST_F(CoreRules, AttackLastStrikesTheLastLivingOne) {
  build({{42, 1}}, {{0, 1}, {0, 2}, {0, 3}});
  c(0).skillChance = kAlways;
  // The location alone takes the last enemy out of the choice, so the strike falls on the one
  // before it.
  c(3).location = kDeadLocation;
  strike(0);
  EXPECT_EQ(c(1).hp, 100);
  EXPECT_EQ(c(2).hp, 90);
}

TEST_F(CoreRules, TwoRollsSplashOnTheFrontSlot) {
  for (bool stacked : {true, false}) {
    s = battle::State{};
    build({{6, 1}}, {{0, 1}, {0, 2}});
    c(0).skillChance = kAlways;
    // With both on the front location the second enemy loses 20 and the first 10. Left on slot 2,
    // it is not reached.
    if (stacked) c(2).location = 1;
    strike(0);
    EXPECT_EQ(c(1).hp, 90) << stacked;
    EXPECT_EQ(c(2).hp, stacked ? 80 : 100) << stacked;
  }
}

TEST_F(CoreRules, QuantumCannonStrikesTheLowestHpTheEarlierOfATie) {
  build({{48, 1}}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
  c(0).skillChance = kAlways;
  // This one has the lowest hp of all, 0, and must not be chosen. The tie at 40 then goes to the
  // earlier in the list.
  kill(4);
  c(2).hp = 40;
  c(3).hp = 40;
  strike(0);
  EXPECT_EQ(c(1).hp, 100);
  EXPECT_EQ(c(2).hp, 30);
  EXPECT_EQ(c(3).hp, 40);
}

// One hit roll gives both effects: the owner gains 12 and the target still takes the full 40.
TEST_F(CoreRules, BrutalHealsTheOwnerAndStrikes) {
  build({{62, 1}}, {{0, 1}});
  c(0).skillChance = kAlways;
  c(0).hp = 50;
  c(0).attack = 40;
  strike(0);
  EXPECT_EQ(c(0).hp, 62);  // int(40 x 0.3)
  EXPECT_EQ(c(1).hp, 60);
  EXPECT_EQ(count(EventKind::kStealBlood), 1);
}

TEST_F(CoreRules, CurePercentHpHealsInsteadOfStriking) {
  build({{14, 1}}, {{0, 1}});
  c(0).skillChance = kAlways;
  c(0).hp = 50;
  strike(0);
  EXPECT_EQ(c(0).hp, 60);
  EXPECT_EQ(c(1).hp, 100);
}

TEST_F(CoreRules, BloodlustSlowsAndStrikesThoseStackedBehind) {
  build({{27, 1}}, {{0, 1}, {0, 2}, {0, 3}});
  c(0).skillChance = kAlways;
  c(3).location = 1;  // stacked on the front, behind the second in the list
  strike(0);
  EXPECT_EQ(c(1).hp, 90);
  EXPECT_EQ(c(2).hp, 100);
  EXPECT_EQ(c(3).hp, 90);
  EXPECT_EQ(c(3).delay, 33);
  // A source keeps one slowed target, so the second slow overwrites the first in this field. Both
  // creatures stay slowed, each by half of the interval of 66.
  EXPECT_EQ(c(0).slowedTarget, 3);  // the front's slow is orphaned
  EXPECT_EQ(c(1).delay, 33);
}

// Healers: the strike saves the list, the action on the own team heals or falls back.
TEST_F(CoreRules, HealersFallBackToAStrikeOnTheSavedOpponents) {
  for (int species : {52, 38, 21}) {
    s = battle::State{};
    build({{0, 1}, {species, 3}}, {{0, 1}});
    c(0).hp = 10;
    // Has to run before cure(): it only notes the opponents and hurts nobody. The missed roll in
    // cure() then falls back to a strike on that noted list.
    strike(1);
    EXPECT_EQ(c(2).hp, 100) << species;
    cure(1);
    EXPECT_EQ(c(2).hp, 90) << species;
    EXPECT_EQ(c(0).hp, 10) << species;
  }
}

TEST_F(CoreRules, MoonHealingHealsTheLivingOneWithTheLowestShare) {
  build({{53, 2}, {0, 3}, {0, 1}}, {});
  c(0).skillChance = kAlways;
  c(0).attack = 20;
  // The dead one has the lowest share, 0, and sorts to the front of the list, yet the heal passes
  // over it to the next.
  kill(2);
  c(1).hp = 30;
  cure(0);
  EXPECT_EQ(listAt(0, 0), 2);  // sorted by hp / maxHp, the dead first
  EXPECT_EQ(c(1).hp, 53);      // int(20 x 1.15)
  EXPECT_EQ(c(2).hp, 0);
}

TEST_F(CoreRules, IllusionThatMissesDoesNothing) {
  build({{45, 1}, {0, 2}}, {{0, 1}});
  c(1).hp = 10;
  strike(0);
  // Taken after the strike, so that only the draws of cure() are counted. Unlike the healers
  // above, a miss here brings no strike, and the own list stays unsorted.
  const uint64_t before = s.draws;
  cure(0);
  EXPECT_EQ(s.draws - before, 1u);  // the roll only
  EXPECT_EQ(c(2).hp, 100);
  EXPECT_EQ(c(1).hp, 10);
  EXPECT_EQ(listAt(0, 0), 0);
}

TEST_F(CoreRules, IllusionThatHitsSortsAndHealsTheFirstLiving) {
  build({{47, 1}, {0, 2}}, {{0, 1}});
  c(0).skillChance = kAlways;
  c(1).hp = 10;
  strike(0);
  cure(0);
  EXPECT_EQ(listAt(0, 0), 1);
  EXPECT_EQ(c(1).hp, 25);  // int(100 x 0.15)
}

// The healer stands on slot 4, so slots 2 and 3 are in reach and each gains its attack of 30. Slot
// 1 is three ahead and the healer itself is not included.
TEST_F(CoreRules, ChakraHealsThoseOneOrTwoSlotsAhead) {
  build({{0, 1}, {0, 2}, {0, 3}, {38, 4}}, {});
  c(3).skillChance = kAlways;
  c(3).attack = 30;
  for (int i = 0; i < 4; ++i) c(i).hp = 10;
  cure(3);
  EXPECT_EQ(c(0).hp, 10);
  EXPECT_EQ(c(1).hp, 40);
  EXPECT_EQ(c(2).hp, 40);
  EXPECT_EQ(c(3).hp, 10);
}

TEST_F(CoreRules, CurePercentDamageHealsEveryoneTheDeadIncluded) {
  build({{21, 1}, {0, 2}, {0, 3}}, {});
  c(0).skillChance = kAlways;
  c(0).attack = 50;
  c(0).hp = 10;
  kill(1);
  c(2).hp = 10;
  // Halves this one's heal: 30 becomes 15, and hp goes from 10 to 25.
  c(2).healCut = 0.5;
  cure(0);
  EXPECT_EQ(c(0).hp, 40);  // int(50 x 0.6)
  EXPECT_EQ(c(2).hp, 25);
  EXPECT_EQ(c(1).hp, 30) << "the dead are healed too";
  EXPECT_EQ(c(1).location, kDeadLocation);
  EXPECT_EQ(count(EventKind::kHpShown), 2);  // numbers for the two living ones only
}

TEST_F(CoreRules, OnHitExtras) {
  struct Case {
    int species;
    int extraLoss;
  };
  for (Case t : {Case{18, 3}, Case{22, 8}, Case{8, 30}, Case{10, 70}}) {
    s = battle::State{};
    build({{t.species, 1}}, {{0, 1}});
    c(0).skillChance = kAlways;
    // cast() is called without a strike, so the loss is the ability's extra alone. It comes from
    // different bases: species 22 takes 0.08 of the target's 100 hp, while species 10 takes a flat
    // 70.
    o.cast(0, 1);
    EXPECT_EQ(c(1).hp, 100 - t.extraLoss) << t.species;
  }
}

TEST_F(CoreRules, IceRageSlowsTheTargetWithItsOwnMarkForTheWholeBattle) {
  build({{26, 1}}, {{7, 1}});
  c(0).skillChance = kAlways;
  o.cast(0, 1);
  // The target counts as the source of its own slow: the mark is its species 7, not the caster's
  // 26, and the link sits on the target and points to itself.
  EXPECT_EQ(marks(1), std::vector<int>{7});
  EXPECT_EQ(c(1).slowedTarget, 1);
  EXPECT_EQ(c(1).delay, 33);
  seconds(299);
  EXPECT_EQ(c(1).delay, 33);
  seconds(1.1);
  EXPECT_EQ(c(1).delay, 0);
}

TEST_F(CoreRules, OutburstCutsHeals) {
  build({{5, 1}}, {{0, 1}});
  c(0).skillChance = kAlways;
  o.cast(0, 1);
  EXPECT_DOUBLE_EQ(c(1).healCut, 0.5);
  EXPECT_EQ(marks(1), std::vector<int>{5});
}

TEST_F(CoreRules, TwoLolShareTheShareOfTheLastBuilt) {
  build({{68, 1}}, {{0, 1}, {71, 2}});
  c(0).skillChance = kAlways;
  c(1).interval = 66;
  // On turn 2 one interval has passed, so the turn began at 66 + 7 = 73 and 27 of the 100 have run
  // since. The share used is 0.65 from species 71, built after the caster.
  c(1).turn = 2;
  c(1).clockBase = 7;
  s.fightTime = 100;
  o.cast(0, 1);
  // int(7 + (100 - (66 + 7)) x 0.65) = int(7 + 17.55)
  EXPECT_EQ(c(1).clockBase, 24);
}

TEST_F(CoreRules, SoulPowerKillsBelowTheThresholdAfterTheHit) {
  struct Case {
    int hpAfterHit;
    bool killed;
  };
  // 20 of 100 is not below 0.2f in single precision (in double 0.2 < 0.2f would hold).
  for (Case t : {Case{19, true}, Case{20, false}, Case{50, false}, Case{1, true}}) {
    s = battle::State{};
    build({{35, 1}}, {{0, 1}, {0, 2}});
    c(0).skillChance = kAlways;
    // The strike takes 10 before the threshold is checked, so this adds them back: 29 falls to 19,
    // which is below a fifth of 100 and kills, while 30 falls to 20 and survives.
    c(1).hp = t.hpAfterHit + 10;
    strike(0);
    EXPECT_EQ(c(1).hp, t.killed ? 0 : t.hpAfterHit) << t.hpAfterHit;
  }
}

// A drop chance stands for a whole percent: 0.3f x 100 is a hair above 30 in single precision
// and must not win the draw of 30.
TEST_F(CoreRules, DropChanceIsAWholePercentAgainstADraw) {
  // This case needs a battle that really starts and ends, so the endless start movement is
  // replaced by one-frame timings. The huge attack ends it with the first hit.
  timing_ = battle::Timing{};
  timing_.start = 1;
  timing_.marker = 1;
  timing_.attack.assign(92, 1);
  species_[76].attack = 100000;
  // Fights one whole battle and tells whether the drop was won. The drop event comes either way,
  // with a negative drop for a loss, so a battle without the event is a failure of its own.
  auto dropped = [&](uint64_t seed, float chance) {
    battle::Setup setup;
    setup.seed = seed;
    setup.species = &species_;
    setup.timing = &timing_;
    setup.friends = {{1, 76, 1}};
    battle::CreatureSpec foe{1, 0, 1};
    foe.dropCategory = 0;
    foe.dropChance = chance;
    setup.enemies = {foe};
    battle::State st;
    battle::Events events;
    EXPECT_TRUE(battle::init(st, setup, events));
    battle::advance(st, events, 100000);
    for (const auto& e : events)
      if (e.kind == EventKind::kDrop) return e.drop >= 0;
    ADD_FAILURE() << "no drop piece";
    return false;
  };
  int wins = 0, above = 0;
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    // The same seed gives the same battle and so the same drop draw, which lets the three chances
    // be compared on it one seed at a time.
    const bool won = dropped(seed, 0.3f);
    wins += won;
    EXPECT_EQ(won, dropped(seed, 0.295f)) << seed;  // wins the draws 0..29, as 0.3 does
    above += dropped(seed, 0.305f) != won;          // 0.305 also wins the draw of 30
  }
  // Winning 30 draws in 100 makes about 120 of the 400 battles; the bounds leave room for chance.
  EXPECT_GT(wins, 80);
  EXPECT_LT(wins, 160);
  // At least one seed must draw 30, or the border between 0.3 and 0.305 was not tried at all.
  EXPECT_GT(above, 0) << "no seed drew 30";
}

// The ratio has no single unit: it is a share of hp for species 22 (0.08), a flat amount for
// species 10 (70) and a multiple of attack elsewhere. An index outside 0 to 91 gives null, so the
// name helper must be kept within that range.
TEST_F(CoreRules, AbilityOfEverySpecies) {
  auto name = [](int s) { return std::string(battle::speciesRule(s)->ability); };
  for (int s : {0, 1, 12, 13, 76, 91}) EXPECT_EQ(name(s), "Ability") << s;
  for (int s : {2, 4, 30, 31, 32, 34, 72, 75}) EXPECT_EQ(name(s), "AttackBack") << s;
  EXPECT_EQ(battle::speciesRule(2)->slots, 2);
  EXPECT_EQ(battle::speciesRule(30)->slots, 1);
  EXPECT_DOUBLE_EQ(battle::speciesRule(5)->ratio, 0.5);
  EXPECT_DOUBLE_EQ(battle::speciesRule(10)->ratio, 70);
  EXPECT_DOUBLE_EQ(battle::speciesRule(22)->ratio, 0.08);
  EXPECT_DOUBLE_EQ(battle::speciesRule(25)->ratio, 0.65);
  EXPECT_EQ(battle::speciesRule(29)->seconds, 10);
  EXPECT_DOUBLE_EQ(battle::speciesRule(41)->ratio, 0.6);
  EXPECT_DOUBLE_EQ(battle::speciesRule(40)->ratio, 1.2);
  EXPECT_DOUBLE_EQ(battle::speciesRule(55)->ratio, 1.5);
  EXPECT_DOUBLE_EQ(battle::speciesRule(63)->ratio, 0.35);
  EXPECT_EQ(battle::speciesRule(67)->share, 0.3f);
  EXPECT_EQ(battle::speciesRule(70)->share, 0.6f);
  EXPECT_EQ(battle::speciesRule(92), nullptr);
  EXPECT_EQ(battle::speciesRule(-1), nullptr);
}

}  // namespace
