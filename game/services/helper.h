#pragma once
// The helper every screen uses: the rule formulas (with the tables of the current session), the
// text and number helpers, the data loaders, sound switches, the random source and the state
// screens hand to each other. The state names are accessors into the current session.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"
#include "engine/services/json.h"
#include "game/model/game_data.h"
#include "game/model/owned_creature.h"
#include "game/model/records.h"
#include "game/model/user_profile.h"
#include "game/rules/rule_helper.h"
#include "game/services/session.h"

class Helper : public RuleHelper {
 public:
  static Session& session() { return Session::current(); }
  static const GameData& data() { return Session::current().data(); }

  // --- Shared state (of the current session) ------------------------------------------------
  static bool& isOnline() { return session().isOnline; }
  static bool& isBackgroundMusic() { return session().isBackgroundMusic; }
  static bool& isEffect() { return session().isEffect; }
  static std::string& uid() { return session().uid; }
  static bool& isLoginSuccess() { return session().isLoginSuccess; }
  static int& currentLevel() { return session().currentLevel; }  // -1 = none
  static std::string& selectStage() { return session().selectStage; }
  static int& speedUp() { return session().speedUp; }
  static eng::RefPtr<OwnedCreature>& currentCreature() { return session().currentCreature; }
  static eng::RefPtr<OwnedCreature>& selectCreature() { return session().selectCreature; }
  static bool& isSelect() { return session().isSelect; }
  static std::string& fuseCreatureList() { return session().fuseCreatureList; }

  // --- Data tables (read-only; null until loaded) -------------------------------------------
  static const eng::RefArray<CreatureBaseData>* allCreatureData() { return data().creatures.get(); }
  static const eng::RefArray<LevelBaseData>* allLevelData() { return data().levels.get(); }
  static const eng::RefArray<BuildingBaseData>* allBuildingData() { return data().buildings.get(); }
  static const eng::RefArray<MineData>* allMineData() { return data().mine.get(); }
  static const eng::RefArray<NestData>* allNestData() { return data().nest.get(); }
  static const std::string& star1() { return data().pools.star1; }
  static const std::string& star2() { return data().pools.star2; }
  static const std::string& star3() { return data().pools.star3; }
  static const std::string& star4() { return data().pools.star4; }
  static const std::string& star5() { return data().pools.star5; }
  static const std::string& starHero() { return data().pools.starHero; }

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

  // The same on a document in memory (the readers above read and parse the file, then call
  // these): `fileName` names it in the problems. parseDataText parses a file's text, reporting
  // a failure as the readers do.
  static bool parseDataText(const std::string& fileName, const std::string& text,
                            eng::JsonValue& root, std::vector<std::string>& problems);
  static eng::RefPtr<eng::RefArray<CreatureBaseData>> readCreatureDocument(
      const std::string& fileName, const eng::JsonValue& root, std::vector<std::string>& problems,
      SpeciesPools* pools = nullptr);
  static eng::RefPtr<eng::RefArray<LevelBaseData>> readLevelDocument(
      const std::string& fileName, const eng::JsonValue& root, std::vector<std::string>& problems);
  static eng::RefPtr<eng::RefArray<BuildingBaseData>> readBuildingDocument(
      const std::string& fileName, const eng::JsonValue& root, std::vector<std::string>& problems);
  static eng::RefPtr<eng::RefArray<MineData>> readMineDocument(const std::string& fileName,
                                                               const eng::JsonValue& root,
                                                               std::vector<std::string>& problems);
  static eng::RefPtr<eng::RefArray<NestData>> readNestDocument(const std::string& fileName,
                                                               const eng::JsonValue& root,
                                                               std::vector<std::string>& problems);

  // One row of the species file into `record`: the one reader of the loader and the content
  // check. False, with the reason in `error`, when the evolution material is neither "empty" nor
  // "stone*count" (the record then has no material); missing numbers read as 0, texts as "".
  static bool readCreatureRow(const eng::JsonValue& row, CreatureBaseData& record,
                              std::string* error = nullptr);
  // Adds a species to its pool: the hero pool for 48..75, else the pool of its star count.
  static void addToPools(SpeciesPools& pools, const CreatureBaseData& record);

  // Enemy text "name_level_spare_drop[_addDamage[_addHp[_addSpeed]]]" or "empty". Text that
  // cannot be read (unknown species, fewer than four or more than seven pieces) gives an empty
  // slot and, when `error` is given, a description there; otherwise `error` is cleared.
  static eng::RefPtr<LevelCreature> levelCreatureFormat(const std::string& text,
                                                        std::string* error = nullptr);

  // Species record, or null when the table is unset or the number is out of range.
  static const CreatureBaseData* creatureData(int species) { return data().creature(species); }
  // Stage record of stage number 1.., or null.
  static const LevelBaseData* levelData(int stage) { return data().level(stage); }
  // Building row (base + level), or null.
  static const BuildingBaseData* buildingData(int row) { return data().building(row); }

  // --- Rules with the current session's tables ----------------------------------------------
  using RuleHelper::checkCost;
  using RuleHelper::checkMaxLevel;
  using RuleHelper::creatureLevelProgress;
  using RuleHelper::getCreatureLevel;
  using RuleHelper::getCreatureNameEn;
  using RuleHelper::getCreatureSellGold;
  using RuleHelper::getEvolutionEx;
  using RuleHelper::getEvolutionGold;
  using RuleHelper::getNewCreature;
  static LevelProgress creatureLevelProgress(int species, int ex) {
    return creatureLevelProgress(data(), species, ex);
  }
  static int getCreatureLevel(int species, int ex) { return getCreatureLevel(data(), species, ex); }
  static int checkMaxLevel(int species, int level) { return checkMaxLevel(data(), species, level); }
  static int getEvolutionEx(int species, int level) {
    return getEvolutionEx(data(), species, level);
  }
  static int getEvolutionGold(int species, int level) {
    return getEvolutionGold(data(), species, level);
  }
  static int getCreatureSellGold(int species, int level) {
    return getCreatureSellGold(data(), species, level);
  }
  // The team of `profile` (the caller loaded it).
  static bool checkCost(const UserProfile& profile, int userLevel, int replacedCost, int addedCost,
                        const std::string& addedId) {
    return checkCost(data(), *profile.creatureList, userLevel, replacedCost, addedCost, addedId);
  }
  static OwnedCreature* getNewCreature(UserProfile* profile, int species) {
    return getNewCreature(data(), profile, species);
  }
  // First creature of the profile's roster with this id, or null; it belongs to that profile.
  static eng::RefPtr<OwnedCreature> getCreatureFromId(const UserProfile& profile,
                                                      const std::string& id) {
    return RuleHelper::getCreatureFromId(*profile.creatureList, id);
  }
  static std::string getCreatureNameEn(int species, const std::string& prefix,
                                       const std::string& suffix) {
    return getCreatureNameEn(data(), species, prefix, suffix);
  }

  // Countdown text "0m:ss" ("05:00" for 0:00); defined with the timers.
  static std::string timeFormat(int minutes, int seconds);

  // --- Sound and randomness -----------------------------------------------------------------
  static void soundManagerEffect(const std::string& path, bool enabled);
  static void soundManagerBgSound(const std::string& path, bool enabled);
  // The player's music and effects switches, kept in the settings store (not in the profile,
  // so they belong to the device) under these keys; both on when never set.
  static constexpr const char* kMusicSwitchKey = "sound.isBackgroundMusic";
  static constexpr const char* kEffectSwitchKey = "sound.isEffect";
  static void loadSoundSwitches();
  // Writes both switches and flushes; false (and logged) when the store refused the write.
  static bool saveSoundSwitches();
  // Seeds the random source from the wall clock; a source given a fixed seed keeps its one
  // sequence (a replayed session draws the same through every login).
  static void initRandom();
  // Uniform integer 0..n-1 as a float; 0 for n < 1.
  static float getRandom(int n);
};
