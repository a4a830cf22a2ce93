#pragma once
// Static rule formulas, data tables, creature helpers, text and number helpers, sound switches,
// the random source and the state shared between screens.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"
#include "game/data/records.h"
#include "game/profile/owned_creature.h"
#include "game/profile/user_profile.h"

class Helper {
 public:
  // --- Shared state -------------------------------------------------------------------------
  static bool isOnline;
  static bool isBackgroundMusic;
  static bool isEffect;
  static std::string uid;
  static bool isLoginSuccess;
  static int currentLevel;  // -1 = none
  static std::string selectStage;
  static int speedUp;
  static eng::RefPtr<OwnedCreature> currentCreature;
  static eng::RefPtr<OwnedCreature> selectCreature;
  static bool isSelect;
  static std::string fuseCreatureList;
  static int currentEx;
  static int nextLevelNeedEx;
  static int creatureCurrentEx;
  static int creatureNextLevelNeedEx;

  // --- Data tables (null until loaded) -------------------------------------------------------
  static eng::RefPtr<eng::RefArray<CreatureBaseData>> allCreatureData;
  static eng::RefPtr<eng::RefArray<LevelBaseData>> allLevelData;
  static eng::RefPtr<eng::RefArray<BuildingBaseData>> allBuildingData;
  static eng::RefPtr<eng::RefArray<MineData>> allMineData;
  static eng::RefPtr<eng::RefArray<NestData>> allNestData;
  // Species pools: species numbers each followed by "_".
  static std::string star1, star2, star3, star4, star5, starHero;

  // --- Loading ----------------------------------------------------------------------------
  // Each returns true when the file was parsed, every row was valid and the table was set.
  // Otherwise it logs one line per problem, leaves the table (and the pools) as they were and
  // returns false; lastLoadProblems() lists the problems of the latest load call.
  static bool loadCreatureData(const std::string& fileName);
  static bool loadLevelData(const std::string& fileName);
  static bool loadBuildingData(const std::string& fileName);
  static bool loadMinePercent(const std::string& fileName);
  static bool loadNestPercent(const std::string& fileName);
  static const std::vector<std::string>& lastLoadProblems();
  static std::string lastLoadError();  // first problem of the latest load, or empty

  struct SpeciesPools {
    std::string star1, star2, star3, star4, star5, starHero;
  };
  // Side-effect-free readers behind the loaders (for checks): the table, or null when the file
  // is unreadable, not JSON, or has a bad row. Problems are appended to `problems`, each naming
  // the file, the row (0-based index in the file's array) and the key.
  static eng::RefPtr<eng::RefArray<CreatureBaseData>> readCreatureData(
      const std::string& fileName, std::vector<std::string>& problems,
      SpeciesPools* pools = nullptr);
  static eng::RefPtr<eng::RefArray<LevelBaseData>> readLevelData(
      const std::string& fileName, std::vector<std::string>& problems);
  static eng::RefPtr<eng::RefArray<BuildingBaseData>> readBuildingData(
      const std::string& fileName, std::vector<std::string>& problems);
  static eng::RefPtr<eng::RefArray<MineData>> readMinePercent(const std::string& fileName,
                                                              std::vector<std::string>& problems);
  static eng::RefPtr<eng::RefArray<NestData>> readNestPercent(const std::string& fileName,
                                                              std::vector<std::string>& problems);

  // Enemy text "name_level_spare_drop[_addDamage[_addHp[_addSpeed]]]" or "empty". Text that
  // cannot be read (unknown species, fewer than four or more than seven pieces) gives an empty
  // slot and, when `error` is given, a description there; otherwise `error` is cleared.
  static eng::RefPtr<LevelCreature> levelCreatureFormat(const std::string& text,
                                                        std::string* error = nullptr);

  // Species record, or null when the table is unset or the number is out of range.
  static CreatureBaseData* creatureData(int species);
  // Stage record of stage number 1.., or null.
  static LevelBaseData* levelData(int stage);
  // Building row (base + level), or null.
  static BuildingBaseData* buildingData(int row);

  // --- Experience and levels ----------------------------------------------------------------
  static int getUserLevel(int ex);
  static int getCreatureLevel(int species, int ex);
  static int getCreatureExFromLevel(int level);
  // Level capped at the species' maxLevel (unchanged for an unknown species).
  static int checkMaxLevel(int species, int level);

  // --- Prices and values --------------------------------------------------------------------
  static int getEvolutionEx(int species, int level);
  static int getEvolutionGold(int species, int level);
  static int getCreatureSellGold(int species, int level);
  static int coventHp(int stamina);
  // The integer part of a stat worked out in floating point, held to the int range (NaN: 0):
  // a plain cast of an out-of-range value is undefined.
  static int saturatingInt(double value);
  static float coventSpeed(double speed);
  static bool checkCost(int userLevel, int replacedCost, int addedCost, const std::string& addedId);
  static std::string growLevelC2S(double x);
  static int useNumber(int have, int need);
  static bool checkNumber(int have, int need);

  // --- Creatures ----------------------------------------------------------------------------
  // Raises creatureId, appends a new creature of `species` and returns it. The caller saves.
  static OwnedCreature* getNewCreature(UserProfile* profile, int species);
  // First roster creature of a freshly loaded profile with this id, or null.
  static eng::RefPtr<OwnedCreature> getCreatureFromId(const std::string& id);
  static std::string getCreatureNameEn(int species, const std::string& prefix,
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

  // --- Text and numbers ---------------------------------------------------------------------
  static std::string intToString(int n);
  static std::string doubleToString(double x);  // "%.0lf"
  static std::string floatToString(float x);    // "%.2f"
  // `format` must hold exactly one int conversion (%d, %i, %x, ... with flags and width) and
  // may hold "%%"; any other format is logged and returned unformatted.
  static std::string addIntToString(const std::string& format, int n);
  static void string_replace(std::string& text, const std::string& from, const std::string& to);
  static std::vector<std::string> splitString(const std::string& text,
                                              const std::string& separator);
  static std::string conventCase(const std::string& text);
  // How often `token` occurs in `text`, counting from the left without overlaps: the daily and
  // one-time logs count their tokens this way. Splitting at the token and taking the pieces
  // minus one would miss a token at the very end, because splitString drops an empty remainder.
  static int countToken(const std::string& text, const std::string& token);
  // Countdown text "0m:ss" ("05:00" for 0:00); defined with the timers in game/time.
  static std::string timeFormat(int minutes, int seconds);
  static std::string a2u(const std::string& text) { return text; }
  static std::string u2a(const std::string& text) { return text; }

  // --- Sound and randomness -----------------------------------------------------------------
  static void soundManagerEffect(const std::string& path, bool enabled);
  static void soundManagerBgSound(const std::string& path, bool enabled);
  static void initRandom();
  // Uniform integer 0..n-1 as a float; 0 for n < 1.
  static float getRandom(int n);
};
