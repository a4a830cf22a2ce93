// The strikes of the catalogue: AttackAll, AttackBack, AttackLast, AttackLocation, Brutal,
// QuantumCannon, Bloodlust, CurePercentHp, Explosion.

#include <vector>

#include "game/screens/battle/abilities.h"
#include "game/screens/battle/battle_effects.h"
#include "game/screens/battle/creature_actor.h"

void AttackAll::attackCreature(BattleList* targets) {
  if (!roll()) {
    Ability::attackCreature(targets);
    return;
  }
  if (!targets) return;
  // Sorted first because the single area effect is shown on whoever then leads the list.
  sortArray(targets);
  if (!targets->empty()) {
    banner(owner);
    effect(targets->at(0), "fighting_aoe");
  }
  // Each creature in the list is hit at ratio, where the single-target strikes here pass 1.0.
  for (auto& x : *targets) hit(x.get(), ratio, 0);
}

void AttackBack::attackCreature(BattleList* targets) {
  AttackActor* main = mainTarget(targets);
  if (!main) return;
  if (roll()) {
    // A lone target is only pushed back: the return skips the normal hit, backHurt and cast.
    if (targets->size() == 1) {
      banner(owner);
      effect(targets->at(0), "fighting_knockback");
      attackBack(targets->at(0), slots);
      return;
    }
    // Looks for a change of slot between neighbours. Slots 1, 1, 2 push back the first creature,
    // once; if all share one slot nobody is pushed. The normal hit follows in both cases.
    for (size_t i = 1; i < targets->size(); ++i) {
      if (targets->at(i)->location != targets->at(i - 1)->location) {
        effect(targets->at(0), "fighting_knockback");
        attackBack(targets->at(0), slots);
        break;
      }
    }
    banner(owner);
  }
  hit(main, 1.0, 0);
  backHurt(main);
  cast(main);
}

void AttackLast::attackCreature(BattleList* targets) {
  if (!roll()) {
    Ability::attackCreature(targets);
    return;
  }
  if (!targets) return;
  // Overwritten on each living creature, so it ends on the last living one in list order.
  AttackActor* last = nullptr;
  for (auto& c : *targets) {
    if (c->isAlive()) last = c.get();
  }
  if (!last) return;
  banner(owner);
  effect(last, "fighting_lastone");
  hit(last, 1.0, 0);
}

// Hits those who share the first creature's slot, but not the first itself, which the caller
// strikes. It stops at the first other slot and so relies on slot mates being adjacent: slots 1,
// 1, 2 hit only the second creature.
void AttackLocation::splash(BattleList* targets, AttackActor* main) {
  if (!targets || targets->empty()) return;
  effect(main, "fighting_localaoe");
  int front = targets->at(0)->location;
  for (size_t i = 1; i < targets->size(); ++i) {
    AttackActor* c = targets->at(i);
    if (c->location != front) break;
    effect(c, "fighting_localaoe");
    hit(c, 1.0, 0);
  }
}

void AttackLocation::attackCreature(BattleList* targets) {
  AttackActor* main = mainTarget(targets);
  if (main) {
    if (roll()) {
      banner(owner);
      splash(targets, main);
    }
    hit(main, 1.0, 0);
    backHurt(main);
    cast(main);
  }
  // A separate roll from the one above, so one attack may splash twice, once or not at all.
  if (roll()) splash(targets, main);
}

void Brutal::attackCreature(BattleList* targets) {
  AttackActor* main = mainTarget(targets);
  if (!main || !owner) return;
  if (roll()) {
    banner(owner);
    // The heal is sized by the owner's attack and comes before the hit, so it does not depend on
    // the damage dealt.
    owner->cureHp(owner, 0, static_cast<int>(owner->attack * ratio));
    BattleEffects::travellingParticles("Particles/fighting_stealblood.plist", main->view.get(),
                                       owner->view.get(), 1.0f);
  }
  hit(main, 1.0, 0);
  backHurt(main);
}

void QuantumCannon::attackCreature(BattleList* targets) {
  if (!roll()) {
    Ability::attackCreature(targets);
    return;
  }
  if (!targets) return;
  // Sorting this copy of pointers leaves the order of the battle list alone. The comparison uses
  // plain hp, not the share of maxHp: 40 of 200 is chosen over 50 of 60.
  std::vector<AttackActor*> alive;
  for (auto& c : *targets) {
    if (c->isAlive()) alive.push_back(c.get());
  }
  if (alive.empty()) return;
  // Stable: of two with the same hp the earlier in the list is struck.
  for (size_t i = 1; i < alive.size(); ++i) {
    for (size_t j = i; j > 0 && alive[j]->hp < alive[j - 1]->hp; --j)
      std::swap(alive[j], alive[j - 1]);
  }
  banner(owner);
  effect(alive[0], "fighting_minhp");
  hit(alive[0], 1.0, 0);
}

void Bloodlust::attackCreature(BattleList* targets) {
  // The standard attack happens whatever the roll; the roll only adds the strikes on the front
  // slot.
  Ability::attackCreature(targets);
  if (!roll()) return;
  banner(owner);
  effect(owner, "fighting_localaoe");
  if (!targets || targets->empty()) return;
  int front = targets->at(0)->location;
  for (size_t i = 1; i < targets->size(); ++i) {
    AttackActor* c = targets->at(i);
    // Unlike splash in AttackLocation, this goes on through the whole list: with slots 1, 2, 1 the
    // third creature is struck too.
    if (c->location != front) continue;
    cast(c);
    hit(c, 1.0, 0);
  }
}

// A successful roll heals the owner instead of striking, so no target is hit that turn. The heal
// is passed as a ratio with no flat amount.
void CurePercentHp::attackCreature(BattleList* targets) {
  if (!roll()) {
    Ability::attackCreature(targets);
    return;
  }
  banner(owner);
  if (owner) owner->cureHp(owner, ratio, 0);
}

void Explosion::attackCreature(BattleList* targets) { Ability::attackCreature(targets); }
