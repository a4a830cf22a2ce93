#pragma once
// What the feeding, evolution, fusion and encyclopedia screens share: a species' standing
// figure, the detail popup and the touch tiles of the creature grids.

#include <functional>
#include <string>

#include "engine/assets/armature.h"
#include "engine/core/ref.h"
#include "game/model/owned_creature.h"

namespace eng {
class Node;
}

namespace growthui {

// The species' English name without "+": its armature and movement stem.
std::string figureName(int species);
// The species' armature (its file registered), playing its stand movement; `mirrored` faces it
// left.
eng::RefPtr<eng::Armature> standingFigure(int species, bool mirrored);

// The detail popup of a fresh level-1 creature of `species`, popping in, added to `parent`.
void showDetail(eng::Node* parent, int species);
// The detail popup of `creature`, popping in, added to `parent`.
void showCreature(eng::Node* parent, const OwnedCreature& creature);
// A touch tile of `frame` standing for `creature` (held by the caller's roster) at column `row`,
// place `cell`, calling `onClick` with the tile on a click.
eng::RefPtr<eng::Node> touchHead(const std::string& frame, int row, int cell,
                                 OwnedCreature* creature, std::function<void(eng::Node*)> onClick);
// The creature a tile made by touchHead stands for, or null.
OwnedCreature* creatureOf(eng::Node* tile);

}  // namespace growthui
