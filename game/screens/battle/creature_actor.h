#pragma once
// One creature on the battlefield: the battle values computed from its entry and its species,
// its animation, its ability with the species' fixed modifiers and, for the player's team, the
// flag building's bonus.

#include <string>
#include <vector>

#include "engine/assets/armature.h"
#include "game/model/creature_entry.h"
#include "game/screens/battle/attack_actor.h"
#include "game/screens/battle/battle_list.h"

class CreatureActor : public AttackActor {
 public:
  static constexpr int kPlaceY = 179;

  // `entry` is an owned-creature entry ("id_category_level_location_addDamage_addHp_addSpeed_ex");
  // `side` 0 for the player's team, 1 for the opposing one; `x` the placement x on the field;
  // `flagLevel` the flag building's level (the battle reads the profile once and passes it).
  CreatureActor(int slot, const std::string& entry, int side, int x, int flagLevel);

  static eng::RefPtr<CreatureActor> create(int slot, const std::string& entry, int side, int x,
                                           int flagLevel) {
    return eng::make<CreatureActor>(slot, entry, side, x, flagLevel);
  }

  int placeX = 0;
  int placeY = kPlaceY;

  // The view as an armature (null when the actor has none).
  eng::Armature* armature() const;
  // The species' English name without "+": the armature, its file and its movements.
  // The species' English name without "+": the armature's name and its movements' stem.
  const std::string& animationName() const;

  static CreatureEntryMap getUserCreatureDataSingle(const std::string& entry) {
    return CreatureEntry::getUserCreatureDataSingle(entry);
  }
  static CreatureEntryMap setValue(const std::vector<std::string>& fields) {
    return CreatureEntry::setValue(fields);
  }
  static std::string getstring(int number) { return CreatureEntry::getstring(number); }
  void createView(int, int) {}

  // The ability of a species (null from 92 on), constructed on `owner`.
  static eng::RefPtr<Ability> abilityFor(int species, AttackActor* owner);

 private:
  void build(int slot, const std::string& entry, int side, int x, int flagLevel);
  void applySpeciesModifier();
  void applyFlagBonus(int flagLevel);

 private:
  mutable std::string animationName_;  // cached for animationCategory_
  mutable int animationCategory_ = -1000;
};
