// The five data loaders: the first byte picks the file, the rest is its text, read by the
// loader's in-memory entry (the one the file readers use). Any text loads or is refused with
// its problems named, each short.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/data_files.h"
#include "fuzz/fuzz_support.h"
#include "game/services/helper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  fuzz::DataInput in;
  if (!fuzz::splitDataInput(data, size, in)) return 0;
  std::vector<std::string> problems;
  bool loaded = false;
  eng::JsonValue root;
  if (Helper::parseDataText(in.name, in.text, root, problems)) {
    switch (in.file) {
      case 0: {
        SpeciesPools pools;
        loaded = Helper::readCreatureDocument(in.name, root, problems, &pools) != nullptr;
        break;
      }
      case 1:
        loaded = Helper::readLevelDocument(in.name, root, problems) != nullptr;
        break;
      case 2:
        loaded = Helper::readBuildingDocument(in.name, root, problems) != nullptr;
        break;
      case 3:
        loaded = Helper::readMineDocument(in.name, root, problems) != nullptr;
        break;
      default:
        loaded = Helper::readNestDocument(in.name, root, problems) != nullptr;
        break;
    }
  }
  fuzz::check(loaded || !problems.empty(), "a file was refused without a problem named");
  for (const std::string& p : problems)
    fuzz::check(p.size() < 2000, "a problem text of " + std::to_string(p.size()) + " bytes");
  return 0;
}
