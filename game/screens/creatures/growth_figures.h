#pragma once
// What the feeding, evolution and fusion screens share: a species' standing figure and the
// exp bar's percent.

#include <functional>
#include <string>

#include "engine/assets/armature.h"
#include "engine/core/ref.h"
#include "game/model/owned_creature.h"

namespace growthui {

// The species' English name without "+": its armature and movement stem.
std::string figureName(int species);
// The species' armature (its file registered), playing its stand movement; `mirrored` faces it
// left.
eng::RefPtr<eng::Armature> standingFigure(int species, bool mirrored);
// exp / what the next level needs x 100 (integer part), 100 at the species' maximum level.
int expPercent(const OwnedCreature& creature);

}  // namespace growthui

namespace eng {
class Node;
}

namespace growthui {

// The detail popup of a fresh level-1 creature of `species`, popping in, added to `parent`.
void showDetail(eng::Node* parent, int species);

}  // namespace growthui

class OwnedCreature;

namespace growthui {

// The detail popup of `creature`, popping in, added to `parent`.
void showCreature(eng::Node* parent, const OwnedCreature& creature);
// A touch tile of `frame` standing for `creature` (held by the caller's roster) at column `row`,
// place `cell`, calling `onClick` with the tile on a click.
eng::RefPtr<eng::Node> touchHead(const std::string& frame, int row, int cell,
                                 OwnedCreature* creature,
                                 std::function<void(eng::Node*)> onClick);
// The creature a tile made by touchHead stands for, or null.
OwnedCreature* creatureOf(eng::Node* tile);

}  // namespace growthui
