#pragma once
// Where the login leads: the hub for a player who has finished the tutorial, the starter choice
// for everyone else.

#include "engine/core/ref.h"
#include "engine/core/scene.h"

eng::RefPtr<eng::Scene> hubScene();
eng::RefPtr<eng::Scene> starterChoiceScene();
