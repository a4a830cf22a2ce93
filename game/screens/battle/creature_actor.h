#pragma once
// One creature on the battlefield as the battle scene shows it: who it is and its animation.
// Its battle values live in the battle core's state (index `index`); this record only names it
// and holds its view.

#include <string>

#include "engine/assets/armature.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"

class CreatureActor : public eng::Ref {
 public:
  static constexpr int kPlaceY = 179;

  // Loads the species' animation standing at `x` (before the field's offset), mirrored for the
  // player's team; no view for a species without a record.
  CreatureActor(int index, const std::string& id, int side, int category, int level, int x);

  static eng::RefPtr<CreatureActor> create(int index, const std::string& id, int side, int category,
                                           int level, int x) {
    return eng::make<CreatureActor>(index, id, side, category, level, x);
  }

  int index = 0;     // the creature's index in the core's state
  std::string id;    // "friend1" .. "enemy4": its last character is the home slot
  int side = 1;      // 0 the player's team, 1 the opposing team
  int category = 0;  // species number
  int level = 1;
  int placeX = 0;
  int placeY = kPlaceY;
  eng::RefPtr<eng::Node> view;

  int homeSlot() const { return id.empty() ? 0 : id.back() - '0'; }
  // The view as an armature (null when the creature has none).
  eng::Armature* armature() const;
  // The species' English name without "+": the armature, its file and its movements' stem.
  const std::string& animationName() const { return animationName_; }

 private:
  std::string animationName_;
};
