/*
 * Checks how picture sizes are found: read from a PNG header where possible, otherwise taken from
 * a placeholder. The first test calls the header parser directly on handmade bytes, the second
 * goes through the shared cache with files in a temporary directory. That cache keeps entries
 * between lookups, so the second test empties it at both ends.
 */
#include "engine/assets/texture_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../services/support/log_capture.h"
#include "../services/support/search_path_scope.h"
#include "../services/support/temp_dir.h"

namespace {

using eng::TextureCache;

// The first 24 bytes of a PNG: signature, IHDR length and type, width and height.
std::string pngHead(uint32_t w, uint32_t h, const char* type = "IHDR") {
  // The length 12 is needed because the literal contains zero bytes; without it the string would
  // end after the 8 signature bytes.
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
  s += type;
  // Both numbers are written high byte first: 1024 becomes 00 00 04 00.
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  return s;
}

TEST(TextureCacheTest, ReadsPngSizesFromTheHeader) {
  struct Case {
    std::string head;
    bool ok;
    eng::Size size;
  };
  // 70000 needs more than 16 bits, and 0x80000000 is one past the largest accepted positive 31-bit
  // value. The GIF case is 6 + 18 = 24 bytes long, so it fails on content, not on length.
  const Case cases[] = {
      {pngHead(1024, 768), true, {1024, 768}},
      {pngHead(1, 70000), true, {1, 70000}},
      {pngHead(0, 10), false, {}},
      {pngHead(10, 0x80000000u), false, {}},
      {pngHead(10, 10, "IDAT"), false, {}},
      {pngHead(10, 10).substr(0, 23), false, {}},
      {"GIF89a" + std::string(18, '\0'), false, {}},
  };
  for (const auto& c : cases) {
    eng::Size out{-1, -1};
    EXPECT_EQ(TextureCache::readPngSize(c.head, out), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.size);
    }
  }
}

TEST(TextureCacheTest, MissingPicturesGetPlaceholderSizesAndRealFilesTheirOwn) {
  testsupport::TempDir dir;
  // The zeros after the header show that the size comes from the first 24 bytes alone.
  std::ofstream(dir.file("loading_bg.png"), std::ios::binary)
      << pngHead(1280, 800) << std::string(40, '\0');
  std::ofstream(dir.file("fake.png"), std::ios::binary) << "not a picture";
  testsupport::SearchPathScope paths({dir.path()});
  auto& cache = TextureCache::shared();
  cache.removeAll();
  testsupport::LogCapture logs;

  EXPECT_TRUE(cache.exists("loading_bg.png"));
  EXPECT_EQ(cache.sizeOf("loading_bg.png"), eng::Size(1280, 800));
  EXPECT_TRUE(cache.info("loading_bg.png").measured);

  EXPECT_FALSE(cache.exists("stage_bg/stage_1.png"));
  EXPECT_EQ(cache.sizeOf("stage_bg/stage_1.png"), TextureCache::kPlaceholderSize);
  EXPECT_TRUE(logs.lines().empty()) << "a missing picture is not an error";

  // A placeholder size set later applies to a missing picture, never to a measured one.
  cache.setPlaceholderSize("stage_bg/stage_1.png", {1024, 768});
  cache.setPlaceholderSize("loading_bg.png", {5, 5});
  EXPECT_EQ(cache.sizeOf("stage_bg/stage_1.png"), eng::Size(1024, 768));
  EXPECT_EQ(cache.sizeOf("loading_bg.png"), eng::Size(1280, 800));

  // Existing and being measured are separate: the file is found, but its content yields no size.
  EXPECT_TRUE(cache.exists("fake.png"));
  EXPECT_FALSE(cache.info("fake.png").measured);
  EXPECT_TRUE(logs.contains({"picture \"fake.png\": not a PNG file"}));

  cache.removeTextureForKey("loading_bg.png");
  // The two names left are the missing stage picture and fake.png, so unmeasured pictures have
  // entries too.
  EXPECT_EQ(cache.names().size(), 2u);
  cache.removeAll();
  EXPECT_TRUE(cache.names().empty());
}

}  // namespace
