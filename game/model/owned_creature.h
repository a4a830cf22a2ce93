#pragma once
// A creature of the player's roster: the eight persistent fields (in entry order) and the
// team cost, which is not persistent and is taken from the species record when needed.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"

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
};

using CreatureRoster = eng::RefArray<OwnedCreature>;
