/*
 * Gives Helper's process-wide static state its starting values and turns numbers into table rows.
 * The three lookups share one pattern: they test for a missing table, then for the range, and
 * answer null if either fails, so callers must check the result. They return plain pointers and
 * hand over no ownership.
 */
#include "game/services/helper.h"

bool Helper::isOnline = true;
bool Helper::isBackgroundMusic = true;
bool Helper::isEffect = true;
std::string Helper::uid;
bool Helper::isLoginSuccess = false;
int Helper::currentLevel = -1;
std::string Helper::selectStage = "MainMenu";
int Helper::speedUp = 1;
eng::RefPtr<OwnedCreature> Helper::currentCreature;
eng::RefPtr<OwnedCreature> Helper::selectCreature;
bool Helper::isSelect = false;
std::string Helper::fuseCreatureList;
int Helper::currentEx = 0;
int Helper::nextLevelNeedEx = 0;
int Helper::creatureCurrentEx = 0;
int Helper::creatureNextLevelNeedEx = 0;

eng::RefPtr<eng::RefArray<CreatureBaseData>> Helper::allCreatureData;
eng::RefPtr<eng::RefArray<LevelBaseData>> Helper::allLevelData;
eng::RefPtr<eng::RefArray<BuildingBaseData>> Helper::allBuildingData;
eng::RefPtr<eng::RefArray<MineData>> Helper::allMineData;
eng::RefPtr<eng::RefArray<NestData>> Helper::allNestData;
std::string Helper::star1;
std::string Helper::star2;
std::string Helper::star3;
std::string Helper::star4;
std::string Helper::star5;
std::string Helper::starHero;

// Species count from 0 and are positions in the table; the id stored in the row is not compared.
CreatureBaseData* Helper::creatureData(int species) {
  if (!allCreatureData || species < 0 || static_cast<size_t>(species) >= allCreatureData->size()) {
    return nullptr;
  }
  return allCreatureData->at(static_cast<size_t>(species));
}

// Stages count from 1: with 10 rows, stages 1 to 10 map to indexes 0 to 9. Stage 0 would pass the
// size test, so the lower bound is needed.
LevelBaseData* Helper::levelData(int stage) {
  if (!allLevelData || stage < 1 || static_cast<size_t>(stage) > allLevelData->size()) {
    return nullptr;
  }
  return allLevelData->at(static_cast<size_t>(stage - 1));
}

BuildingBaseData* Helper::buildingData(int row) {
  if (!allBuildingData || row < 0 || static_cast<size_t>(row) >= allBuildingData->size()) {
    return nullptr;
  }
  return allBuildingData->at(static_cast<size_t>(row));
}
