#pragma once
// A creature of the player's roster: the eight persistent fields (in entry order) and the
// team cost, which is not persistent and is taken from the species record when needed.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"

// Bounds of the persistent numbers, enforced where entries come in (the store, server
// documents, battle records, other players' teams). No rule produces more than these (species
// cap at level 99), and within them the battle's stat arithmetic cannot overflow.
struct CreatureLimits {
  static constexpr int kMinLevel = 1;
  static constexpr int kMaxLevel = 999;
  static constexpr int kMaxGrowthPoints = 1000000;  // per stat: addDamage, addHp, addSpeed
  static constexpr int kMaxExperience = 1000000000;
};

class OwnedCreature : public eng::Ref {
 public:
  std::string id = "creature1";
  int category = 0;
  int level = 1;
  int location = 0;  // team slot 1..4, 0 = none
  int addDamage = 0;
  int addHp = 0;
  int addSpeed = 0;
  int ex = 0;

  int cost = 0;  // team cost; not saved

  // Brings level, growth points and experience into CreatureLimits (negative growth points and
  // experience to 0); true when something had to change.
  bool clampToLimits();
};

using CreatureRoster = eng::RefArray<OwnedCreature>;
