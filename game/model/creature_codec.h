#pragma once
// The roster's text form: entries "id_category_level_location_addDamage_addHp_addSpeed_ex", each
// followed by ";".

#include <string>

#include "engine/core/ref.h"
#include "game/model/owned_creature.h"

class CreatureCodec {
 public:
  static std::string encode(const CreatureRoster* roster);
  // A piece with fewer than eight fields is logged and skipped; the entries after it are kept.
  static eng::RefPtr<CreatureRoster> decode(const std::string& text);
};
