/*
 * Reads the tables one after another and stops at the first that fails, so a caller gets either
 * the full set or null. The loaders share one problem list, whose first entry goes into the error
 * text after the file's name. Placeholder art is registered only after all five reads have
 * succeeded.
 */
#include "game/app/game_data.h"

#include <vector>

#include "game/screens/ui/placeholder_art.h"
#include "game/services/helper.h"

std::shared_ptr<const GameData> loadGameData(std::string* error) {
  auto data = std::make_shared<GameData>();
  std::vector<std::string> problems;
  auto failed = [&](const char* file) {
    if (error) *error = std::string(file) + ": " + (problems.empty() ? "" : problems.front());
    return nullptr;
  };
  if (!(data->creatures =
            Helper::readCreatureData("KVA Monster List.json", problems, &data->pools)))
    return failed("KVA Monster List.json");
  if (!(data->levels = Helper::readLevelData("game level.json", problems)))
    return failed("game level.json");
  if (!(data->buildings = Helper::readBuildingData("building.json", problems)))
    return failed("building.json");
  if (!(data->mine = Helper::readMinePercent("minePercent.json", problems)))
    return failed("minePercent.json");
  if (!(data->nest = Helper::readNestPercent("nestPercent.json", problems)))
    return failed("nestPercent.json");
  registerPlaceholderArt(*data);
  return data;
}
