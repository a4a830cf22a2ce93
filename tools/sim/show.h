#pragma once
// Watching a battle in a window at real speed.

#include <string>

#include "game/rules/battle_record.h"

// Opens a window on the battle of `setup`; the speed buttons and surrender work, and the run
// ends on the results menu (confirming it closes the window). Returns the process status.
int showBattle(const BattleSetup& setup, const std::string& resources, bool software);
