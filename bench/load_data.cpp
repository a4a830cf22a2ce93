// Time to read the five shipped data files into the global tables, one by one and all together
// (what the login scene does once at start).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/services/file_utils.h"
#include "engine/services/log.h"
#include "game/services/helper.h"

namespace {

using Loader = bool (*)(const std::string&);

struct DataFile {
  const char* name;
  Loader load;
};

const DataFile kFiles[] = {
    {"KVA Monster List.json", &Helper::loadCreatureData},
    {"game level.json", &Helper::loadLevelData},
    {"building.json", &Helper::loadBuildingData},
    {"minePercent.json", &Helper::loadMinePercent},
    {"nestPercent.json", &Helper::loadNestPercent},
};

void useResources() {
  eng::setLogToStderr(false);
  eng::FileUtils::shared().setSearchPaths({LONGGU_RESOURCES});
}

void BM_LoadOne(benchmark::State& state) {
  useResources();
  const DataFile& file = kFiles[state.range(0)];
  state.SetLabel(file.name);
  for (auto _ : state) {
    if (!file.load(file.name)) {
      state.SkipWithError(("cannot load " + Helper::lastLoadError()).c_str());
      break;
    }
  }
}
BENCHMARK(BM_LoadOne)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_LoadAllFive(benchmark::State& state) {
  useResources();
  for (auto _ : state) {
    for (const DataFile& file : kFiles) {
      if (!file.load(file.name)) {
        state.SkipWithError(("cannot load " + Helper::lastLoadError()).c_str());
        return;
      }
    }
  }
  state.counters["creatures"] = static_cast<double>(Helper::allCreatureData()->size());
  state.counters["stages"] = static_cast<double>(Helper::allLevelData()->size());
}
BENCHMARK(BM_LoadAllFive)->Unit(benchmark::kMillisecond);

// The enemy text parser alone: every stage row parses four of these.
void BM_LevelCreatureFormat(benchmark::State& state) {
  const std::string texts[] = {"量子巨龙_12_0_0.5", "小龙_3_0_1_2_4_6", "empty",
                               "SimonKing_60_0_0"};
  for (auto _ : state) {
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(Helper::levelCreatureFormat(text));
  }
}
BENCHMARK(BM_LevelCreatureFormat);

}  // namespace

BENCHMARK_MAIN();
