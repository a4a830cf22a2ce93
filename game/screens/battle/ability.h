#pragma once
// The ability framework. Every battle creature owns one Ability; the battle calls
// attackCreature on the opposing list, then cureHpCreature on the creature's own list. The base
// class is the standard attack and the machinery the catalogue shares: target choice, the
// trigger roll, knock-back, the skill banner, and the two passives of the target's species
// (thorns and a heal bonus).

#include <string>

#include "engine/assets/armature.h"
#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "game/screens/battle/battle_list.h"

class AttackActor;
namespace eng {
class Node;
}

class Ability : public eng::Ref {
 public:
  explicit Ability(AttackActor* owner);

  // Not owned: the actor owns its ability.
  AttackActor* owner;

  // The strike on the opposing team's list (sorted by location by the battle).
  virtual void attackCreature(BattleList* targets);
  // The action on the owner's own team's list.
  virtual void cureHpCreature(BattleList* team);
  // An on-hit effect the strike applies to its main target.
  virtual void cast(AttackActor* target);

  // Home-slot order: the last character of each id as a digit.
  static bool less(const AttackActor* a, const AttackActor* b);
  // Stable (insertion) sort by home slot.
  static void sortArray(BattleList* list);

  // r in {0, 1}; true when r <= p. One draw per call.
  bool getRandomPoint(float p);
  // Battlefield x of a slot for a side (shifted by the horizontal offset).
  static int backLocation(int slot, int side);
  // The horizontal offset of the 1024-point battlefield in the window.
  static int offsetX();
  // Pushes `actor` back by `slots` (never past slot 4) and moves its view there.
  void attackBack(AttackActor* actor, int slots, int unused = 0);
  // The skill banner: portrait and title sliding in over the "fighting_skill" armature.
  void skillView(const std::string& skillName, eng::Node* layer, int side, eng::Vec2 offset);
  void skillEventCallFunc(eng::Armature* armature, eng::MovementEventType type,
                          const std::string& movementID);
  // Thorns of the target's species, rolled with the owner's chance; the owner hurts itself.
  void backHurt(AttackActor* target);
  // Heal bonus of the healed actor's own species (called on that actor's ability).
  int backCure(AttackActor* actor, int amount);

  // The species' skill name: nameEn without "+", lower case.
  static std::string skillName(int species);

 protected:
  // Front (first living creature, else the last of the list) and the main target: the first
  // creature at the front's location. Null for an empty list.
  static AttackActor* mainTarget(BattleList* targets);
  bool roll();
  // The banner of `who`'s species on the layer of its view, with a skill event.
  void banner(AttackActor* who, eng::Vec2 offset = {0, 0});
  void hit(AttackActor* target, double ratio, int extra);
  static void effect(AttackActor* target, const char* name);
};
