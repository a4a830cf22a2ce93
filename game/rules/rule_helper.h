#pragma once
// The game's rule formulas: experience curves, prices, caps, creature creation and lookup, the
// team cost check. Inputs in, results out: the tables and the player's profile are passed in.
// `Helper` inherits these and adds forms that take the tables from the current session.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"
#include "game/model/game_data.h"
#include "game/model/owned_creature.h"
#include "game/model/text_helper.h"
#include "game/model/user_profile.h"

// A level reached from a total of experience: what is left over and what the next level needs.
struct LevelProgress {
  int level = 1;
  int currentEx = 0;
  int nextLevelNeedEx = 0;
};

class RuleHelper : public TextHelper {
 public:
  // --- Experience and levels ----------------------------------------------------------------
  static LevelProgress userLevelProgress(int ex);
  static int getUserLevel(int ex) { return userLevelProgress(ex).level; }
  static LevelProgress creatureLevelProgress(const GameData& data, int species, int ex);
  static int getCreatureLevel(const GameData& data, int species, int ex) {
    return creatureLevelProgress(data, species, ex).level;
  }
  static int getCreatureExFromLevel(int level);
  // Level capped at the species' maxLevel (unchanged for an unknown species).
  static int checkMaxLevel(const GameData& data, int species, int level);

  // --- Prices and values --------------------------------------------------------------------
  static int getEvolutionEx(const GameData& data, int species, int level);
  static int getEvolutionGold(const GameData& data, int species, int level);
  static int getCreatureSellGold(const GameData& data, int species, int level);
  static int coventHp(int stamina);
  // The integer part of a stat worked out in floating point, held to the int range (NaN: 0):
  // a plain cast of an out-of-range value is undefined.
  static int saturatingInt(double value);
  static float coventSpeed(double speed);
  // Whether the team of `roster` stays within the capacity when a creature of `addedCost`
  // (id `addedId`) replaces one of `replacedCost`; always true when `addedId` is in the team.
  static bool checkCost(const GameData& data, const CreatureRoster& roster, int userLevel,
                        int replacedCost, int addedCost, const std::string& addedId);
  static std::string growLevelC2S(double x);
  static int useNumber(int have, int need);
  static bool checkNumber(int have, int need);

  // --- Creatures ----------------------------------------------------------------------------
  // Raises creatureId, appends a new creature of `species` and returns it. The caller saves.
  static OwnedCreature* getNewCreature(const GameData& data, UserProfile* profile, int species);
  // First creature of `roster` with this id, or null.
  static eng::RefPtr<OwnedCreature> getCreatureFromId(const CreatureRoster& roster,
                                                      const std::string& id);
  static std::string getCreatureNameEn(const GameData& data, int species, const std::string& prefix,
                                       const std::string& suffix);
  // Team-slot order: both in a slot and a's slot smaller.
  static bool less(const OwnedCreature* a, const OwnedCreature* b);
  static bool lessLocation(int a, int b) { return a != 0 && b != 0 && a < b; }
  // Stable insertion sort by team slot; works on any array whose elements have `location`.
  template <class T>
  static void sortArray(eng::RefArray<T>* array) {
    if (!array) return;
    auto& items = array->items();
    for (size_t i = 1; i < items.size(); ++i) {
      for (size_t j = i; j > 0 && lessLocation(items[j]->location, items[j - 1]->location); --j) {
        items[j].swap(items[j - 1]);
      }
    }
  }
};
