#pragma once
// The rules of PvP: the daily ranking reward, the Elo-style settlement (the loss booked when a
// matchmade fight starts, the win paid at its end), the matchmaking window, buying challenges,
// and the opposing team built from another player's stored record.

#include <string>
#include <vector>

#include "game/model/owned_creature.h"
#include "game/model/pvp_data.h"
#include "game/rules/battle/battle_core.h"

namespace rules::pvp {

inline constexpr int kStartPoint = 1000;
inline constexpr int kChallengesPerDay = 20;
inline constexpr int kChallengesBought = 3;
inline constexpr int kEnergyFull = 120;    // the profile's energy at which the reward waits
inline constexpr int kSearchStart = 10;    // the matchmaking window's first half-width
inline constexpr int kSearchStep = 10;     // and how much it widens per empty answer
inline constexpr int kSearchLimit = 1000;  // beyond it the search gives up
inline constexpr int kStake = 30;          // the most points one fight can move
inline constexpr const char* kRewardToken = "pvpReword";

struct Reward {
  int energy = 0;
  int gold = 0;
};
// The ranking reward of rank `rank`. A rank below 1 (no record counted yet) earns nothing.
Reward rankReward(int rank);

// E = 1 / (1 + 10^q), q = (opponent - own) / 400 truncated toward zero.
double expectedScore(int ownPoint, int opponentPoint);
// The point when the fight is lost: trunc(own - 30 E). Booked before the fight starts.
int lossPoint(int ownPoint, int opponentPoint);
// The point when it is won: trunc(own + 30 (1 - E)).
int winPoint(int ownPoint, int opponentPoint);
// The rank after a fight from the count of records at or above the new point: after a victory
// the server still holds the old, lower point, so the player is one more.
int rankAfter(int countAtOrAbove, bool victory);

struct Collect {
  enum class Result { kDone, kAlreadyCollected, kEnergyFull, kNotRanked };
  Result result = Result::kAlreadyCollected;
  int energy = 0;
  int gold = 0;
  std::string levelTimes;
};
// Collects the reward of `rank` once a day (today's log holds the token afterwards); refused,
// with the inputs unchanged, when collected today, when the energy is exactly full, or when
// there is no rank (below 1: no record counted yet, or a count that failed), which would take
// the day's reward for nothing.
Collect collectReward(int rank, int energy, int gold, const std::string& levelTimes);
bool rewardCollectedToday(const std::string& levelTimes);

struct Purchase {
  enum class Result { kDone, kNoCash, kFull };
  Result result = Result::kFull;
  int cash = 0;
  int challenges = 0;
};
// Three more challenges for one diamond while fewer than the daily twenty are left.
Purchase buyChallenges(int challenges, int cash);

// The creatures of a stored record that fight: those in a team slot, in record order, the
// first of each slot only, and only species the game knows (`speciesCount`); at most four.
// Everything else in the record is left out rather than trusted.
std::vector<const OwnedCreature*> teamOf(const CreatureRoster* roster, int speciesCount);
// The opposing team's set-up from those creatures (no drops).
std::vector<battle::CreatureSpec> opponentSpecs(const CreatureRoster* roster, int speciesCount);

// The roster creatures in a team slot, in roster order (the team stored for a matchmade fight).
eng::RefPtr<CreatureRoster> teamMembers(const CreatureRoster* roster);
// A copy of every creature of the roster, in order (new objects, the same values).
eng::RefPtr<CreatureRoster> copyRoster(const CreatureRoster* roster);

}  // namespace rules::pvp
