#pragma once
// What the creature screens share: the scenes they lead to each other by, and the one-line
// message dialog of a refusal.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace creaturescreens {

// Above everything of the screen, the bottom banner included.
inline constexpr int kDialogZ = 2000;

eng::RefPtr<eng::Scene> teamScene();
eng::RefPtr<eng::Scene> selectScene();

// A message dialog with `text` popping in over `parent`.
void message(eng::Node* parent, const std::string& text);

}  // namespace creaturescreens
