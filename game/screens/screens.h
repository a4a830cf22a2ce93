#pragma once
// The screens the base and the campaign lead to, by the name the bottom banner keeps as the
// current screen. Screens of other parts of the game join this list as they are built.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace screens {

// A new scene of the named screen, or null when this build has no such screen.
eng::RefPtr<eng::Scene> sceneNamed(const std::string& name);

}  // namespace screens
