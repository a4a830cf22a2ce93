#pragma once
// The species rules: for every species its ability (the strike on the opponents, the action on
// its own team, the on-hit effect, with their parameters), its fixed stat modifiers, the thorns
// and heal bonus its kind carries and the aura it gives its team. One row per species; the
// handlers are small named functions over the battle's operations.

#include <cstdint>
#include <string>
#include <vector>

namespace battle {

struct Ops;
using StrikeFn = void (*)(Ops& ops, int owner, int list);
using CureFn = void (*)(Ops& ops, int owner, int team);
using CastFn = void (*)(Ops& ops, int owner, int target);

template <class Fn>
struct Handler {
  const char* name;
  Fn fn;
};

struct SpeciesRule {
  const char* ability = "Ability";  // the ability's name
  const char* skill = "None";       // the species' skill in the data file ("技能英文名")
  Handler<StrikeFn> strike{};
  Handler<CureFn> cure{};
  Handler<CastFn> cast{};
  double ratio = 0;    // the ability's ratio (or damage)
  double seconds = 0;  // how long a slow or heal cut lasts
  int slots = 0;       // knock-back distance
  float share = 0;     // the single-precision parameter of Protect, Lol and SoulPower
  // Fixed modifiers: attack +int(attack x k), interval -interval x k, maxHp +int(maxHp x k).
  double attackK = 0, intervalK = 0, hpK = 0;
  int thorns = 0;        // fixed damage an attacker takes from striking this species
  double healBonus = 0;  // extra share of a heal this species receives
  bool aura = false;     // a team aura: interval, hp and attack of the whole team
  double auraSpeed = 0, auraHp = 0, auraAttack = 0;
};

// The row of a species; null for numbers outside the table.
const SpeciesRule* speciesRule(int species);
int speciesRuleCount();

// What the content check compares against the data file: the row count and, per species,
// the skill name the rules were written for. Empty when they agree.
std::vector<std::string> checkSpeciesRules(const std::vector<std::string>& dataSkillNames);

}  // namespace battle
