#pragma once
// The battle's visuals on the engine: shakes, hit effects, floating numbers, skill banners,
// particles. None of them reads or changes a rule value, and none draws from the game's
// random source, so a battle plays out the same whatever is shown.

#include <string>

#include "engine/assets/armature.h"
#include "engine/core/geometry.h"

namespace eng {
class Node;
class Armature;
}  // namespace eng

namespace BattleEffects {

// The horizontal offset of the 1024-point battlefield in the window.
int offsetX();
// Battlefield x of a slot for a side (shifted by the horizontal offset).
int slotX(int slot, int side);
// The species' skill name: nameEn without "+", lower case.
std::string skillName(int species);

// The hit shake of a creature's view (side 0 the player's): toward its own side and back, with
// an elastic ease, from its slot's place (`slot` 0: where it stands).
void shake(eng::Node* view, int side, int slot);
// A hit effect ("" the "hurt" armature, a name that armature; "*" in it nothing). With
// `dying`, the "hurt" armature hides the view when it completes.
void hitEffect(eng::Node* view, int side, const std::string& name, bool dying);
// The floating number of an hp change: "add.png" and the heal digits for a gain (with the heal
// particles), "reduce.png" and the hurt digits for a loss; it rises from `height` over 2 s.
void floatingNumber(eng::Node* view, int amount, int height);
// Floating numbers are pure decoration; a headless run that nobody watches may leave them out.
void setFloatingNumbersShown(bool shown);
// The skill banner over the battle layer; returns its "fighting_skill" armature.
eng::Armature* skillBanner(const std::string& skillName, eng::Node* layer, int side,
                           eng::Vec2 offset);
// Fades a completed banner out over 0.3 s, then takes it away.
void bannerDone(eng::Armature* banner);
// Particles travelling from one view to another over `seconds`, then gone.
void travellingParticles(const std::string& file, eng::Node* from, eng::Node* to, float seconds);
// Whether an armature can play a movement (a registered armature lacking it never completes).
bool playable(eng::Armature* arm, const std::string& movement);
// Removes a completed effect armature.
void removeWhenDone(eng::Armature* armature, eng::MovementEventType type, const std::string&);
// An armature playing its movement once in `parent`, removing itself when complete.
eng::Armature* playOnce(const std::string& armature, const std::string& movement, eng::Node* parent,
                        eng::Vec2 at, int z);

}  // namespace BattleEffects
