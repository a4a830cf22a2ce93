// The five data loaders: the first byte picks the file, the rest is its text. Any text loads
// or is refused with its problems named.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/file_utils.h"
#include "fuzz/data_files.h"
#include "fuzz/fuzz_support.h"
#include "game/services/helper.h"

// The input's text is laid over one file in the process's temporary data folder, the file search
// path is pointed there, and the loader matching the file's name reads it. A null result means
// refusal, which is accepted only if at least one problem was listed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  const std::string name = fuzz::placeInput(data, size);
  if (name.empty()) return 0;
  eng::FileUtils::shared().setSearchPaths({fuzz::dataDir().string()});
  std::vector<std::string> problems;
  bool loaded = false;
  if (name == "KVA Monster List.json") {
    SpeciesPools pools;
    loaded = Helper::readCreatureData(name, problems, &pools) != nullptr;
  } else if (name == "game level.json") {
    loaded = Helper::readLevelData(name, problems) != nullptr;
  } else if (name == "building.json") {
    loaded = Helper::readBuildingData(name, problems) != nullptr;
  } else if (name == "minePercent.json") {
    loaded = Helper::readMinePercent(name, problems) != nullptr;
  } else {
    // Takes whatever name the branches above did not, so a new entry in contentcheck::dataFiles()
    // needs a branch of its own or it is read as nest data.
    loaded = Helper::readNestPercent(name, problems) != nullptr;
  }
  fuzz::check(loaded || !problems.empty(), "a file was refused without a problem named");
  for (const std::string& p : problems)
    fuzz::check(p.size() < 2000, "a problem text of " + std::to_string(p.size()) + " bytes");
  // Without this the changed file would stay in the folder for the inputs that follow.
  fuzz::restore(name);
  return 0;
}
