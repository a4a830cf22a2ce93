// The creature actor: battle values from the entry and the species, species modifiers, the flag
// bonus, the animation names and the ability of each species.

#include "game/screens/battle/creature_actor.h"

#include <climits>
#include <typeinfo>

#include "engine/assets/armature_data.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/battle/battle_test_env.h"
#include "tests/support/param_name.h"

namespace battletest {
namespace {

// Checks how a creature's battle values come out of a text entry, the species row and the flag
// level, and which ability a species number leads to. A test first edits the tables behind Helper
// and then calls CreatureActor::create, because the asserted values are worked out in that call.
// The ability test goes straight to CreatureActor::abilityFor with a bare owner and compares exact
// types through is<T>.
class CreatureActorTest : public BattleTest {};

// The entry starts with id, species and level; its fifth, sixth and seventh fields are the points
// for attack (3), stamina (2) and speed (4). With a base of 100, speed is 100 + 0.5 x 7 + 4 =
// 107.5.
TEST_F(CreatureActorTest, BattleValuesFromLevelGrowthAndPoints) {
  CreatureBaseData* d = Helper::allCreatureData()->at(76);
  d->attack = 20;
  d->attackGrowth = 1.5f;
  d->stamina = 12;
  d->staminaGrowth = 2.25f;
  d->speedGrowth = 0.5f;
  d->skillChance = 0.3f;
  auto a = CreatureActor::create(2, "enemy2_76_7_2_3_2_4_0", 1, 712, 0);
  // The sum is cut to a whole number before the conversion: 12 + 15.75 + 2 = 29.75 becomes 29, and
  // 29 gives 290.
  EXPECT_EQ(a->maxHp, 290);  // coventHp(int(12 + 2.25 x 7 + 2))
  EXPECT_EQ(a->hp, 290);
  EXPECT_DOUBLE_EQ(a->interval, 65);  // int(1 / coventSpeed(107.5) x 100)
  EXPECT_EQ(a->attack, 33);           // int(20 + 1.5 x 7 + 3)
  EXPECT_EQ(a->id, "enemy2");
  EXPECT_EQ(a->location, 2);
  EXPECT_EQ(a->side, 1);
  EXPECT_EQ(a->level, 7);
  EXPECT_FLOAT_EQ(a->skillChance, 0.3f);
  EXPECT_EQ(a->placeX, 712);
  EXPECT_EQ(a->placeY, 179);
  EXPECT_FLOAT_EQ(a->view->getPositionX(), 712);
  EXPECT_FLOAT_EQ(a->view->getPositionY(), 179);
  EXPECT_FLOAT_EQ(a->view->getScaleX(), 1);
}

struct ModifierCase {
  int species;
  int attack;
  double interval;
  int maxHp;
};

class ModifierTest : public BattleTest, public testing::WithParamInterface<ModifierCase> {};

TEST_P(ModifierTest, SpeciesModifiers) {
  const ModifierCase& c = GetParam();
  Helper::allCreatureData()->at(c.species)->attack = 100;
  auto a = CreatureActor::create(1, entry("enemy1", c.species), 1, 612, 0);
  EXPECT_EQ(a->attack, c.attack);
  EXPECT_DOUBLE_EQ(a->interval, c.interval);
  EXPECT_EQ(a->maxHp, c.maxHp);
  EXPECT_EQ(a->hp, c.maxHp);
}

// In this table a species changes at most one of the three values. Species 3 raises attack by 20%,
// 11 takes 60% off the interval (66 - 39.6 = 26.4) and 34 adds 30% hit points; the last three rows
// pin species without a modifier.
INSTANTIATE_TEST_SUITE_P(
    Species, ModifierTest,
    testing::Values(ModifierCase{0, 110, 66, 100}, ModifierCase{1, 115, 66, 100},
                    ModifierCase{2, 120, 66, 100}, ModifierCase{3, 120, 66, 100},
                    ModifierCase{4, 125, 66, 100}, ModifierCase{5, 125, 66, 100},
                    ModifierCase{9, 100, 66 - 66 * 0.4, 100},
                    ModifierCase{11, 100, 66 - 66 * 0.6, 100}, ModifierCase{32, 100, 66, 120},
                    ModifierCase{34, 100, 66, 130}, ModifierCase{44, 100, 66, 110},
                    ModifierCase{46, 100, 66, 115}, ModifierCase{48, 100, 66 - 66 * 0.15, 100},
                    ModifierCase{51, 100, 66 - 66 * 0.3, 100}, ModifierCase{52, 100, 66, 100},
                    ModifierCase{64, 100, 66, 100}, ModifierCase{91, 100, 66, 100}),
    testsupport::ReadableName());

// The bonus row is 11 plus the flag level, so level 2 reads row 13. It stacks on the species
// modifier: species 32 goes from 100 to 120 and then to 132. Side 1 gets no bonus although it is
// given the same level.
TEST_F(CreatureActorTest, FlagBonusForThePlayersTeamOnly) {
  Helper::allBuildingData()->at(13)->value = 0.1f;  // flag level 2
  auto mine = CreatureActor::create(1, entry("friend1", 32), 0, 412, 2);
  EXPECT_EQ(mine->maxHp, 132);  // int(120 x 1.1f)
  EXPECT_EQ(mine->hp, 132);
  // The table holds a float, and 0.1f widened to double is slightly more than 0.1; a plain 0.1
  // here would miss the tolerance of EXPECT_DOUBLE_EQ.
  EXPECT_DOUBLE_EQ(mine->interval, 66 - 66 * static_cast<double>(0.1f));
  EXPECT_EQ(mine->attack, 11);
  // Side 0 is mirrored, while side 1 keeps a scale of 1.
  EXPECT_FLOAT_EQ(mine->view->getScaleX(), -1);
  auto theirs = CreatureActor::create(1, entry("enemy1", 32), 1, 612, 2);
  EXPECT_EQ(theirs->maxHp, 120);
  EXPECT_DOUBLE_EQ(theirs->interval, 66);
  // Level 0 reads row 11; a value of 0 there changes nothing.
  auto plain = CreatureActor::create(1, entry("friend1", 9), 0, 412, 0);
  EXPECT_DOUBLE_EQ(plain->interval, 66 - 66 * 0.4);
  EXPECT_EQ(plain->maxHp, 100);
}

TEST_F(CreatureActorTest, StatsOfHugeGrowthPointsSaturateInsteadOfOverflowing) {
  // An entry that did not come through the codec's limits (a record, another player's team):
  // the float-to-int conversions overflowed, and the creature died at tick 0 or dealt nothing.
  Helper::allBuildingData()->at(13)->value = 0.1f;  // flag level 2
  // The attack points are at INT_MAX already, and species 0 and the flag both raise the attack by
  // a tenth, so the clamp has to hold after the multiplications too.
  const std::string huge = "friend1_0_1_1_2147483647_2147483647_0_0";
  auto mine = CreatureActor::create(1, huge, 0, 412, 2);
  EXPECT_EQ(mine->maxHp, INT_MAX);
  EXPECT_EQ(mine->hp, INT_MAX);
  EXPECT_EQ(mine->attack, INT_MAX);
  auto theirs = CreatureActor::create(1, "enemy1_32_1e300_1_1e300_1e300_1e300_0", 1, 612, 0);
  EXPECT_EQ(theirs->maxHp, INT_MAX);
  EXPECT_EQ(theirs->attack, INT_MAX);
  // The exact value is left open; what counts is that an enormous speed does not turn the interval
  // negative.
  EXPECT_GE(theirs->interval, 0);
}

TEST_F(CreatureActorTest, SpeciesWithPlusLoadsTheAnimationWithoutIt) {
  auto a = CreatureActor::create(1, entry("enemy1", 49), 1, 612, 0);
  EXPECT_EQ(a->animationName(), "Quantum1");
  ASSERT_NE(a->armature(), nullptr);
  EXPECT_EQ(a->armature()->getArmatureName(), "Quantum1");
  EXPECT_EQ(a->armature()->getAnimation()->getCurrentMovementID(), "Quantum1_stand");
  EXPECT_EQ(Ability::skillName(49), "quantum1");
}

TEST_F(CreatureActorTest, UnknownSpeciesKeepsDefaultsAndHasNoAbility) {
  gametest::LogLines log;
  // This leaves a logged message, no view and no ability, so code that may meet such an entry has
  // to check view before using it.
  auto a = CreatureActor::create(1, "enemy1_95_1_1_0_0_0_0", 1, 612, 0);
  EXPECT_EQ(a->ability, nullptr);
  EXPECT_EQ(a->view, nullptr);
  EXPECT_EQ(a->maxHp, 100);
  EXPECT_TRUE(log.contains("species 95"));
}

// Compares the dynamic type exactly. A dynamic_cast would also accept a subclass, so is<Ability>
// could not tell a plain Ability from an AttackBack. The null test comes first because typeid on a
// dereferenced null pointer throws.
template <class T>
bool is(const Ability* a) {
  return a && typeid(*a) == typeid(T);
}

TEST_F(CreatureActorTest, AbilityOfEverySpecies) {
  auto owner = eng::make<AttackActor>();
  auto kind = [&](int s) { return CreatureActor::abilityFor(s, owner.get()); };
  for (int s : {0, 1, 12, 13, 76, 91}) EXPECT_TRUE(is<Ability>(kind(s).get())) << s;
  for (int s : {2, 4, 30, 31, 32, 34, 72, 75}) EXPECT_TRUE(is<AttackBack>(kind(s).get())) << s;
  EXPECT_EQ(static_cast<AttackBack*>(kind(2).get())->slots, 2);
  EXPECT_EQ(static_cast<AttackBack*>(kind(30).get())->slots, 1);
  for (int s : {3, 5}) EXPECT_TRUE(is<OutburstOfPotential>(kind(s).get())) << s;
  EXPECT_DOUBLE_EQ(static_cast<OutburstOfPotential*>(kind(5).get())->ratio, 0.5);
  for (int s : {6, 7, 9, 11, 56, 59}) EXPECT_TRUE(is<AttackLocation>(kind(s).get())) << s;
  EXPECT_DOUBLE_EQ(static_cast<Collapsar*>(kind(10).get())->damage, 70);
  EXPECT_TRUE(is<CurePercentHp>(kind(14).get()));
  EXPECT_TRUE(is<Explosion>(kind(17).get()));
  EXPECT_DOUBLE_EQ(static_cast<MaxHpHurt*>(kind(22).get())->ratio, 0.08);
  EXPECT_DOUBLE_EQ(static_cast<CurePercentDamage*>(kind(23).get())->ratio, 0.8);
  EXPECT_DOUBLE_EQ(static_cast<SpeedDown*>(kind(25).get())->ratio, 0.65);
  EXPECT_TRUE(is<IceRage>(kind(28).get()));
  EXPECT_TRUE(is<Bloodlust>(kind(29).get()));
  EXPECT_EQ(static_cast<Bloodlust*>(kind(29).get())->seconds, 10);
  EXPECT_TRUE(is<SoulPower>(kind(33).get()));
  EXPECT_EQ(static_cast<SoulPower*>(kind(33).get())->slots, 1);
  EXPECT_DOUBLE_EQ(static_cast<AttackAll*>(kind(41).get())->ratio, 0.6);
  EXPECT_DOUBLE_EQ(static_cast<Chakra*>(kind(40).get())->ratio, 1.2);
  for (int s : {42, 43, 44, 46}) EXPECT_TRUE(is<AttackLast>(kind(s).get())) << s;
  EXPECT_TRUE(is<Illusion>(kind(47).get()));
  for (int s : {48, 51}) EXPECT_TRUE(is<QuantumCannon>(kind(s).get())) << s;
  EXPECT_DOUBLE_EQ(static_cast<MoonHealing*>(kind(55).get())->ratio, 1.5);
  EXPECT_DOUBLE_EQ(static_cast<Brutal*>(kind(63).get())->ratio, 0.35);
  EXPECT_TRUE(is<Protect>(kind(67).get()));
  // The reduction is read from the owner and not from the ability, so this check has to follow the
  // kind(67) call.
  EXPECT_EQ(owner->damageReduction, 0.3f);
  EXPECT_TRUE(is<Lol>(kind(70).get()));
  EXPECT_EQ(Lol::_lol(), 0.6f);
  EXPECT_EQ(kind(92), nullptr);
  EXPECT_EQ(kind(-1), nullptr);
}

// The saved profile says level 3, and row 14 (11 + 3) holds 0.5. Passing 3 gives 100 x 1.5 = 150
// and passing 0 gives 100, so the caller has to hand over the level itself.
TEST_F(CreatureActorTest, FlagLevelIsAnInputNotReadFromTheStore) {
  auto profile = UserProfileManager::loadProfile();
  profile->buildingFlag = 3;
  UserProfileManager::saveProfile(profile.get());
  Helper::allBuildingData()->at(14)->value = 0.5f;
  EXPECT_EQ(CreatureActor::create(1, entry("friend1", 76), 0, 412, 3)->maxHp, 150);
  EXPECT_EQ(CreatureActor::create(1, entry("friend1", 76), 0, 412, 0)->maxHp, 100);
}

}  // namespace
}  // namespace battletest
