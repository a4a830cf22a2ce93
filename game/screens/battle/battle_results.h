#pragma once
// What the victory and defeat menus share.

#include "engine/ui/ui_layer.h"

namespace battleresults {

// Marks the stage Helper::currentLevel() as fought in the profile's firstLevels, saving when new.
void recordStageFought();

// A UI layer at the horizontal offset, added to `menu`, for the menu's layout.
eng::UILayer* addMenuLayer(eng::Node* menu, const char* name);

}  // namespace battleresults
