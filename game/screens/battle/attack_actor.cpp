/*
 * Applies damage, healing, slows and heal cuts to actors, shows the hp changes and reports the
 * results as battle events. hurt and the two cure methods work out an amount and store it through
 * setHp, which clamps it and shows losses itself; gains need a separate hpView call. A slow or
 * heal cut writes its values and a species mark onto the target, remembers that target and
 * schedules a recovery timer on the creature that cast it. The recovery method later clears the
 * values through the remembered pointer.
 */
#include "game/screens/battle/attack_actor.h"

#include <algorithm>

#include "engine/core/director.h"
#include "game/screens/battle/ability.h"
#include "game/screens/battle/battle_effects.h"
#include "game/screens/battle/battle_events.h"
#include "game/services/helper.h"

namespace {

eng::Scheduler& scheduler() { return eng::Director::shared().getScheduler(); }

// The hp field stays -1 for events that carry no hp, and a null actor gives an empty id and
// species -1.
void report(BattleEventKind kind, const AttackActor* actor, const AttackActor* target, int amount,
            int value, std::string text = {}, int hp = -1) {
  if (!BattleEvents::active()) return;
  BattleEvent e(kind);
  e.actor = actor ? actor->id : std::string();
  e.target = target ? target->id : std::string();
  e.species = actor ? actor->category : -1;
  e.amount = amount;
  e.value = value;
  e.hp = hp;
  e.text = std::move(text);
  BattleEvents::emit(std::move(e));
}

std::string ratioText(double r) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", r);
  return buf;
}

}  // namespace

AttackActor::AttackActor() = default;

AttackActor::~AttackActor() {
  // The ability points back at us; it must not outlive us with a dangling owner.
  if (ability) ability->owner = nullptr;
}

// Keeps hp within 0 and maxHp. Reaching 0 does not touch location, so isAlive, which reads only
// location, stays true until the actor is moved out of slots 1 to 4.
void AttackActor::setHp(int value) {
  if (value >= maxHp) {
    hp = maxHp;
  } else if (value > 0) {
    if (hp - value > 0) hpView(this, value - hp, true, false);
    hp = value;
  } else {
    // The step down to 0 is shown as mortal once; a further hit on an actor already at 0 shows
    // nothing.
    if (hp != 0) hpView(this, value - hp, true, true);
    hp = 0;
  }
}

void AttackActor::hurt(AttackActor* target, double ratio, int extra) {
  if (!target) return;
  // Both conversions drop fractions: attack 45 at ratio 1.5 plus 10 gives 67 + 10 = 77, and a
  // reduction of 0.25 leaves 57.75, so 57 is lost.
  int damage = static_cast<int>(attack * ratio) + extra;
  if (damage < 0) damage = 0;
  // Single precision, as the reduction is stored: int(d - d x reduction).
  float d = static_cast<float>(damage);
  float cut = d * target->damageReduction;
  float left = d - cut;
  int loss = static_cast<int>(left);
  int before = target->hp;
  target->setHp(std::max(target->hp - loss, 0));
  // The amount is the computed loss and the value is the hp really taken: a loss of 57 on 50 hp
  // reports 57 and 50.
  report(BattleEventKind::kDamage, this, target, loss, before - target->hp, {}, target->hp);
}

void AttackActor::cureHpFromDamage(AttackActor* target, double ratio, int extra) {
  if (!target) return;
  int base = static_cast<int>(target->attack * ratio) + extra;
  // The heal cut applies after the extra is added: a base of 40 with a healCut of 0.25 heals 30.
  int amount = static_cast<int>(base * (1 - target->healCut));
  int before = target->hp;
  int capped = std::min(target->hp + amount, target->maxHp);
  int bonus = target->ability ? target->ability->backCure(target, amount) : 0;
  // The bonus may lift the sum past maxHp, and setHp caps it: 90 of 100 hp with amount 20 and
  // bonus 3 passes 103 and stores 100.
  target->setHp(capped + bonus);
  hpView(target, amount, false, false);
  report(BattleEventKind::kHeal, this, target, amount, target->hp - before, {}, target->hp);
}

void AttackActor::cureHp(AttackActor* target, double ratio, int extra) {
  if (!target) return;
  int base = static_cast<int>(target->maxHp * ratio) + extra;
  int amount = static_cast<int>(base * (1 - target->healCut));
  int before = target->hp;
  int sum = target->hp + amount;
  int bonus = target->ability ? target->ability->backCure(target, amount) : 0;
  target->setHp(std::min(sum + bonus, target->maxHp));
  // The number shown is the amount after the heal cut, without the bonus and regardless of the
  // cap.
  hpView(target, amount, false, false);
  report(BattleEventKind::kHeal, this, target, amount, target->hp - before, {}, target->hp);
}

void AttackActor::speedDown(AttackActor* target, double ratio, float seconds) {
  if (!target) return;
  if (ratio < target->slowRatio) return;
  addMark(target->debuffs, mark());
  slowedTarget = target;
  // An interval of 40 at ratio 0.25 gives int(0.75 x 40) = 30 extra ticks per action.
  target->delay = static_cast<int>((1 - ratio) * target->interval);
  target->slowRatio = ratio;
  // The timer is keyed by the caster, so a new slow replaces the pending one and the time counts
  // from the latest cast.
  scheduler().unschedule(kSpeedRecoverKey, this);
  scheduler().scheduleOnce([this](float dt) { speedRecover(dt); }, this, kSpeedRecoverKey, seconds,
                           false);
  report(BattleEventKind::kSlow, this, target, target->delay, static_cast<int>(seconds),
         ratioText(ratio));
}

void AttackActor::speedRecover(float) {
  scheduler().unschedule(kSpeedRecoverKey, this);
  AttackActor* t = slowedTarget;
  if (!t || !t->isAlive()) return;
  if (!t->debuffs.empty()) removeMark(t->debuffs, mark());
  t->delay = 0;
  t->slowRatio = 0;
  slowedTarget = nullptr;
  report(BattleEventKind::kSlowEnd, this, t, 0, 0);
}

void AttackActor::hurtDebuffDown(AttackActor* target, double ratio, float seconds) {
  if (!target) return;
  if (ratio > target->healCut && healCut != 0) return;
  addMark(target->debuffs, mark());
  healCutTarget = target;
  target->healCut = ratio;
  scheduler().unschedule(kHurtDebuffRecoverKey, this);
  scheduler().scheduleOnce([this](float dt) { hurtDebuffRecover(dt); }, this, kHurtDebuffRecoverKey,
                           seconds, false);
  report(BattleEventKind::kHealCut, this, target, 0, static_cast<int>(seconds), ratioText(ratio));
}

void AttackActor::hurtDebuffRecover(float) {
  scheduler().unschedule(kHurtDebuffRecoverKey, this);
  AttackActor* t = healCutTarget;
  if (!t) return;
  removeMark(t->debuffs, mark());
  t->healCut = 0;
  healCutTarget = nullptr;
  report(BattleEventKind::kHealCutEnd, this, t, 0, 0);
}

void AttackActor::cancelSpeedRecover() { scheduler().unschedule(kSpeedRecoverKey, this); }

bool AttackActor::isSpeedRecoverPending() const {
  return scheduler().isScheduled(kSpeedRecoverKey, this);
}

bool AttackActor::isHurtDebuffRecoverPending() const {
  return scheduler().isScheduled(kHurtDebuffRecoverKey, this);
}

void AttackActor::hpView(AttackActor* target, int amount, bool shake, bool dying) {
  if (!target) return;
  // A dead target, at location 100, shows nothing and uses no random draw; its effect name is
  // still cleared so that it cannot appear with a later change.
  if (target->location > 4) {
    target->hitEffect.clear();
    return;
  }
  eng::Node* view = target->view.get();
  if (view && shake) {
    BattleEffects::shake(target);
    BattleEffects::hitEffect(target, dying);
  }
  // The height is drawn from the game's random source even when nothing is drawn, so that a
  // battle runs the same with or without its views.
  int r = static_cast<int>(Helper::getRandom(100));
  if (view) BattleEffects::floatingNumber(target, amount, r);
  target->hitEffect.clear();
}

void AttackActor::movementEventCallFunc(eng::Armature* armature, eng::MovementEventType type,
                                        const std::string&) {
  if (type == eng::MovementEventType::COMPLETE && armature) armature->removeFromParent();
}

void AttackActor::deadEventCallFunc(eng::Armature* armature, eng::MovementEventType type,
                                    const std::string&) {
  if (type != eng::MovementEventType::COMPLETE || !armature) return;
  // The parent has to be read before removeFromParent detaches the armature from it.
  if (eng::Node* view = armature->getParent()) view->setVisible(false);
  armature->removeFromParent();
}

bool AttackActor::hasMark(const std::string& debuffs, const std::string& mark) {
  size_t start = 0;
  while (start < debuffs.size()) {
    size_t end = debuffs.find('_', start);
    // A token runs through its underscore: a search for "2_" in "12_3_" compares "12_" and then
    // "3_", and finds nothing.
    size_t stop = end == std::string::npos ? debuffs.size() : end + 1;
    if (debuffs.compare(start, stop - start, mark) == 0) return true;
    start = stop;
  }
  return false;
}

void AttackActor::addMark(std::string& debuffs, const std::string& mark) {
  // Marks name a species, not a creature, so two casters of one species share a single mark.
  if (!hasMark(debuffs, mark)) debuffs += mark;
}

void AttackActor::removeMark(std::string& debuffs, const std::string& mark) {
  std::string kept;
  size_t start = 0;
  while (start < debuffs.size()) {
    size_t end = debuffs.find('_', start);
    size_t stop = end == std::string::npos ? debuffs.size() : end + 1;
    // Other tokens are kept in order: "1_25_5_" without "5_" becomes "1_25_".
    if (debuffs.compare(start, stop - start, mark) != 0) kept.append(debuffs, start, stop - start);
    start = stop;
  }
  debuffs = std::move(kept);
}
