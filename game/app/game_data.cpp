#include "game/app/game_data.h"

#include "game/services/helper.h"
#include "game/screens/ui/placeholder_art.h"

bool loadGameData(std::string* error) {
  struct File {
    bool (*load)(const std::string&);
    const char* name;
  } files[] = {{Helper::loadCreatureData, "KVA Monster List.json"},
               {Helper::loadLevelData, "game level.json"},
               {Helper::loadBuildingData, "building.json"},
               {Helper::loadMinePercent, "minePercent.json"},
               {Helper::loadNestPercent, "nestPercent.json"}};
  for (const File& f : files) {
    if (!f.load(f.name)) {
      if (error) *error = std::string(f.name) + ": " + Helper::lastLoadError();
      return false;
    }
  }
  registerPlaceholderArt();
  return true;
}
