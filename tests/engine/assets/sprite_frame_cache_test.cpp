/*
 * Feeds small JSON descriptors to the shared sprite frame cache and checks which frames, textures
 * and sizes come out. Descriptors arrive as files in a temporary directory, found through a search
 * path, or straight as text. Since the cache outlives a single test, the fixture empties it before
 * and after each one. The failure cases expect a rejected sheet to leave the cache empty and its
 * reason in both the last error and the log.
 */
#include "engine/assets/sprite_frame_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../services/support/log_capture.h"
#include "../services/support/search_path_scope.h"
#include "../services/support/temp_dir.h"
#include "engine/core/sprite.h"

namespace {

using eng::SpriteFrameCache;

class SpriteFrameCacheTest : public testing::Test {
 protected:
  void SetUp() override { cache().removeAll(); }
  void TearDown() override { cache().removeAll(); }
  static SpriteFrameCache& cache() { return SpriteFrameCache::shared(); }
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed before the cache reads it.
    std::ofstream(dir_.file(name)) << text;
  }

  testsupport::TempDir dir_;
  // Must stay declared after dir_: members are built in declaration order, and this one reads
  // dir_.path().
  testsupport::SearchPathScope paths_{{dir_.path()}};
};

TEST_F(SpriteFrameCacheTest, LoadsFramesWithTheirSheetAndSizes) {
  write("head.plist", R"({"frames": [
      {"name": "head_dragon.png", "rect": [0, 0, 96, 90]},
      {"name": "head_alien.png", "rect": [96, 0, 40, 90], "rotated": true},
      {"name": "head_giant.png", "rect": [136, 0, 80, 80], "sourceSize": [100, 100]}]})");
  ASSERT_TRUE(cache().addSpriteFramesWithFile("head.plist")) << cache().lastError();
  EXPECT_TRUE(cache().isLoaded("head.plist"));
  const eng::SpriteFrame* f = cache().getSpriteFrame("head_dragon.png");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->texture, "head.png");  // next to the descriptor by default
  EXPECT_EQ(f->rect, eng::Rect(0, 0, 96, 90));
  EXPECT_EQ(f->originalSize, eng::Size(96, 90));
  // Without a sourceSize, a rotated frame swaps its sides: the 40 by 90 rect gives an original
  // size of 90 by 40.
  EXPECT_EQ(cache().getSpriteFrame("head_alien.png")->originalSize, eng::Size(90, 40));
  // An explicit sourceSize wins over the 80 by 80 rect, and the sprite below takes the same size
  // as its content size.
  EXPECT_EQ(cache().getSpriteFrame("head_giant.png")->originalSize, eng::Size(100, 100));
  EXPECT_EQ(eng::Sprite::createWithSpriteFrameName("head_giant.png")->getContentSize(),
            eng::Size(100, 100));

  // The texture the caller names wins.
  std::filesystem::create_directories(dir_.file("animation/teach"));
  write("animation/teach/teach.plist",
        R"({"texture": "elsewhere.png", "frames": [{"name": "hand.png", "rect": [0, 0, 5, 5]}]})");
  ASSERT_TRUE(
      cache().addSpriteFramesWithFile("animation/teach/teach.plist", "animation/teach/teach.png"));
  EXPECT_EQ(cache().getSpriteFrame("hand.png")->texture, "animation/teach/teach.png");
}

TEST_F(SpriteFrameCacheTest, RemovingASheetDropsOnlyTheFramesItStillOwns) {
  ASSERT_TRUE(cache().addSpriteFramesFromText(
      "a.plist",
      R"({"frames": [{"name": "x.png", "rect": [0, 0, 1, 1]}, {"name": "y.png", "rect": [0, 0, 1, 1]}]})"));
  // y.png is now listed by both sheets; the later load takes it over, so its texture becomes
  // b.png.
  ASSERT_TRUE(cache().addSpriteFramesFromText(
      "b.plist", R"({"frames": [{"name": "y.png", "rect": [5, 5, 2, 2]}]})"));
  EXPECT_EQ(cache().getSpriteFrame("y.png")->texture, "b.png");
  cache().removeSpriteFramesFromFile("a.plist");
  EXPECT_EQ(cache().getSpriteFrame("x.png"), nullptr);
  // Unloading a.plist must not take y.png along, because b.plist owns it by then.
  ASSERT_NE(cache().getSpriteFrame("y.png"), nullptr);
  EXPECT_FALSE(cache().isLoaded("a.plist"));
  cache().removeSpriteFramesFromFile("b.plist");
  EXPECT_TRUE(cache().frameNames().empty());
}

TEST_F(SpriteFrameCacheTest, MissingAndMalformedSheetsAddNothing) {
  struct Case {
    const char* text;  // null: no such file
    const char* error;
  };
  // Frame numbers in the messages count from 1. Several cases put a valid ok.png before the faulty
  // entry, so a loader that stored frames while still parsing would fail the empty-cache check.
  const Case cases[] = {
      {nullptr, "file not found"},
      {"{\"frames\": [", "JSON parse error"},
      {R"({"texture": 5, "frames": []})", "\"texture\" must be a text"},
      {R"({"frames": {}})", "\"frames\" must be a list"},
      {R"({"frames": [{"name": "ok.png", "rect": [0, 0, 1, 1]}, {"rect": [0, 0, 1, 1]}]})",
       "frame 2: \"name\" is missing"},
      {R"({"frames": [{"name": "ok.png", "rect": [0, 0, 1]}]})",
       "frame 1 (\"ok.png\"): \"rect\" must be 4 numbers"},
      {R"({"frames": [{"name": "ok.png", "rect": [0, 0, 0, 1]}]})", "width, height > 0"},
      {R"({"frames": [{"name": "ok.png", "rect": [0, 0, 1, 1]}, {"name": "ok.png", "rect": [0, 0, 1, 1]}]})",
       "the name is listed twice"},
      {R"({"frames": [{"name": "ok.png", "rect": [0, 0, 1, 1], "rotated": "no"}]})",
       "\"rotated\" must be true or false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "missing");
    // Clears the previous case's file; removing a file that does not exist is no error here.
    std::filesystem::remove(dir_.file("bad.plist"));
    if (c.text) write("bad.plist", c.text);
    testsupport::LogCapture logs;
    EXPECT_FALSE(cache().addSpriteFramesWithFile("bad.plist"));
    // rfind with start position 0 matches only at the beginning, so this is a prefix check.
    EXPECT_EQ(cache().lastError().rfind("sprite sheet \"bad.plist\": ", 0), 0u)
        << cache().lastError();
    EXPECT_NE(cache().lastError().find(c.error), std::string::npos) << cache().lastError();
    EXPECT_TRUE(logs.contains({cache().lastError()}));
    EXPECT_FALSE(cache().isLoaded("bad.plist"));
    EXPECT_TRUE(cache().frameNames().empty());
  }
}

}  // namespace
