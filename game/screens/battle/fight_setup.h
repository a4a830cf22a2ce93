#pragma once
// What a battle is fought with: the stage, the enemy slots, the player's roster and the flag
// building's level. The game takes them from the stored profile and Helper::currentLevel(); the
// simulator and tests give them directly.

#include <array>
#include <string>

#include "engine/core/ref.h"
#include "game/model/owned_creature.h"
#include "game/model/records.h"

struct BattleSetup;

struct FightSetup {
  int stage = 1;
  // Enemy slots 1..4; a null or empty slot holds nobody. Ignored unless customEnemies.
  bool customEnemies = false;
  std::array<eng::RefPtr<LevelCreature>, 4> enemies;
  // The roster; the creatures with a team slot fight, in roster order.
  eng::RefPtr<CreatureRoster> team;
  int flagLevel = 0;
  // Whether the victory and defeat menus follow the end (a headless run may stop there).
  bool showResults = true;
  // Whether hits and heals show floating numbers (decoration only: no rule reads them).
  bool floatingNumbers = true;

  // The stored profile's roster and flag level, and the stage Helper::currentLevel().
  static FightSetup fromProfile();
  // From a battle record. False, with the first problem in `error`, when an enemy text or a team
  // entry cannot be read.
  static bool fromRecord(const BattleSetup& record, FightSetup& out, std::string& error);
};
