/*
 * Builds the hub and starter scenes, so that callers need neither menu's header.
 */
#include "game/screens/login/next_scenes.h"

#include "game/screens/base/main_menu.h"
#include "game/screens/creatures/select_hero_menu.h"

eng::RefPtr<eng::Scene> hubScene() { return MainMenu::scene(); }
eng::RefPtr<eng::Scene> starterChoiceScene() { return SelectHeroMenu::scene(); }
