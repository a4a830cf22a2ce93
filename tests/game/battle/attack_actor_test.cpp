// Hp changes, damage, healing, slows, heal cuts and debuff marks of the battle actors.

#include "game/screens/battle/attack_actor.h"

#include "tests/game/battle/battle_test_env.h"
#include "tests/support/param_name.h"

namespace battletest {
namespace {

// Checks the arithmetic and the timed effects on a pair of actors, without going through an
// ability's choice of targets. One actor acts on the other through hurt, cure or debuff calls, and
// the result is read from the target's fields. The source keeps a pointer to the one target it
// slowed or cut and a timer, while the target holds the delay, ratio, heal cut and marks. Time
// moves only when the driver steps it, so timers are tested just before and just after their term.
class AttackActorTest : public BattleTest {};

struct SetHpCase {
  int hp, value;
  int hpAfter;
  bool shown;  // a floating number (and its random height) for the change
};

class SetHpTest : public BattleTest, public testing::WithParamInterface<SetHpCase> {};

TEST_P(SetHpTest, CapsAndShowsOnlyLosses) {
  const SetHpCase& c = GetParam();
  auto a = actor(0, 1, 1);
  a->hp = c.hp;
  // The random height of a floating number costs one draw, so the draw counter tells whether a
  // number was shown without searching the layer. A value below 0 is first brought to 0: from 0
  // hp, -3 is therefore no loss and shows nothing.
  uint64_t before = draws();
  a->setHp(c.value);
  EXPECT_EQ(a->hp, c.hpAfter);
  EXPECT_EQ(draws() - before, c.shown ? 1u : 0u);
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

// The damage is attack x ratio + extra, less the reduction's share, cut to a whole number. A ratio
// of 0 leaves just the extra, and a negative sum such as 10 - 20 costs nothing.
struct HurtCase {
  int attack;
  double ratio;
  int extra;
  float reduction;
  int loss;
};

class HurtTest : public BattleTest, public testing::WithParamInterface<HurtCase> {};

// 0.15f is slightly more than 0.15. In single precision 20 x 0.15f rounds back to 3 and leaves 17;
// in double it stays just above 3, leaves 16.99... and is cut to 16. Changing the type of one step
// can therefore shift damage by a point.
TEST_P(HurtTest, TruncatesAndReducesInSinglePrecision) {
  const HurtCase& c = GetParam();
  auto a = actor(0, 0, 1);
  auto t = actor(0, 1, 1);
  a->attack = c.attack;
  t->damageReduction = c.reduction;
  a->hurt(t.get(), c.ratio, c.extra);
  EXPECT_EQ(t->hp, 100 - c.loss);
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

TEST_F(AttackActorTest, DeadTargetStaysAtZeroAndShowsNothing) {
  auto a = actor(0, 0, 1);
  auto t = actor(0, 1, 1);
  t->hp = 0;
  t->location = BaseActor::kDeadLocation;
  // A hit effect is left waiting on purpose: not even that may appear for a dead target.
  t->hitEffect = "fighting_aoe";
  size_t children = layer()->getChildrenCount();
  uint64_t before = draws();
  a->hurt(t.get(), 1.0, 0);
  EXPECT_EQ(t->hp, 0);
  EXPECT_EQ(draws(), before);
  EXPECT_EQ(layer()->getChildrenCount(), children);
}

TEST_F(AttackActorTest, LossShowsHurtDigitsAtARandomHeight) {
  auto a = actor(0, 0, 1);
  auto t = actor(0, 1, 1);
  size_t children = layer()->getChildrenCount();
  a->hurt(t.get(), 1.0, 0);
  // The number's own UI layer joins the battle layer.
  EXPECT_EQ(layer()->getChildrenCount(), children + 1);
  // The shake runs on the view; a second hit starts it over from rest.
  EXPECT_GT(t->view->getNumberOfRunningActions(), 0u);
  // Ten frames leave the first shake in the middle of its swing. The second hit must put rotation
  // and position back first, or repeated hits would make the view drift from its slot.
  driver().stepFrames(10);
  a->hurt(t.get(), 1.0, 0);
  EXPECT_FLOAT_EQ(t->view->getRotation(), 0);
  EXPECT_FLOAT_EQ(t->view->getPositionX(), static_cast<float>(Ability::backLocation(1, 1)));
  // Numbers go once they have risen (2 s).
  driver().stepSeconds(2.5);
  EXPECT_EQ(layer()->getChildrenCount(), children);
}

// Hp drops to 0 at once, but the view stays until the hurt effect has played, so the killing blow
// can be seen.
TEST_F(AttackActorTest, MortalHitHidesTheViewWhenTheHurtEffectEnds) {
  auto a = actor(0, 0, 1);
  auto t = actor(0, 1, 1);
  a->attack = 500;
  a->hurt(t.get(), 1.0, 0);
  EXPECT_EQ(t->hp, 0);
  EXPECT_TRUE(t->view->isVisible());
  driver().stepSeconds(1.0);
  EXPECT_FALSE(t->view->isVisible());
}

// fromDamage picks the base of the share: maxHp for cureHp, attack for cureHpFromDamage. The extra
// is added to the share, and the cut then takes its part of the sum.
struct CureCase {
  bool fromDamage;
  int hp;
  double ratio;
  int extra;
  double healCut;
  int hpAfter;
};

class CureTest : public BattleTest, public testing::WithParamInterface<CureCase> {};

TEST_P(CureTest, HealsAShareLessTheCut) {
  const CureCase& c = GetParam();
  auto healer = actor(0, 0, 1);
  auto t = actor(0, 0, 2);
  // The attack of 40 is given to the healed actor, not the healer, because that is the one whose
  // attack is read: half of it takes the hp from 10 to 30.
  t->attack = 40;
  t->hp = c.hp;
  t->healCut = c.healCut;
  if (c.fromDamage) {
    healer->cureHpFromDamage(t.get(), c.ratio, c.extra);
  } else {
    healer->cureHp(t.get(), c.ratio, c.extra);
  }
  EXPECT_EQ(t->hp, c.hpAfter);
}

INSTANTIATE_TEST_SUITE_P(Values, CureTest,
                         testing::Values(CureCase{false, 10, 0.15, 0, 0, 25},  // 15% of maxHp 100
                                         CureCase{false, 10, 0, 33, 0.5, 26},  // int(33 x 0.5)
                                         CureCase{false, 95, 0.5, 0, 0, 100},  // capped
                                         CureCase{true, 10, 0.5, 0, 0, 30},    // half of attack 40
                                         CureCase{true, 10, 0, 25, 0.3, 27},   // int(25 x 0.7)
                                         CureCase{true, 90, 1.0, 0, 0, 100}),
                         testsupport::ReadableName());  // capped

// The bonus comes from the species of the healed actor and needs its roll, so the forced roll sits
// on t. Species 14 has thorns but no bonus and serves as the counter-example.
TEST_F(AttackActorTest, HealBonusOfSpecies15And17) {
  for (int species : {15, 17, 14}) {
    auto healer = actor(0, 0, 1);
    auto t = actor(species, 0, 2, kAlways);
    t->hp = 10;
    healer->cureHp(t.get(), 0, 40);
    // 40 + int(40 x 0.15) = 46 for the two species with the bonus.
    EXPECT_EQ(t->hp, species == 14 ? 50 : 56) << species;
  }
}

// The dead location outlasts a heal, so a heal is no revival, and no number rises over a hidden
// actor.
TEST_F(AttackActorTest, HealOnTheDeadChangesHpButTheyStayDead) {
  auto healer = actor(0, 0, 1);
  auto t = actor(0, 0, 2);
  t->hp = 0;
  t->location = BaseActor::kDeadLocation;
  size_t children = layer()->getChildrenCount();
  healer->cureHpFromDamage(t.get(), 0, 30);
  EXPECT_EQ(t->location, BaseActor::kDeadLocation);
  EXPECT_EQ(layer()->getChildrenCount(), children);  // no number shown
}

// The delay is the part of the interval that the ratio leaves: 0.2 x 66 = 13.2, cut to 13. The
// mark names the source's species. Recovery undoes all of it together, on the target and in the
// source's pointer, between 9.9 and 10.1 s.
TEST_F(AttackActorTest, SlowSetsDelayRatioAndMarkAndRecoversOnTheSchedulerClock) {
  auto source = actor(24, 0, 1);
  auto t = actor(0, 1, 1);
  t->interval = 66;
  source->speedDown(t.get(), 0.8, 10);
  EXPECT_EQ(t->delay, 13);  // int(0.2 x 66)
  EXPECT_DOUBLE_EQ(t->slowRatio, 0.8);
  EXPECT_EQ(t->debuffs, "24_");
  EXPECT_EQ(source->slowedTarget, t.get());
  driver().stepSeconds(9.9);
  EXPECT_EQ(t->delay, 13);
  driver().stepSeconds(0.2);
  EXPECT_EQ(t->delay, 0);
  EXPECT_DOUBLE_EQ(t->slowRatio, 0);
  EXPECT_EQ(t->debuffs, "");
  EXPECT_EQ(source->slowedTarget, nullptr);
}

TEST_F(AttackActorTest, SlowTimerFollowsTheTimeScale) {
  auto source = actor(24, 0, 1);
  auto t = actor(0, 1, 1);
  // At three times the speed the 10 s of the slow pass in 3.33 s of stepped time. The scale
  // belongs to the director's scheduler, not to the actors, so it is set back to 1 at the end.
  driver().director().getScheduler().setTimeScale(3);
  source->speedDown(t.get(), 0.8, 10);
  driver().stepSeconds(10.0 / 3 + 0.05);
  EXPECT_EQ(t->delay, 0);
  driver().director().getScheduler().setTimeScale(1);
}

// The ratios are compared: 0.65 against a running 0.8 is refused entirely, with no mark, no
// pointer and no timer on the second source. An equal ratio is accepted but adds no second mark.
TEST_F(AttackActorTest, WeakerSlowIsIgnoredAndEqualOneRestartsTheTimer) {
  auto strong = actor(24, 0, 1);
  auto weak = actor(25, 0, 2);
  auto t = actor(0, 1, 1);
  strong->speedDown(t.get(), 0.8, 10);
  int delay = t->delay;
  weak->speedDown(t.get(), 0.65, 10);
  EXPECT_EQ(t->delay, delay);
  EXPECT_EQ(t->debuffs, "24_");
  EXPECT_EQ(weak->slowedTarget, nullptr);
  EXPECT_FALSE(weak->isSpeedRecoverPending());
  driver().stepSeconds(6);
  strong->speedDown(t.get(), 0.8, 10);  // the same ratio again: timer starts over, no new mark
  EXPECT_EQ(t->debuffs, "24_");
  // 12 s have passed since the first slow, so the delay would be gone if the second call had not
  // restarted the 10 s. Another 4.1 s makes 10.1 s from the restart.
  driver().stepSeconds(6);
  EXPECT_EQ(t->delay, delay);
  driver().stepSeconds(4.1);
  EXPECT_EQ(t->delay, 0);
}

// The second slow overwrites the source's single pointer, so the timer recovers just the second
// target. The first keeps its delay, ratio and mark with nothing left to clear them.
TEST_F(AttackActorTest, SecondTargetOrphansTheFirstSlow) {
  auto source = actor(27, 0, 1);
  auto first = actor(0, 1, 1);
  auto second = actor(0, 1, 2);
  source->speedDown(first.get(), 0.5, 10);
  source->speedDown(second.get(), 0.5, 10);
  driver().stepSeconds(10.1);
  EXPECT_EQ(second->delay, 0);
  EXPECT_EQ(second->debuffs, "");
  EXPECT_EQ(first->delay, 33);
  EXPECT_DOUBLE_EQ(first->slowRatio, 0.5);
  EXPECT_EQ(first->debuffs, "27_");
}

TEST_F(AttackActorTest, SlowTimerAfterTheTargetDiedOnlyStopsItself) {
  auto source = actor(24, 0, 1);
  auto t = actor(0, 1, 1);
  source->speedDown(t.get(), 0.8, 10);
  // The target dies while the timer runs. When the term ends the timer stops, but it touches
  // neither the dead target's fields nor the source's pointer.
  t->location = BaseActor::kDeadLocation;
  driver().stepSeconds(10.1);
  EXPECT_FALSE(source->isSpeedRecoverPending());
  EXPECT_EQ(t->debuffs, "24_");
  EXPECT_EQ(t->delay, 13);
  EXPECT_EQ(source->slowedTarget, t.get());
}

// added is the expected string after adding the mark, removed after taking it out; both start from
// debuffs. Removing an absent mark leaves the string as it was.
struct MarkCase {
  std::string debuffs, mark;
  bool present;
  std::string added, removed;
};

class MarkTest : public testing::TestWithParam<MarkCase> {};

// Marks are whole "species_" tokens: 5_ is not the tail of 25_.
TEST_P(MarkTest, TokensNeverDoubled) {
  // A plain text search would find 5_ inside 25_ and refuse to add it, or cut 25_ down to 2 on
  // removal. Adding twice must give the same string as adding once, and the copy is renewed before
  // the removal because both calls edit it in place.
  const MarkCase& c = GetParam();
  EXPECT_EQ(AttackActor::hasMark(c.debuffs, c.mark), c.present);
  std::string d = c.debuffs;
  AttackActor::addMark(d, c.mark);
  EXPECT_EQ(d, c.added);
  AttackActor::addMark(d, c.mark);
  EXPECT_EQ(d, c.added);
  d = c.debuffs;
  AttackActor::removeMark(d, c.mark);
  EXPECT_EQ(d, c.removed);
}

INSTANTIATE_TEST_SUITE_P(Values, MarkTest,
                         testing::Values(MarkCase{"", "24_", false, "24_", ""},
                                         MarkCase{"24_", "24_", true, "24_", ""},
                                         MarkCase{"25_", "5_", false, "25_5_", "25_"},
                                         MarkCase{"5_25_", "5_", true, "5_25_", "25_"},
                                         MarkCase{"15_3_", "5_", false, "15_3_5_", "15_3_"},
                                         MarkCase{"3_27_", "27_", true, "3_27_", "3_"}),
                         testsupport::ReadableName());

TEST_F(AttackActorTest, HealCutAndItsRecovery) {
  auto source = actor(3, 0, 1);
  auto t = actor(0, 1, 1);
  source->hurtDebuffDown(t.get(), 0.3, 10);
  EXPECT_DOUBLE_EQ(t->healCut, 0.3);
  EXPECT_EQ(t->debuffs, "3_");
  source->cureHp(t.get(), 0, 0);
  // Room is needed below the maximum of 100 for the heal to show: 50 + 14 makes 64.
  t->hp = 50;
  source->cureHp(t.get(), 0, 20);
  EXPECT_EQ(t->hp, 64);  // int(20 x 0.7)
  driver().stepSeconds(10.1);
  EXPECT_DOUBLE_EQ(t->healCut, 0);
  EXPECT_EQ(t->debuffs, "");
  EXPECT_EQ(source->healCutTarget, nullptr);
}

// The refusal looks at the source's own cut: with 0.3 on itself it cannot give a stronger 0.5. The
// target's cut is 0 both times, so clearing the source's is what lets the second call through.
TEST_F(AttackActorTest, HealCutRefusedWhenStrongerAndTheSourceIsCutItself) {
  auto source = actor(5, 0, 1);
  auto t = actor(0, 1, 1);
  source->healCut = 0.3;
  source->hurtDebuffDown(t.get(), 0.5, 10);
  EXPECT_DOUBLE_EQ(t->healCut, 0);
  EXPECT_EQ(t->debuffs, "");
  source->healCut = 0;
  source->hurtDebuffDown(t.get(), 0.5, 10);
  EXPECT_DOUBLE_EQ(t->healCut, 0.5);
}

}  // namespace
}  // namespace battletest
