// The battle core on its own, with tables made up for the case (no data files, no engine).
#include "game/rules/battle/battle_core.h"

#include <gtest/gtest.h>

#include <climits>

#include "game/rules/battle/species_rules.h"

namespace {

using battle::EventKind;

// Every species alike: plain strikers unless a case gives them more.
std::vector<battle::SpeciesStats> plainSpecies() {
  std::vector<battle::SpeciesStats> all(92);
  for (auto& s : all) {
    s.present = true;
    s.attack = 100;
    s.stamina = 20;
    s.speed = 25;
    s.skillChance = -1;  // never triggers
  }
  return all;
}

battle::Timing shortTiming() {
  battle::Timing t;
  t.start = 1;
  t.marker = 2;
  t.lost = 2;
  t.attack.assign(92, 3);
  return t;
}

int acts(const battle::State& s, const battle::Events& events, const std::string& id) {
  int n = 0;
  for (const auto& e : events)
    if (e.kind == EventKind::kAct && battle::creatureId(s, e.actor) == id) ++n;
  return n;
}

// A creature whose hp reached 0 while its death waits for the one-death-per-frame check (its
// team was not the one attacked) never acts.
TEST(BattleCore, ACreatureAtZeroHpNeverActs) {
  auto species = plainSpecies();
  battle::Timing timing = shortTiming();
  battle::Setup setup;
  setup.species = &species;
  setup.timing = &timing;
  setup.friends = {{1, 76, 10}};
  setup.enemies = {{1, 77, 10}, {2, 78, 10}};
  battle::State s;
  battle::Events events;
  ASSERT_TRUE(battle::init(s, setup, events));
  while (!s.started) battle::step(s, events);
  // As a thorn or a teammate's hit would leave it: at 0, not yet counted (the death check scans
  // only the list last attacked, the player's team at first).
  battle::Creature& doomed = s.creatures[2];
  ASSERT_EQ(battle::creatureId(s, 2), "enemy2");
  doomed.hp = 0;
  s.dueDirty = true;
  events.clear();
  for (int i = 0; i < 2000 && s.outcome == battle::Outcome::kNone; ++i) battle::step(s, events);
  EXPECT_EQ(acts(s, events, "enemy2"), 0);
  EXPECT_GT(acts(s, events, "enemy1"), 0);
  EXPECT_GT(acts(s, events, "friend1"), 0);
  // Its death is still counted, once its team is attacked.
  EXPECT_EQ(doomed.location, battle::kDeadLocation);
}

// Growth points far beyond any real creature saturate instead of overflowing.
TEST(BattleCore, StatsOfHugeGrowthPointsSaturate) {
  battle::SpeciesStats sp;
  sp.present = true;
  sp.attack = 100;
  sp.stamina = 20;
  sp.speed = 25;
  sp.attackGrowth = 2.5f;
  sp.staminaGrowth = 3.5f;
  sp.speedGrowth = 0.5f;
  struct Case {
    int level, points;
    int hp, attack;
  } cases[] = {
      {10, 0, 550, 125},                      // in range: the formulas as they are
      {10, INT_MAX, INT_MAX, INT_MAX},        // beyond: the largest int
      {10, INT_MIN, INT_MIN, INT_MIN + 125},  // below: hp saturates, attack still fits
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(battle::maxHpOf(sp, c.level, c.points), c.hp) << c.level << " " << c.points;
    EXPECT_EQ(battle::attackOf(sp, c.level, c.points), c.attack) << c.level << " " << c.points;
    const double interval = battle::intervalOf(sp, c.level, c.points);
    EXPECT_GE(interval, 0);
    EXPECT_LE(interval, 200);
  }
  // A battle of such creatures runs and ends.
  std::vector<battle::SpeciesStats> species(92, sp);
  battle::Timing timing = shortTiming();
  battle::Setup setup;
  setup.species = &species;
  setup.timing = &timing;
  setup.friends = {{1, 0, 10, INT_MAX, INT_MAX, INT_MAX}};
  setup.enemies = {{1, 64, 10, INT_MAX, INT_MAX, INT_MIN}, {2, 52, 10, 0, 0, 0}};
  setup.flagBonus = 0.5f;
  battle::State s;
  battle::Events events;
  ASSERT_TRUE(battle::init(s, setup, events));
  for (int i = 0; i < 200000 && s.outcome == battle::Outcome::kNone; ++i) battle::step(s, events);
  EXPECT_NE(s.outcome, battle::Outcome::kNone);
}

// Stepping frame by frame and passing quiet stretches in one go give the same battle.
TEST(BattleCore, AdvanceMatchesSteppingFrameByFrame) {
  auto species = plainSpecies();
  for (int i = 0; i < 92; ++i) species[static_cast<size_t>(i)].skillChance = 0.5f;
  battle::Timing timing = shortTiming();
  timing.start = 90;
  timing.marker = 20;
  timing.attack.assign(92, 40);
  battle::Setup setup;
  setup.species = &species;
  setup.timing = &timing;
  setup.seed = 77;
  setup.friends = {{1, 26, 20}, {2, 33, 20}, {3, 53, 20}, {4, 69, 20}};
  setup.enemies = {{1, 3, 20}, {2, 15, 20}, {3, 27, 20}, {4, 41, 20}};
  battle::State a, b;
  battle::Events ea, eb;
  ASSERT_TRUE(battle::init(a, setup, ea));
  ASSERT_TRUE(battle::init(b, setup, eb));
  while (a.outcome == battle::Outcome::kNone && a.frame < 100000) battle::step(a, ea);
  while (b.outcome == battle::Outcome::kNone && b.frame < 100000) battle::advance(b, eb, 1000);
  auto logged = [](const battle::State& s, const battle::Events& es) {
    std::string out;
    for (const auto& e : es)
      if (battle::isLogged(e.kind)) out += battle::describe(s, e) + "\n";
    return out;
  };
  EXPECT_EQ(logged(a, ea), logged(b, eb));
  EXPECT_EQ(a.frame, b.frame);
  EXPECT_GT(ea.size(), 20u);
}

// The rules table covers every species and names the skill each row was written for.
TEST(SpeciesRules, EveryRowHasAStrikeAndMatchesItsSkill) {
  ASSERT_EQ(battle::speciesRuleCount(), 92);
  std::vector<std::string> skills;
  for (int i = 0; i < 92; ++i) {
    const battle::SpeciesRule* r = battle::speciesRule(i);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->strike.fn, nullptr) << i;
    skills.push_back(r->skill);
  }
  EXPECT_TRUE(battle::checkSpeciesRules(skills).empty());
  skills[30] = "Splash";
  auto problems = battle::checkSpeciesRules(skills);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("species 30"), std::string::npos);
  EXPECT_EQ(battle::speciesRule(92), nullptr);
  EXPECT_STREQ(battle::speciesRule(33)->cast.name, "soulPower");
  EXPECT_EQ(battle::speciesRule(16)->thorns, 60);
}

}  // namespace
