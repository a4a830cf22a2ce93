/*
 * Decides what a creature does when it strikes, acts on its own team or hits a target, and holds
 * one row per species that picks the handlers and their numbers. Strike handlers get the
 * opponents' list, cure handlers the own team and cast handlers a single target; all read their
 * parameters back from the owner's row and change the battle through Ops. Healer rows span two
 * steps: the strike stores the opponents' list in savedList, and the cure handler may strike it
 * later. Rolls draw on the battle's random source, so adding, dropping or reordering one shifts
 * the results that follow.
 */
#include "game/rules/battle/species_rules.h"

#include <array>
#include <cmath>

#include "game/rules/battle/battle_ops.h"

namespace battle {

namespace {

using HE = HitEffect;

// Converts to int by dropping the fraction, so 19.8 becomes 19. NaN gives 0 and values outside the
// int range stick at its ends, because a plain cast of those would be undefined behaviour. The
// lowest int is written as a subtraction since 2147483648 itself does not fit in an int.
int saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// Dereferences without a null check, so the owner's category must be a row of the table.
const SpeciesRule& rule(Ops& o, int owner) { return *speciesRule(o.c(owner).category); }

// --- Strikes on the opponents' list -----------------------------------------------------------

void standard(Ops& o, int owner, int list) { o.standardAttack(owner, list); }

// On a roll, every opponent (the dead too) takes ratio x attack, in home-slot order.
void attackAll(Ops& o, int owner, int list) {
  // A failed roll falls back to the standard attack, which does its own targeting, thorns and
  // cast. The area hit below calls neither backHurt nor cast.
  if (!o.roll(owner)) return o.standardAttack(owner, list);
  // The sort changes the battle's own list, so the new order outlasts this strike. It comes first
  // because the effect goes to whichever creature then heads the list.
  o.sortByHome(list);
  if (o.size(list) > 0) {
    o.banner(owner);
    o.effect(o.at(list, 0), HE::kAoe);
  }
  const double ratio = rule(o, owner).ratio;
  for (int i = 0; i < o.size(list); ++i) o.hurt(owner, o.at(list, i), ratio, 0);
}

// On a roll, pushes the list's first creature back; a lone opponent is only pushed.
void attackBack(Ops& o, int owner, int list) {
  // The target is chosen before any push. It is a creature index, not a list position, so the hit
  // below lands on the same creature even if the push changes the order.
  const int main = o.mainTarget(list);
  if (main < 0) return;
  const int slots = rule(o, owner).slots;
  if (o.roll(owner)) {
    if (o.size(list) == 1) {
      o.banner(owner);
      o.effect(o.at(list, 0), HE::kKnockback);
      o.attackBack(owner, o.at(list, 0), slots);
      return;
    }
    // Looks for two neighbours in different slots and pushes the first creature once if it finds
    // them. Locations 1, 1, 2 differ at the last pair, so the push happens; 1, 1, 1 has no such
    // pair, so there is only the banner and the normal hit. A dead neighbour at kDeadLocation
    // counts as a different slot.
    for (int i = 1; i < o.size(list); ++i) {
      if (o.c(o.at(list, i)).location != o.c(o.at(list, i - 1)).location) {
        o.effect(o.at(list, 0), HE::kKnockback);
        o.attackBack(owner, o.at(list, 0), slots);
        break;
      }
    }
    o.banner(owner);
  }
  o.hurt(owner, main, 1.0, 0);
  o.backHurt(owner, main);
  o.cast(owner, main);
}

// On a roll, strikes the last living opponent.
void attackLast(Ops& o, int owner, int list) {
  if (!o.roll(owner)) return o.standardAttack(owner, list);
  // Each living creature overwrites the previous one, so the survivor is the last in the list's
  // current order, not the one in the highest slot. With nobody alive the strike ends before the
  // banner.
  int last = -1;
  for (int i = 0; i < o.size(list); ++i)
    if (o.c(o.at(list, i)).alive()) last = o.at(list, i);
  if (last < 0) return;
  o.banner(owner);
  o.effect(last, HE::kLastOne);
  o.hurt(owner, last, 1.0, 0);
}

// Creatures stacked on the list's first slot, behind the first, are splashed.
void splash(Ops& o, int owner, int list, int main) {
  // Must stay ahead of the use of main: attackLocation's second call can arrive with a negative
  // main when there is no target.
  if (o.size(list) == 0) return;
  o.effect(main, HE::kLocalAoe);
  const int front = o.c(o.at(list, 0)).location;
  // Stops at the first creature in another slot, so it covers just the unbroken run at the head of
  // the list. With locations 1, 1, 2, 1 the second creature is splashed and the fourth is not.
  for (int i = 1; i < o.size(list); ++i) {
    const int x = o.at(list, i);
    if (o.c(x).location != front) break;
    o.effect(x, HE::kLocalAoe);
    o.hurt(owner, x, 1.0, 0);
  }
}

// Two independent rolls for a splash.
void attackLocation(Ops& o, int owner, int list) {
  const int main = o.mainTarget(list);
  if (main >= 0) {
    // This splash lands before the main hit and shows the banner; the one at the end comes after
    // it and shows none. The second roll is made whatever the first gave, so one strike can splash
    // the same creatures twice.
    if (o.roll(owner)) {
      o.banner(owner);
      splash(o, owner, list, main);
    }
    o.hurt(owner, main, 1.0, 0);
    o.backHurt(owner, main);
    o.cast(owner, main);
  }
  if (o.roll(owner)) splash(o, owner, list, main);
}

// On a roll, the owner heals itself by ratio x attack before striking.
void brutal(Ops& o, int owner, int list) {
  const int main = o.mainTarget(list);
  if (main < 0) return;
  if (o.roll(owner)) {
    o.banner(owner);
    // The heal is passed as the fixed part with a ratio of 0, because cureHp's ratio is a share of
    // maxHp and this one is a share of attack. With attack 41 and ratio 0.25 the 10.25 becomes 10.
    o.cureHp(owner, owner, 0, saturate(o.c(owner).attack * rule(o, owner).ratio));
    Event e;
    e.kind = EventKind::kStealBlood;
    e.actor = static_cast<int8_t>(owner);
    e.target = static_cast<int8_t>(main);
    o.emit(e);
  }
  o.hurt(owner, main, 1.0, 0);
  o.backHurt(owner, main);
}

// On a roll, strikes the living opponent with the lowest hp (the earlier of equals).
void quantumCannon(Ops& o, int owner, int list) {
  if (!o.roll(owner)) return o.standardAttack(owner, list);
  // The living are copied to a local array, which kSlots bounds, so ordering them by hp leaves the
  // battle's list as it was.
  std::array<int, kSlots> alive{};
  int n = 0;
  for (int i = 0; i < o.size(list); ++i)
    if (o.c(o.at(list, i)).alive()) alive[static_cast<size_t>(n++)] = o.at(list, i);
  if (n == 0) return;
  // Insertion sort with a strict comparison, which keeps equals in list order: for hp 30, 10, 10
  // the second creature is struck. Using <= would pick the third and change outcomes.
  for (int i = 1; i < n; ++i)
    for (int j = i;
         j > 0 && o.c(alive[static_cast<size_t>(j)]).hp < o.c(alive[static_cast<size_t>(j - 1)]).hp;
         --j)
      std::swap(alive[static_cast<size_t>(j)], alive[static_cast<size_t>(j - 1)]);
  o.banner(owner);
  o.effect(alive[0], HE::kMinHp);
  o.hurt(owner, alive[0], 1.0, 0);
}

// The standard attack; then, on a roll, every creature stacked on the front slot is slowed and
// struck as well.
void bloodlust(Ops& o, int owner, int list) {
  o.standardAttack(owner, list);
  // Rolled after the standard attack, so any rolls made inside that attack come first. The on-hit
  // handler the table pairs with this strike, speedDown, makes a further roll of its own.
  if (!o.roll(owner)) return;
  o.banner(owner);
  o.effect(owner, HE::kLocalAoe);
  if (o.size(list) == 0) return;
  const int front = o.c(o.at(list, 0)).location;
  for (int i = 1; i < o.size(list); ++i) {
    const int x = o.at(list, i);
    // Unlike splash this skips and goes on, so a creature on the front slot is found even behind
    // one from another slot. The head of the list serves as the reference and gets no extra hit
    // here.
    if (o.c(x).location != front) continue;
    o.cast(owner, x);
    o.hurt(owner, x, 1.0, 0);
  }
}

// On a roll, the owner heals itself by ratio x its maxHp instead of striking.
void curePercentHp(Ops& o, int owner, int list) {
  if (!o.roll(owner)) return o.standardAttack(owner, list);
  o.banner(owner);
  // Here the ratio parameter is used, as the heal is a share of maxHp; the fixed part stays 0.
  o.cureHp(owner, owner, rule(o, owner).ratio, 0);
}

// Healers strike, if at all, in their action on their own team.
void saveTargets(Ops& o, int owner, int list) { o.c(owner).savedList = static_cast<int8_t>(list); }

// --- Actions on the own team ------------------------------------------------------------------

void strikeSaved(Ops& o, int owner, int team) {
  // savedList is -1 until saveTargets has run for this owner, so an action that comes before any
  // strike does nothing here. The value is not cleared after use.
  if (o.size(team) > 0 && o.c(owner).savedList >= 0) o.standardAttack(owner, o.c(owner).savedList);
}

// Returns the first living creature in the current list order, or -1 if there is none. Callers
// sort first when they want the neediest, and the dead have to be passed over because their hp
// share is low too.
int firstAlive(Ops& o, int team) {
  for (int i = 0; i < o.size(team); ++i)
    if (o.c(o.at(team, i)).alive()) return o.at(team, i);
  return -1;
}

// On a roll the team is sorted by hp share; else the standard attack on the saved list.
void baseMinHp(Ops& o, int owner, int team) {
  // Heals nobody itself: success only reorders the team, in place, and the caller then picks from
  // the new order.
  if (o.roll(owner)) {
    o.banner(owner);
    o.sortByHpRatio(team);
  } else {
    strikeSaved(o, owner, team);
  }
}

// The heal is a share of the owner's attack, not of the target's hp: attack 41 at ratio 1.15 gives
// 47. The owner is in the team too and may be the one healed.
void moonHealing(Ops& o, int owner, int team) {
  if (!o.roll(owner)) return strikeSaved(o, owner, team);
  o.banner(owner);
  o.sortByHpRatio(team);
  if (int it = firstAlive(o, team); it >= 0)
    o.cureHp(owner, it, 0, saturate(o.c(owner).attack * rule(o, owner).ratio));
}

// Two rolls in a row. If the first fails, nothing happens, not even a strike. If both succeed, the
// team is sorted and its first living member healed. If just the second fails, the saved list is
// struck and the heal goes to the first living member in the unsorted order.
void illusion(Ops& o, int owner, int team) {
  if (!o.roll(owner)) return;
  o.banner(owner);
  baseMinHp(o, owner, team);
  if (int it = firstAlive(o, team); it >= 0)
    o.cureHp(owner, it, 0, saturate(o.c(owner).maxHp * rule(o, owner).ratio));
}

// On a roll, heals the creatures one or two slots in front of the owner.
void chakra(Ops& o, int owner, int team) {
  if (!o.roll(owner)) return strikeSaved(o, owner, team);
  o.banner(owner);
  for (int i = 0; i < o.size(team); ++i) {
    const int x = o.at(team, i);
    // Positive when the creature stands in a lower slot than the owner. An owner in slot 4 heals
    // slots 3 and 2 but not slot 1 or its own slot. The dead, at location 100, give a large
    // negative number and drop out.
    const int ahead = o.c(owner).location - o.c(x).location;
    if (ahead == 1 || ahead == 2)
      o.cureHp(owner, x, 0, saturate(o.c(owner).attack * rule(o, owner).ratio));
  }
}

// On a roll, the whole team (the owner and the dead too) heals by a share of its own attack.
void curePercentDamage(Ops& o, int owner, int team) {
  // Reset before the roll, so the owner carries the plain effect whether it heals or strikes.
  o.c(owner).hitEffect = HE::kHurt;
  if (!o.roll(owner)) return strikeSaved(o, owner, team);
  o.banner(owner);
  // The amount comes from the owner's attack and is the same for each member: attack 41 at ratio
  // 0.6 gives 24.
  for (int i = 0; i < o.size(team); ++i)
    o.cureHpFromDamage(owner, o.at(team, i), 0, saturate(o.c(owner).attack * rule(o, owner).ratio));
}

// --- On-hit effects ---------------------------------------------------------------------------

// On a roll, an extra hit of ratio x the target's maxHp.
void maxHpHurt(Ops& o, int owner, int target) {
  o.c(owner).hitEffect = HE::kHurt;
  if (!o.roll(owner)) return;
  o.banner(owner);
  // The ratio argument is 0 so the owner's attack adds nothing; the whole hit is the fixed part. A
  // target with maxHp 320 at ratio 0.03 takes 9 before whatever hurt applies.
  o.hurt(owner, target, 0, saturate(o.c(target).maxHp * rule(o, owner).ratio));
}

// On a roll, a fixed extra hit.
void collapsar(Ops& o, int owner, int target) {
  o.c(owner).hitEffect = HE::kHurt;
  if (!o.roll(owner)) return;
  o.banner(owner);
  // In these rows ratio holds the damage itself, 30 or 70, not a share.
  o.hurt(owner, target, 0, saturate(rule(o, owner).ratio));
}

void speedDown(Ops& o, int owner, int target) {
  if (!o.roll(owner)) return;
  o.banner(owner);
  o.effect(target, HE::kSlowDown);
  const SpeciesRule& r = rule(o, owner);
  // The seconds lose their fraction here, so a row with 2.5 would slow for 2. outburst passes its
  // seconds on unrounded.
  o.speedDown(owner, target, r.ratio, static_cast<float>(static_cast<int>(r.seconds)));
}

// On a roll, the target slows itself for the whole battle.
void iceRage(Ops& o, int owner, int target) {
  if (!o.roll(owner)) return;
  o.banner(owner);
  // The target is passed as source as well, so the slow belongs to the target and not to the
  // owner. The 300 equals kTimeLimit but is a separate literal, so the two must be kept in step.
  o.speedDown(target, target, rule(o, owner).ratio, 300);
}

void outburst(Ops& o, int owner, int target) {
  if (!o.roll(owner)) return;
  o.banner(owner);
  const SpeciesRule& r = rule(o, owner);
  o.hurtDebuffDown(owner, target, r.ratio, static_cast<float>(r.seconds));
}

// On a roll, the target loses a share of its progress toward its next action (single
// precision, as the share is kept).
void lol(Ops& o, int owner, int target) {
  if (!o.roll(owner)) return;
  o.effect(target, HE::kReduceSpeed);
  o.banner(owner);
  Creature& t = o.c(target);
  const float base = static_cast<float>(t.clockBase);
  // Start of the current turn on the fight clock. With clockBase 0, turn 3 and interval 10 it is
  // 20; at fightTime 28 the progress is 8, and a share of 0.5 moves clockBase to 4. The turn then
  // starts at 24 and half the progress is gone. Since turn stays the same, later turns shift by 4
  // too.
  const float start = static_cast<float>((t.turn - 1) * t.interval + t.clockBase);
  const float progress = static_cast<float>(o.s.fightTime) - start;
  // Uses the battle-wide lolShare rather than the row's share. Each step is stored as a float;
  // doing the sum in double could land on the other side of a whole number when saturate cuts it.
  const float lost = progress * o.s.lolShare;
  const float moved = base + lost;
  const int before = t.clockBase;
  t.clockBase = saturate(static_cast<double>(moved));
  Event e;
  e.kind = EventKind::kDelay;
  e.actor = static_cast<int8_t>(owner);
  e.target = static_cast<int8_t>(target);
  e.species = static_cast<int16_t>(o.c(owner).category);
  // Subtracted as long long because the difference of two extreme ints can overflow an int.
  e.amount = static_cast<int>(static_cast<long long>(t.clockBase) - before);
  e.value = t.clockBase;
  o.emit(e);
}

// On a roll, kills a target left below the battle's threshold.
void soulPower(Ops& o, int owner, int target) {
  Creature& t = o.c(target);
  if (t.maxHp <= 0) return;
  const float left = static_cast<float>(t.hp) / static_cast<float>(t.maxHp);
  // The comparison is strict: at a threshold of 0.1, 9 of 100 hp qualifies and 10 of 100 does not.
  // It stands before the roll, so a target above the threshold uses up no random draw.
  if (!(left < o.s.killHp)) return;
  if (!o.roll(owner)) return;
  o.banner(owner);
  const int before = t.hp;
  // Sets the hp directly instead of going through hurt, so the kill does not depend on a damage
  // amount.
  o.setHp(target, 0);
  Event e;
  e.kind = EventKind::kKill;
  e.actor = static_cast<int8_t>(owner);
  e.target = static_cast<int8_t>(target);
  e.species = static_cast<int16_t>(o.c(owner).category);
  e.amount = before;
  // t is a reference, so this reads the hp after setHp: amount is what the target had, value what
  // it really lost.
  e.value = before - t.hp;
  e.hp = t.hp;
  o.emit(e);
}

// --- The table --------------------------------------------------------------------------------

#define H(fn) \
  { #fn, fn }

// H pairs a function with its own identifier as text, so renaming a handler function also changes
// the name its rows carry.
constexpr Handler<StrikeFn> kStandard = H(standard);
// The function pointer is null here and in kNoCast, so it must be tested before a call.
constexpr Handler<CureFn> kNoCure = {"none", nullptr};
constexpr Handler<CastFn> kNoCast = {"none", nullptr};

// Base of the other row builders. It fills all three handlers, because a default SpeciesRule has
// null names as well as null functions.
SpeciesRule plain(const char* skill) {
  SpeciesRule r;
  r.skill = skill;
  r.strike = kStandard;
  r.cure = kNoCure;
  r.cast = kNoCast;
  return r;
}

SpeciesRule strikeWith(const char* ability, const char* skill, Handler<StrikeFn> h) {
  SpeciesRule r = plain(skill);
  r.ability = ability;
  r.strike = h;
  return r;
}

SpeciesRule castWith(const char* ability, const char* skill, Handler<CastFn> h) {
  SpeciesRule r = plain(skill);
  r.ability = ability;
  r.cast = h;
  return r;
}

// The two handlers belong together: saveTargets stores the list that the cure handler strikes when
// its roll fails or, for Illusion, when the second one does.
SpeciesRule healer(const char* ability, const char* skill, Handler<CureFn> h, double ratio) {
  SpeciesRule r = plain(skill);
  r.ability = ability;
  r.strike = H(saveTargets);
  r.cure = h;
  r.ratio = ratio;
  return r;
}

SpeciesRule withRatio(SpeciesRule r, double ratio) {
  r.ratio = ratio;
  return r;
}

std::vector<SpeciesRule> buildTable() {
  // The index is the species number. A row left unassigned would keep a null strike handler, which
  // checkSpeciesRules reports.
  std::vector<SpeciesRule> t(92);
  auto knockback = [](const char* skill, int slots) {
    SpeciesRule r = strikeWith("AttackBack", skill, H(attackBack));
    r.slots = slots;
    return r;
  };
  auto outburstOf = [](double ratio, double seconds) {
    SpeciesRule r = castWith("OutburstOfPotential", "Outburst", H(outburst));
    r.ratio = ratio;
    r.seconds = seconds;
    return r;
  };
  auto collapsarOf = [](double damage) {
    // Combines two abilities: the strike splashes on its own rolls, and the cast adds the fixed
    // damage on another.
    SpeciesRule r = strikeWith("Collapsar", "Collapsar", H(attackLocation));
    r.cast = H(collapsar);
    r.ratio = damage;
    return r;
  };
  auto splashOf = [](const char* skill) {
    return strikeWith("AttackLocation", skill, H(attackLocation));
  };

  // A builder replaces the whole row, so modifiers such as attackK have to be set after it. An
  // attackK of 0.1 on attack 55 adds 5.
  t[0] = plain("DragonMight");
  t[0].attackK = 0.1;
  t[1] = plain("Rage");
  t[1].attackK = 0.15;
  t[2] = knockback("Knockback", 2);
  t[2].attackK = 0.2;
  t[3] = outburstOf(0.3, 10);
  t[3].attackK = 0.2;
  t[4] = knockback("Knockback", 2);
  t[4].attackK = 0.25;
  t[5] = outburstOf(0.5, 10);
  t[5].attackK = 0.25;
  t[6] = splashOf("Splash");
  t[7] = splashOf("Splash");
  t[8] = collapsarOf(30);
  t[9] = splashOf("Splash");
  t[9].intervalK = 0.4;
  t[10] = collapsarOf(70);
  t[11] = splashOf("Splash");
  t[11].intervalK = 0.6;
  t[12] = plain("Thorns");
  t[12].thorns = 8;
  t[13] = plain("Thorns");
  t[13].thorns = 15;
  t[14] = withRatio(strikeWith("CurePercentHp", "Regenerate", H(curePercentHp)), 0.1);
  t[14].thorns = 40;
  t[15] = withRatio(strikeWith("Explosion", "CorpseArmor", kStandard), 0.15);
  t[15].thorns = 40;
  t[15].healBonus = 0.15;
  t[16] = withRatio(strikeWith("CurePercentHp", "Regenerate", H(curePercentHp)), 0.15);
  t[16].thorns = 60;
  t[17] = withRatio(strikeWith("Explosion", "CorpseArmor", kStandard), 0.25);
  t[17].thorns = 60;
  t[17].healBonus = 0.15;
  // The two arrays run in parallel: species 22 gets 0.08. Species numbers of different kinds
  // interleave here, so 21 and 23 are healers.
  const double rend[] = {0.03, 0.04, 0.06, 0.08};
  const int rendSpecies[] = {18, 19, 20, 22};
  for (int i = 0; i < 4; ++i)
    t[rendSpecies[i]] = withRatio(castWith("MaxHpHurt", "Rend", H(maxHpHurt)), rend[i]);
  t[21] = healer("CurePercentDamage", "Feast", H(curePercentDamage), 0.6);
  t[23] = healer("CurePercentDamage", "Feast", H(curePercentDamage), 0.8);
  for (int s : {24, 25}) {
    t[s] = withRatio(castWith("SpeedDown", "SlowDown", H(speedDown)), s == 24 ? 0.8 : 0.65);
    t[s].seconds = 10;
  }
  t[26] = withRatio(castWith("IceRage", "IceRage", H(iceRage)), 0.5);
  t[28] = withRatio(castWith("IceRage", "IceRage", H(iceRage)), 0.4);
  for (int s : {27, 29}) {
    t[s] = withRatio(strikeWith("Bloodlust", "Bloodlust", H(bloodlust)), s == 27 ? 0.5 : 0.4);
    // The ratio and seconds of these rows are for speedDown; bloodlust itself reads neither.
    t[s].cast = H(speedDown);
    t[s].seconds = 10;
  }
  for (int s : {30, 31, 32, 34}) t[s] = knockback("EarthQuake", 1);
  t[32].hpK = 0.2;
  t[34].hpK = 0.3;
  for (int s : {33, 35}) {
    // Starts as a knock-back row, so the strike still pushes by one slot, then gets its own
    // ability name and cast. The share feeds the battle-wide killHp, so creatures of both species
    // in one battle end up with a single threshold.
    t[s] = knockback("SoulPower", 1);
    t[s].ability = "SoulPower";
    t[s].cast = H(soulPower);
    t[s].share = s == 33 ? 0.1f : 0.2f;
  }
  const double storm[] = {0.3, 0.4, 0.5, 0.6};
  const int stormSpecies[] = {36, 37, 39, 41};
  for (int i = 0; i < 4; ++i)
    t[stormSpecies[i]] = withRatio(strikeWith("AttackAll", "Shadowstorm", H(attackAll)), storm[i]);
  t[38] = healer("Chakra", "Chakra", H(chakra), 1.0);
  t[40] = healer("Chakra", "Chakra", H(chakra), 1.2);
  for (int s : {42, 43, 44, 46}) t[s] = strikeWith("AttackLast", "Backstab", H(attackLast));
  t[44].hpK = 0.1;
  t[46].hpK = 0.15;
  t[45] = healer("Illusion", "Illusion", H(illusion), 0.1);
  t[47] = healer("Illusion", "Illusion", H(illusion), 0.15);
  for (int s = 48; s <= 51; ++s) {
    t[s] = strikeWith("QuantumCannon", "QuantumCannon", H(quantumCannon));
  }
  // Cuts the interval by that share: at 0.3 an interval of 2 becomes 1.4.
  t[48].intervalK = 0.15;
  t[49].intervalK = 0.2;
  t[50].intervalK = 0.25;
  t[51].intervalK = 0.3;
  const double moon[] = {1.0, 1.15, 1.3, 1.5};
  for (int i = 0; i < 4; ++i) {
    // r refers to the table's element, so the assignment replaces the row in place and the aura
    // fields set after it are kept.
    SpeciesRule& r = t[52 + i];
    r = healer("MoonHealing", "MoonHealing", H(moonHealing), moon[i]);
    r.aura = true;
    r.auraSpeed = r.auraHp = r.auraAttack = 0.02;
  }
  const double sword[] = {0.04, 0.06, 0.08, 0.1};
  for (int i = 0; i < 4; ++i) {
    SpeciesRule& r = t[56 + i];
    r = splashOf("SwordOfDamocles");
    r.aura = true;
    r.auraAttack = sword[i];
  }
  const double brutalRatio[] = {0.2, 0.25, 0.3, 0.35};
  for (int i = 0; i < 4; ++i)
    t[60 + i] = withRatio(strikeWith("Brutal", "Brutal", H(brutal)), brutalRatio[i]);
  const float wall[] = {0.15f, 0.2f, 0.25f, 0.3f};
  const double wallHp[] = {0.1, 0.15, 0.2, 0.25};
  for (int i = 0; i < 4; ++i) {
    SpeciesRule& r = t[64 + i];
    r = plain("IronWall");
    r.ability = "Protect";
    r.share = wall[i];
    r.aura = true;
    r.auraHp = wallHp[i];
  }
  const float deter[] = {0.5f, 0.55f, 0.6f, 0.65f};
  for (int i = 0; i < 4; ++i) {
    t[68 + i] = castWith("Lol", "Deterrence", H(lol));
    t[68 + i].share = deter[i];
  }
  for (int s = 72; s <= 75; ++s) t[s] = knockback("UltimateStrike", 1);
  for (int s = 76; s <= 91; ++s) t[s] = plain("None");
  return t;
}

#undef H

// Built on the first call and not changed afterwards, so the pointers speciesRule hands out stay
// valid for the rest of the program.
const std::vector<SpeciesRule>& table() {
  static const std::vector<SpeciesRule> t = buildTable();
  return t;
}

}  // namespace

const SpeciesRule* speciesRule(int species) {
  const auto& t = table();
  // The negative check must come before the cast to size_t, which would turn -1 into a huge index.
  if (species < 0 || species >= static_cast<int>(t.size())) return nullptr;
  return &t[static_cast<size_t>(species)];
}

int speciesRuleCount() { return static_cast<int>(table().size()); }

std::vector<std::string> checkSpeciesRules(const std::vector<std::string>& skills) {
  std::vector<std::string> out;
  const int n = speciesRuleCount();
  if (static_cast<int>(skills.size()) != n)
    out.push_back("the species rules cover " + std::to_string(n) + " species, the data file has " +
                  std::to_string(skills.size()));
  // Runs over the rows both sides have, so after a count mismatch the common species are still
  // compared. Problems are collected rather than ending the check at the first.
  for (int i = 0; i < n && i < static_cast<int>(skills.size()); ++i) {
    const SpeciesRule* r = speciesRule(i);
    if (skills[static_cast<size_t>(i)] != r->skill)
      out.push_back("species " + std::to_string(i) + ": the rules give it " + r->ability + " (" +
                    r->skill + "), the data file names its skill \"" +
                    skills[static_cast<size_t>(i)] + "\"");
    if (!r->strike.fn) out.push_back("species " + std::to_string(i) + ": no strike handler");
  }
  return out;
}

}  // namespace battle
