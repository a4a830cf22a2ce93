// Cost of a profile save: 40 keys written and flushed in one transaction.
#include "engine/services/settings_store.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// mkdtemp replaces the X's in the string's own buffer, so tmpl then holds the path of the folder
// it made; an empty result means failure.
std::string tempFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "longgu-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return {};
  return tmpl;
}

std::vector<std::string> keyNames() {
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("profileKey" + std::to_string(i));
  return keys;
}

void BM_WriteAndFlush40Keys(benchmark::State& state) {
  const std::string dir = tempFolder();
  if (dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const auto keys = keyNames();
  {
    // The inner scope closes the store before remove_all deletes the folder it writes in.
    eng::SettingsStore store(dir + "/settings.sqlite");
    int round = 0;
    for (auto _ : state) {
      ++round;
      for (size_t i = 0; i < keys.size(); ++i) {
        // A profile mixes numbers and texts (the roster is a long text).
        if (i % 4 == 0) {
          // Texts fall on keys 0, 4, ... 36, ten of the 40, and the letter moves on each round, so
          // a save never repeats the values of the one before.
          store.setString(keys[i], std::string(200, 'a' + static_cast<char>(round % 26)));
        } else {
          store.setInt(keys[i], round + static_cast<int>(i));
        }
      }
      if (!store.flush()) {
        state.SkipWithError("flush failed");
        break;
      }
    }
    // Counts keys, not saves: 100 iterations report 4000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_WriteAndFlush40Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
