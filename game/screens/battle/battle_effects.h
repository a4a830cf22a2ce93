#pragma once
// The battle's visuals on the engine: shakes, hit effects, floating numbers, skill banners,
// particles. None of them reads or changes a rule value, and none draws from the game's
// random source, so a battle plays out the same whatever is shown.

#include <string>

#include "engine/core/geometry.h"

class AttackActor;
namespace eng {
class Node;
class Armature;
}  // namespace eng

namespace BattleEffects {

// The hit shake of a target's view: toward its own side and back, with an elastic ease.
void shake(AttackActor* target);
// The target's hitEffect ("" the "hurt" armature, "none" nothing, a name that armature; "*"
// in it nothing). With `dying`, the "hurt" armature hides the view when it completes.
void hitEffect(AttackActor* target, bool dying);
// The floating number of an hp change: "add.png" and the heal digits for a gain (with the heal
// particles), "reduce.png" and the hurt digits for a loss; it rises from `height` over 2 s.
void floatingNumber(AttackActor* target, int amount, int height);
// Floating numbers are pure decoration; a headless run that nobody watches may leave them out.
void setFloatingNumbersShown(bool shown);
// The skill banner over the battle layer; returns its "fighting_skill" armature.
eng::Armature* skillBanner(const std::string& skillName, eng::Node* layer, int side,
                           eng::Vec2 offset);
// Fades a completed banner out over 0.3 s, then takes it away.
void bannerDone(eng::Armature* banner);
// Particles travelling from one view to another over `seconds`, then gone.
void travellingParticles(const std::string& file, eng::Node* from, eng::Node* to, float seconds);
// An armature playing its movement once in `parent`, removing itself when complete.
eng::Armature* playOnce(const std::string& armature, const std::string& movement, eng::Node* parent,
                        eng::Vec2 at, int z);

}  // namespace BattleEffects
