#pragma once
// Checking the team and enemy texts a designer types for the simulator: a clear error naming
// the entry and the field, and species given by number, Chinese name or English name (nameEn)
// turned into the numbers the records hold.

#include <string>

#include "game/rules/battle_record.h"

// Checks and rewrites setup.team and setup.enemies in place. Empty when fine, else the problem.
// Team entries: "id_species_level_slot_addDamage_addHp_addSpeed_ex", species as its number in the
// species table (0..91, the row order of the species file) or its name; level 1..the species'
// maxLevel; slots 1..4, each at most once; at most four creatures. Enemy texts:
// "species_level_spare_drop[_addDamage[_addHp[_addSpeed]]]" or "empty", drop chance 0..1.
std::string checkSetupTexts(BattleSetup& setup);
