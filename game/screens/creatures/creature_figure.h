#pragma once
// A creature's standing figure: its species' armature file registered, the armature of the
// species' animation name playing "<name>_stand" with the file's loop setting.

#include "engine/assets/armature.h"
#include "engine/core/ref.h"

namespace creaturefigure {

// The animation name of a species: its English name without "+" ("" for an unknown species).
std::string animationName(int species);
// A new standing figure of the species (a placeholder armature when it has no art).
eng::RefPtr<eng::Armature> standing(int species);

}  // namespace creaturefigure
