#pragma once
// What a battle is fought with: the stage, the enemy slots, the player's roster and the flag
// building's level. The game takes them from the stored profile and Helper::currentLevel(); the
// simulator and tests give them directly.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/model/owned_creature.h"
#include "game/model/records.h"
#include "game/rules/battle/battle_core.h"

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
  // The battle's seed; without one the battle draws it from the game's shared source.
  bool hasSeed = false;
  uint64_t seed = 1;
  // PvP: the opponent's stored team in its record's order (no drops) with the bonus of its
  // flag level, fought on stage background `background` (1..11) with no chapter decoration;
  // the PvP result follows the end, and there are no revives.
  bool pvp = false;
  std::vector<battle::CreatureSpec> pvpEnemies;
  int enemyFlagLevel = 0;
  int background = 1;
  // Every logged event of the battle as it happens (records, the simulator, tests).
  std::function<void(const battle::State&, const battle::Event&)> onEvent;

  // The battle core's set-up: the team members in slots 1..4 in roster order, the occupied
  // enemy slots (the stage's unless customEnemies), the flag bonus. `species` and `timing`
  // must outlive the battle.
  battle::Setup core(uint64_t seed, int speed, const std::vector<battle::SpeciesStats>* species,
                     const battle::Timing* timing) const;

  // The stored profile's roster and flag level, and the stage Helper::currentLevel().
  static FightSetup fromProfile();
  // From a battle record. False, with the first problem in `error`, when an enemy text or a team
  // entry cannot be read.
  static bool fromRecord(const BattleSetup& record, FightSetup& out, std::string& error);
};
