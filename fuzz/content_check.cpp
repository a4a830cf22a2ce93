// The content check (longgu-content): the first byte picks the data file, the rest is its
// text; the other four are the shipped ones. Any text is reported on, shortly, without a crash.
#include "game/checks/content_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/data_files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  const std::string name = fuzz::placeInput(data, size);
  if (name.empty()) return 0;
  for (const auto& v : contentcheck::check(fuzz::dataDir().string())) {
    fuzz::check(v.message.size() < 2000,
                "a violation message of " + std::to_string(v.message.size()) + " bytes");
    (void)contentcheck::format(v);
  }
  fuzz::restore(name);
  return 0;
}
