#pragma once
// The rules of the creature grid, the slot cards and the team: which tile a grid column shows,
// click versus drag, the growth-point marker, the card's figures, placing a creature in a team
// slot under the leadership limit, moving creatures between slots, and the starter's new
// creature. Tables and the roster are passed in; the screens only call these.

#include <array>
#include <string>

#include "engine/core/geometry.h"
#include "game/model/game_data.h"
#include "game/model/owned_creature.h"
#include "game/model/user_profile.h"

namespace rules {

// ---- the grid ------------------------------------------------------------------------------

inline constexpr int kTeamSlots = 4;
// A touch step longer than this in either axis makes the touch a drag.
inline constexpr float kClickStep = 5;
// The id of the placeholder creature of an empty team slot.
inline constexpr const char* kEmptySlotId = "NULL";

// Columns of two tiles for `creatures` creatures: floor(n / 2) + 1 + (n mod 2), which leaves
// room for the remove tile (a trailing column may stay empty).
int gridColumns(int creatures);

struct GridTile {
  enum class Kind { kNone, kRemove, kCreature };
  Kind kind = Kind::kNone;
  int creature = -1;  // roster index for kCreature
};
// What position `cell` (0 top, 1 bottom) of `column` shows: in remove mode position 0 is the
// remove tile and the creatures follow one place later.
GridTile gridTile(int column, int cell, int creatures, bool removeMode);

// Remove mode: the team screen asked, for a slot that holds a creature.
bool isRemoveMode(const std::string& selectStage, const std::string& currentId);

// Whether one move step of the touch makes it a drag.
bool isDragStep(float dx, float dy);

// Growth points not spent yet (level minus the three spent), and whether the tile blinks.
int unspentPoints(const OwnedCreature& creature);
bool showsGrowthMarker(const OwnedCreature& creature);

// ---- the cards -----------------------------------------------------------------------------

// The species' leadership cost as the cards show it: 3 where the record holds less than 1.
int cardCost(const CreatureBaseData& species);

// The three figures of a card: attack, hp and speed (two decimals), each from the species'
// base, its growth per level and the spent points, summed in single precision.
struct CardFigures {
  int attack = 0;
  int hp = 0;
  std::string speed;
};
CardFigures cardFigures(const CreatureBaseData& species, const OwnedCreature& creature);

// The detail popup's experience bar: the share of the current level, truncated; 100 from the
// species' maximum level (whatever the exp) and for a level that needs nothing.
int experiencePercent(const GameData& data, const OwnedCreature& creature);

// ---- the team ------------------------------------------------------------------------------

// The bed of a stored location: 1, 2 and 3 as they are, any other non-zero value slot 4.
int teamSlot(int location);

// Total cost of the placed creatures (unknown species count 0).
int leadershipSum(const GameData& data, const CreatureRoster& roster);
// "sum/limit" with the limit userCost + userLevel.
std::string leadershipText(int sum, int userCost, int userLevel);

enum class Placement {
  kPlaced,     // the chosen creature holds the slot; the slot's previous creature none
  kUnchanged,  // the chosen creature already holds the slot, or is not in the roster
  kRefused,    // over the leadership limit: nothing changed
};
// The chosen creature `chosenId` into the slot of `current` (the slot's creature, or the
// placeholder "NULL" with the slot number as location, which counts as cost 0). A creature
// already in the team moves without a check; otherwise the team must stay within userLevel + 25.
Placement placeInSlot(const GameData& data, CreatureRoster& roster, int userLevel,
                      const OwnedCreature& current, const std::string& chosenId);

// Takes the creature of `id` out of the team; false when no entry has that id.
bool removeFromTeam(CreatureRoster& roster, const std::string& id);

// Sets the location of the entries of each id (a swap gives each the other's slot); false when
// an id matches no entry (nothing is changed then).
bool setLocations(CreatureRoster& roster, const std::string& idA, int locationA,
                  const std::string& idB, int locationB);
bool setLocation(CreatureRoster& roster, const std::string& id, int location);

// Where a long-pressed card of slot `dragged` lands when released at `touch`: on another
// occupied slot's touch area (a swap), else on an empty slot's bed (a move), else back.
struct Drop {
  enum class Kind { kBack, kSwap, kMove };
  Kind kind = Kind::kBack;
  int slot = 0;
};
struct TeamBeds {
  std::array<bool, kTeamSlots> occupied{};
  std::array<eng::Rect, kTeamSlots> cardAreas{};  // touch areas of the occupied slots' cards
  std::array<eng::Rect, kTeamSlots> bedAreas{};   // the empty beds' panels
};
Drop dropTarget(const TeamBeds& beds, int dragged, eng::Vec2 touch);

// ---- the starter ---------------------------------------------------------------------------

inline constexpr int kStarterLevel = 10;
// Appends the chosen hero at level 10 (its exp from the level), in no slot, with no growth
// points, under the profile's next creature id; the caller saves.
OwnedCreature* addStarter(const GameData& data, UserProfile& profile, int species);

}  // namespace rules
