#pragma once
// The battle core's inputs from the game's tables and descriptors: the species rows as plain
// values, and the frames of the movements the battle scene plays (read from the same armature
// descriptors, so art of another length changes the battle only through this table).

#include <vector>

#include "game/rules/battle/battle_core.h"

// Registers the battle's descriptors (as the battle scene does) and reads the movements' frames.
battle::Timing loadBattleTiming();
// The same for the species of one battle only (the others keep the placeholder's frames).
battle::Timing loadBattleTiming(const std::vector<int>* only);
// The loaded species table as the core takes it.
std::vector<battle::SpeciesStats> loadSpeciesStats();
