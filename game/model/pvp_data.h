#pragma once
// A player's PvP record as the server keeps it: the point score, the rank and best rank, the
// challenges left today and the stored team. Records of other players are outside input: the
// limits below are where they are brought into range when read.

#include <string>

#include "engine/core/ref.h"
#include "game/model/owned_creature.h"

struct PvpLimits {
  static constexpr int kUnranked = 999999;  // the rank of a record that was never counted
  static constexpr int kMinPoint = -100000;
  static constexpr int kMaxPoint = 100000;
  static constexpr int kMaxRank = kUnranked;
  static constexpr int kMaxEnergy = 1000;
  static constexpr int kMaxFlagLevel = 10;
  static constexpr size_t kMaxUsernameBytes = 64;
  static constexpr size_t kMaxCreatures = 1000;
};

class PvpData : public eng::Ref {
 public:
  int topRating = PvpLimits::kUnranked;  // best (lowest) rank ever reached
  int energy = 20;                       // challenges left
  int maxEnergy = 20;                    // challenges per day
  int rating = PvpLimits::kUnranked;     // records with at least this record's point
  int point = 1000;
  int flagLevel = 0;  // the owner's flag level: the bonus their stored creatures fight with
  std::string username;
  eng::RefPtr<CreatureRoster> creatureList = eng::make<CreatureRoster>();

  // Brings every number into PvpLimits, the creatures into CreatureLimits, cuts an overlong
  // name and roster; true when something had to change.
  bool clampToLimits();
};
