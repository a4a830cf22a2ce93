/*
 * Plays out a creature's standard strike and holds the steps that other abilities can share.
 * attackCreature picks a target, lets cast act on it, rolls the target species' thorns against the
 * owner, then sends the damage through the owner's hurt. Hp changes and their visuals stay in
 * AttackActor, which in turn asks backCure for a bonus when it heals. The owner is a plain pointer
 * that turns null once its actor is destroyed, so the methods that use it check it first.
 */
#include "game/screens/battle/ability.h"

#include <algorithm>

#include "engine/core/director.h"
#include "game/screens/battle/attack_actor.h"
#include "game/screens/battle/battle_effects.h"
#include "game/screens/battle/battle_events.h"
#include "game/screens/battle/creature_actor.h"
#include "game/services/helper.h"

Ability::Ability(AttackActor* o) : owner(o) {}

void Ability::attackCreature(BattleList* targets) {
  if (!owner) return;
  AttackActor* main = mainTarget(targets);
  if (!main) return;
  cast(main);
  // backHurt leaves an effect name on the target for its next hp change, so it has to run before
  // hit, which makes that change.
  backHurt(main);
  hit(main, 1.0, 0);
}

void Ability::cureHpCreature(BattleList*) {}

void Ability::cast(AttackActor*) {}

bool Ability::less(const AttackActor* a, const AttackActor* b) {
  return a->homeSlot() < b->homeSlot();
}

void Ability::sortArray(BattleList* list) {
  if (!list) return;
  auto& items = list->items();
  for (size_t i = 1; i < items.size(); ++i) {
    // The strict comparison stops at equal slots, which keeps their order; slots 3, 1, 2 become 1,
    // 3, 2 and then 1, 2, 3.
    for (size_t j = i; j > 0 && less(items[j].get(), items[j - 1].get()); --j) {
      items[j].swap(items[j - 1]);
    }
  }
}

bool Ability::getRandomPoint(float p) {
  float r = Helper::getRandom(2);
  return r <= p;
}

int Ability::offsetX() {
  float width = eng::Director::shared().getWinSize().width;
  return static_cast<int>((width - 1024) * 0.5);
}

// The sides mirror each other around the battlefield's centre: in a 1280-wide window the offset is
// 128, so slot 2 stands at 440 for side 0 and at 840 for side 1.
int Ability::backLocation(int slot, int side) {
  return slot * (side == 0 ? -100 : 100) + offsetX() + 512;
}

void Ability::attackBack(AttackActor* actor, int slots, int) {
  if (!actor) return;
  actor->location = std::min(actor->location + slots, 4);
  if (actor->view)
    actor->view->setPositionX(static_cast<float>(backLocation(actor->location, actor->side)));
  if (BattleEvents::active()) {
    BattleEvent e(BattleEventKind::kPush);
    e.actor = owner ? owner->id : std::string();
    e.target = actor->id;
    e.species = owner ? owner->category : -1;
    // The amount is the push asked for and the value is the slot reached: a push of 2 from slot 3
    // reports 2 and 4.
    e.amount = slots;
    e.value = actor->location;
    BattleEvents::emit(std::move(e));
  }
}

void Ability::skillView(const std::string& name, eng::Node* layer, int side, eng::Vec2 offset) {
  if (!layer) return;
  eng::Armature* banner = BattleEffects::skillBanner(name, layer, side, offset);
  // The banner may outlive its creature's actor; it keeps this object alive while it plays.
  eng::RefPtr<Ability> self(this);
  banner->getAnimation()->setMovementEventCallFunc(
      [self](eng::Armature* a, eng::MovementEventType type, const std::string& id) {
        self->skillEventCallFunc(a, type, id);
      });
}

void Ability::skillEventCallFunc(eng::Armature* armature, eng::MovementEventType type,
                                 const std::string&) {
  if (type == eng::MovementEventType::COMPLETE) BattleEffects::bannerDone(armature);
}

void Ability::backHurt(AttackActor* target) {
  if (!owner || !target) return;
  // The roll comes before the species check, so a random draw is used even on a target without
  // thorns.
  if (!roll()) return;
  int amount = 0;
  switch (target->category) {
    case 12:
      amount = 8;
      break;
    case 13:
      amount = 15;
      break;
    case 14:
    case 15:
      amount = 40;
      break;
    case 16:
    case 17:
      amount = 60;
      break;
    default:
      return;
  }
  target->hitEffect = "fighting_antiinjury";
  // With ratio 0 the owner's attack drops out and the flat amount remains, still lowered by the
  // owner's own damageReduction: 40 at 0.25 costs 30 hp.
  owner->hurt(owner, 0, amount);
  banner(target, {0, -100});
}

int Ability::backCure(AttackActor* actor, int amount) {
  if (!actor) return 0;
  if (!getRandomPoint(actor->skillChance)) return 0;
  if (actor->category != 15 && actor->category != 17) return 0;
  banner(actor, {0, -100});
  // The fraction is dropped: an amount of 50 gives 7, not 7.5.
  return static_cast<int>(static_cast<float>(amount) * 0.15);
}

std::string Ability::skillName(int species) { return Helper::getCreatureNameEn(species, "", ""); }

AttackActor* Ability::mainTarget(BattleList* targets) {
  if (!targets || targets->empty()) return nullptr;
  AttackActor* front = nullptr;
  for (auto& c : *targets) {
    if (c->isAlive()) {
      front = c.get();
      break;
    }
  }
  // With no one alive, the last creature's location is used, and the loop below returns the first
  // creature that shares it.
  if (!front) front = targets->items().back().get();
  for (auto& c : *targets) {
    if (c->location == front->location) return c.get();
  }
  return nullptr;
}

bool Ability::roll() { return owner && getRandomPoint(owner->skillChance); }

void Ability::banner(AttackActor* who, eng::Vec2 offset) {
  if (!who) return;
  // The event goes out before the view is looked up, so a battle without views still reports the
  // skill.
  if (BattleEvents::active()) {
    BattleEvent e(BattleEventKind::kSkill);
    e.actor = who->id;
    e.species = who->category;
    BattleEvents::emit(std::move(e));
  }
  eng::Node* layer = who->view ? who->view->getParent() : nullptr;
  if (layer) skillView(skillName(who->category), layer, who->side, offset);
}

void Ability::hit(AttackActor* target, double ratio, int extra) {
  if (owner && target) owner->hurt(target, ratio, extra);
}

void Ability::effect(AttackActor* target, const char* name) {
  if (target) target->hitEffect = name;
}
