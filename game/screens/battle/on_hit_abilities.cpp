// The on-hit effects of the catalogue (and Protect, which only sets the owner's reduction).

#include "game/screens/battle/abilities.h"
#include "game/screens/battle/attack_actor.h"
#include "game/screens/battle/battle_events.h"
#include "game/services/timer_helper.h"

// The extra damage is a share of the target's full hp, not of what it has left: maxHp 201 at ratio
// 0.5 gives 100. The owner's hitEffect is cleared before the roll, so a failed roll leaves it
// empty too.
void MaxHpHurt::cast(AttackActor* target) {
  if (!owner || !target) return;
  owner->hitEffect.clear();
  if (!roll()) return;
  banner(owner);
  hit(target, 0, static_cast<int>(target->maxHp * ratio));
}

void Collapsar::cast(AttackActor* target) {
  if (!owner || !target) return;
  owner->hitEffect.clear();
  if (!roll()) return;
  banner(owner);
  // A flat amount, the same whatever the target's hp.
  hit(target, 0, static_cast<int>(damage));
}

void SpeedDown::cast(AttackActor* target) {
  if (!owner || !target) return;
  if (!roll()) return;
  banner(owner);
  effect(target, "fighting_slowdown");
  owner->speedDown(target, ratio, static_cast<float>(seconds));
}

void IceRage::cast(AttackActor* target) {
  if (!owner || !target) return;
  if (!roll()) return;
  banner(owner);
  // A fixed 300 stands where SpeedDown passes its own seconds.
  target->speedDown(target, ratio, 300);
}

void OutburstOfPotential::cast(AttackActor* target) {
  if (!owner || !target) return;
  if (!roll()) return;
  banner(owner);
  owner->hurtDebuffDown(target, ratio, static_cast<float>(seconds));
}

void Lol::cast(AttackActor* target) {
  if (!owner || !target) return;
  if (!roll()) return;
  effect(target, "fighting_redusespeed");
  banner(owner);
  // Single precision throughout, as the share is stored.
  float base = static_cast<float>(target->clockBase);
  // When the target's current turn began. With turn 3, interval 10 and clockBase 5 that is 25; at
  // fight time 31 the progress is 6, and a share of 0.5 moves clockBase from 5 to 8, so its later
  // turns start 3 later.
  float start = static_cast<float>((target->turn - 1) * target->interval + target->clockBase);
  float progress = static_cast<float>(TimerHelper::fightTime()) - start;
  float lost = progress * _lol();
  float moved = base + lost;
  int before = target->clockBase;
  target->clockBase = static_cast<int>(moved);
  if (BattleEvents::active()) {
    BattleEvent e(BattleEventKind::kDelay);
    e.actor = owner->id;
    e.target = target->id;
    e.species = owner->category;
    // Taken from the stored whole numbers, so the event reports the shift after truncation.
    e.amount = target->clockBase - before;
    e.value = target->clockBase;
    BattleEvents::emit(std::move(e));
  }
}

void SoulPower::cast(AttackActor* target) {
  if (!owner || !target) return;
  // Guards the division below.
  if (target->maxHp <= 0) return;
  float left = static_cast<float>(target->hp) / static_cast<float>(target->maxHp);
  // Strictly below the threshold: at 0.25, a target with 25 of 100 hp is spared and one with 24
  // may be killed. The roll is made only for targets that pass this test.
  if (!(left < _killHp())) return;
  if (!roll()) return;
  banner(owner);
  int before = target->hp;
  target->setHp(0);
  if (BattleEvents::active()) {
    BattleEvent e(BattleEventKind::kKill);
    e.actor = owner->id;
    e.target = target->id;
    e.species = owner->category;
    e.amount = before;
    // The hp is read back after setHp, so value is what was really taken while amount is what the
    // target had.
    e.value = before - target->hp;
    e.hp = target->hp;
    BattleEvents::emit(std::move(e));
  }
}

// Works once, at construction, by setting the owner's field; it needs no roll and no cast.
Protect::Protect(float reduction, AttackActor* o) : Ability(o) {
  if (owner) owner->damageReduction = reduction;
}
