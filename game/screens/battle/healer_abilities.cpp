// The healers of the catalogue: their strike saves the opponents' list, and their action on the
// own team either heals (on a roll) or falls back to the standard attack on the saved list.

#include "game/screens/battle/abilities.h"
#include "game/screens/battle/creature_actor.h"

// Must come before cureHpCreature in a turn, since a failed roll there strikes whatever list was
// saved last.
void BaseMinHp::attackCreature(BattleList* targets) { targetList = targets; }

// The own team only decides whether to strike; the blows go to the saved list. The qualified call
// is needed because the override would just save the list again.
void BaseMinHp::strikeSaved(BattleList* team) {
  if (team && !team->empty()) Ability::attackCreature(targetList);
}

// Reorders the team list itself, lowest share of hp first: 40 of 200 (0.2) goes before 30 of 60
// (0.5). The dead have share 0 and gather at the front, so callers look for the first living one.
// The strict comparison keeps equals in their order.
void BaseMinHp::sortByHpRatio(BattleList* team) {
  if (!team) return;
  auto ratio = [](const AttackActor* a) {
    return a->maxHp > 0 ? static_cast<double>(a->hp) / static_cast<double>(a->maxHp) : 0.0;
  };
  auto& items = team->items();
  for (size_t i = 1; i < items.size(); ++i) {
    for (size_t j = i; j > 0 && ratio(items[j].get()) < ratio(items[j - 1].get()); --j) {
      items[j].swap(items[j - 1]);
    }
  }
}

// A successful roll only sorts here; the healing is left to the subclass.
void BaseMinHp::cureHpCreature(BattleList* team) {
  if (roll()) {
    banner(owner);
    sortByHpRatio(team);
  } else {
    strikeSaved(team);
  }
}

namespace {
AttackActor* firstAlive(BattleList* team) {
  if (!team) return nullptr;
  for (auto& c : *team) {
    if (c->isAlive()) return c.get();
  }
  return nullptr;
}
}  // namespace

void MoonHealing::cureHpCreature(BattleList* team) {
  if (!roll()) {
    strikeSaved(team);
    return;
  }
  banner(owner);
  sortByHpRatio(team);
  // The amount is flat and cut to a whole number: attack 55 at ratio 0.5 heals 27.
  if (AttackActor* it = firstAlive(team))
    owner->cureHp(it, 0, static_cast<int>(owner->attack * ratio));
}

void Illusion::cureHpCreature(BattleList* team) {
  if (!roll()) return;
  banner(owner);
  // The base makes a roll of its own, which decides between sorting the team and striking the
  // saved list. The heal below follows either way and is sized by the owner's maxHp, not its
  // attack.
  BaseMinHp::cureHpCreature(team);
  if (AttackActor* it = firstAlive(team))
    owner->cureHp(it, 0, static_cast<int>(owner->maxHp * ratio));
}

void Chakra::attackCreature(BattleList* targets) { targetList = targets; }

void Chakra::cureHpCreature(BattleList* team) {
  if (!roll()) {
    if (team && !team->empty()) Ability::attackCreature(targetList);
    return;
  }
  banner(owner);
  if (!team) return;
  for (auto& c : *team) {
    // Reaches only the one or two slots with lower numbers: an owner in slot 4 heals slots 3 and
    // 2, one in slot 1 nobody.
    int ahead = owner->location - c->location;
    if (ahead == 1 || ahead == 2)
      owner->cureHp(c.get(), 0, static_cast<int>(owner->attack * ratio));
  }
}

void CurePercentDamage::attackCreature(BattleList* targets) { targetList = targets; }

void CurePercentDamage::cureHpCreature(BattleList* team) {
  // Cleared before the roll, so the fallback strike also starts with an empty hitEffect.
  if (owner) owner->hitEffect.clear();
  if (!roll()) {
    if (team && !team->empty()) Ability::attackCreature(targetList);
    return;
  }
  banner(owner);
  if (!team) return;
  for (auto& c : *team)
    owner->cureHpFromDamage(c.get(), 0, static_cast<int>(owner->attack * ratio));
}
