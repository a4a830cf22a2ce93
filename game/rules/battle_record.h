#pragma once
// A battle record: everything that decides a battle (rules version, seed, stage or enemies,
// team, building levels) and the player's inputs with their frame numbers. Replaying a record
// gives the same battle, event for event.

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/battle/battle_state.h"

struct BattleInput {
  enum class Kind { kSpeed, kSurrender, kRevive };
  // Largest frame a record may name: every whole number up to it is exact in a JSON number.
  static constexpr uint64_t kMaxFrame = uint64_t{1} << 53;
  uint64_t frame = 0;  // frames since the battle scene was created
  Kind kind = Kind::kSpeed;
  int value = 0;  // kSpeed: the speed wanted (1, 2 or 3)

  bool operator==(const BattleInput&) const = default;
};

const char* battleInputKindName(BattleInput::Kind kind);

struct BattleSetup {
  static constexpr int kFormatVersion = 1;
  // Bumped whenever a rule change may change outcomes; a record of another version is refused.
  static constexpr int kRulesVersion = battle::kRulesVersion;

  uint64_t seed = 1;
  int stage = 1;  // the stage fought: its rewards and drop chances; its enemies unless replaced
  // Replaces the stage's enemy slots: up to four enemy texts in the stage's form
  // ("name_level_spare_drop[_addDamage[_addHp[_addSpeed]]]" or "empty"), separated by ";".
  std::string enemies;
  std::vector<std::string> team;  // owned-creature entries "id_category_level_location_..."
  int flagLevel = 0;
  int castleLevel = 0;
  // PvP: the opponent's stored team (its creature list text; the creatures in a team slot
  // fight, with the bonus of `pvpFlagLevel`) instead of the stage's enemies, no drops.
  bool pvp = false;
  std::string pvpTeam;
  int pvpFlagLevel = 0;
  int speed = 1;  // speed at the start (the speed buttons' setting carried into the battle)
  // Revives bought automatically at each defeat, at most this many (diamonds are provided).
  int autoRevives = 0;
  std::vector<BattleInput> inputs;  // in frame order
  // What the recorded battle gave (empty when not recorded): its outcome and the hash of its
  // event log (battleLogHash), so that a replay can tell whether it still gives the same.
  std::string outcome;
  std::string logHash;

  bool operator==(const BattleSetup&) const = default;
};

// JSON text of a record, members in a fixed order.
std::string writeBattleRecord(const BattleSetup& setup);
// Parses a record. On failure returns false and describes the first problem in `error`.
bool readBattleRecord(const std::string& text, BattleSetup& out, std::string& error);
// "fnv1a64:" and 16 hex digits: the FNV-1a hash of the log lines, each followed by "\n".
std::string battleLogHash(const std::vector<std::string>& log);
// Parses "FRAME:speed=N", "FRAME:surrender" or "FRAME:revive".
bool parseBattleInput(const std::string& text, BattleInput& out, std::string& error);
