// The sprite-sheet reader: any descriptor adds its frames or is refused whole with an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/sprite_frame_cache.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  eng::SpriteFrameCache& cache = eng::SpriteFrameCache::shared();
  // The cache is shared by all inputs in the process. Frames left from an earlier sheet would make
  // the check for a refused sheet fail on the wrong input.
  cache.removeAll();
  const bool ok = cache.addSpriteFramesFromText("fuzz.plist", text);
  if (!ok) {
    fuzz::check(!cache.lastError().empty(), "refused without an error");
    fuzz::check(cache.frameNames().empty(), "a refused sheet left frames");
  } else {
    // Looks up each listed name, so a frame that was accepted is also fetched once.
    for (const std::string& name : cache.frameNames()) (void)cache.getSpriteFrame(name);
    cache.removeSpriteFramesFromFile("fuzz.plist");
  }
  return 0;
}
