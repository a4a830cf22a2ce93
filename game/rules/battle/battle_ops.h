#pragma once
// The operations the species handlers are written in: the damage, healing, slow and heal-cut
// rules on creature records, the trigger roll, target choice and the skill banner. Internal to
// the battle core.

#include "game/rules/battle/battle_events.h"
#include "game/rules/battle/battle_state.h"

namespace battle {

struct Ops {
  State& s;
  Events& ev;

  Creature& c(int i) { return s.creatures[static_cast<size_t>(i)]; }
  int size(int list) const { return s.listSize[static_cast<size_t>(list)]; }
  int at(int list, int i) const {
    return s.lists[static_cast<size_t>(list)][static_cast<size_t>(i)];
  }

  // r in {0, 1} from the battle's source; true when r <= p.
  bool rollFor(float p);
  bool roll(int owner) { return rollFor(c(owner).skillChance); }
  // The front (first living, else the last of the list) and the first creature at its slot.
  int mainTarget(int list);
  // Stable sorts of a list in place.
  void sortByHome(int list);
  void sortByLocation(int list);
  void sortByHpRatio(int list);

  void banner(int who, bool lower = false);
  void effect(int target, HitEffect e) { c(target).hitEffect = e; }

  void setHp(int who, long long value);
  void hpView(int target, int amount, bool shake, bool dying);
  // `by`: the creature whose thorns deal it, when it is not the source's own hit.
  void hurt(int source, int target, double ratio, long long extra, int by = -1);
  void cureHp(int source, int target, double ratio, long long extra);
  void cureHpFromDamage(int source, int target, double ratio, long long extra);
  int backCure(int who, int amount);
  void backHurt(int attacker, int target);
  void speedDown(int source, int target, double ratio, float seconds);
  void hurtDebuffDown(int source, int target, double ratio, float seconds);
  void attackBack(int owner, int target, int slots);

  // The standard attack: cast, thorns and a full hit on the main target.
  void standardAttack(int owner, int list);
  void cast(int owner, int target);

  void emit(Event e);
};

}  // namespace battle
