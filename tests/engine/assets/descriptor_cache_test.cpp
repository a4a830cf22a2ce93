// Screens purge their armatures and sheets and register them again each time they open; the
// registrations after the first reuse what was parsed. They must still see a changed file,
// keep the caller's sheet picture and report what a first registration reports.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../services/support/log_capture.h"
#include "../services/support/search_path_scope.h"
#include "../services/support/temp_dir.h"
#include "engine/assets/armature.h"
#include "engine/assets/armature_data.h"
#include "engine/assets/sprite_frame_cache.h"

namespace {

using eng::ArmatureDataManager;
using eng::SpriteFrameCache;

std::string armatures(const std::string& name, int length) {
  return R"({"armatures": [{"name": ")" + name + R"(", "movements": [{"name": "go", "length": )" +
         std::to_string(length) + R"(, "events": [{"frame": 1, "name": "hit"}]}]}]})";
}

class DescriptorCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    ArmatureDataManager::shared().removeAll();
    SpriteFrameCache::shared().removeAll();
  }
  void TearDown() override { SetUp(); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_.file(name), std::ios::binary | std::ios::trunc) << text;
  }
  static int length(const std::string& armature) {
    auto data = ArmatureDataManager::shared().getArmatureData(armature);
    const eng::MovementData* m = data ? data->movement("go") : nullptr;
    return m ? m->length : -1;
  }

  testsupport::TempDir dir_;
  testsupport::SearchPathScope paths_{{dir_.path()}};
};

TEST_F(DescriptorCacheTest, ArmatureFilesRegisteredAgainFollowTheirText) {
  ArmatureDataManager& m = ArmatureDataManager::shared();
  write("fx.ExportJson", armatures("fx", 30));
  ASSERT_TRUE(m.addArmatureFileInfo("fx.ExportJson"));
  auto armature = eng::Armature::create("fx");

  m.removeAll();
  EXPECT_EQ(length("fx"), -1);
  ASSERT_TRUE(m.addArmatureFileInfo("fx.ExportJson"));
  EXPECT_EQ(length("fx"), 30);
  ASSERT_EQ(m.getArmatureData("fx")->movement("go")->events.size(), 1u);

  // Same size on disk, another length.
  write("fx.ExportJson", armatures("fx", 45));
  m.removeAll();
  ASSERT_TRUE(m.addArmatureFileInfo("fx.ExportJson"));
  EXPECT_EQ(length("fx"), 45);
  // An armature made before keeps the data it was made with.
  EXPECT_EQ(armature->getArmatureData()->movement("go")->length, 30);

  // A broken text under a name that parsed before is refused, not served from before.
  write("fx.ExportJson", armatures("fx", 0));
  m.removeAll();
  EXPECT_FALSE(m.addArmatureFileInfo("fx.ExportJson"));
  EXPECT_EQ(length("fx"), -1);
  EXPECT_NE(m.lastError().find("\"length\" must be at least 1 frame"), std::string::npos);
}

TEST_F(DescriptorCacheTest, ArmatureReplacedByAnotherFileIsReportedEachTime) {
  ArmatureDataManager& m = ArmatureDataManager::shared();
  for (int round = 0; round < 2; ++round) {
    testsupport::LogCapture log;
    m.removeAll();
    ASSERT_TRUE(m.addArmatureFileInfoFromText("a.ExportJson", armatures("fx", 10)));
    ASSERT_TRUE(m.addArmatureFileInfoFromText("b.ExportJson", armatures("fx", 20)));
    EXPECT_EQ(length("fx"), 20) << "round " << round;
    EXPECT_TRUE(
        log.contains({"armature \"fx\" of \"b.ExportJson\" replaces the one of "
                      "\"a.ExportJson\""}))
        << "round " << round;
    // The same text under another name is that file's own armature.
    m.removeArmatureFileInfo("b.ExportJson");
    ASSERT_TRUE(m.addArmatureFileInfoFromText("c.ExportJson", armatures("fx", 10)));
    EXPECT_EQ(m.getArmatureData("fx")->file, "c.ExportJson");
  }
}

TEST_F(DescriptorCacheTest, SheetsRegisteredAgainKeepTheirTextAndPicture) {
  SpriteFrameCache& c = SpriteFrameCache::shared();
  const std::string sheet = R"({"frames": [{"name": "hand.png", "rect": [0, 0, 5, 5]}]})";
  ASSERT_TRUE(c.addSpriteFramesFromText("teach.plist", sheet));
  EXPECT_EQ(c.getSpriteFrame("hand.png")->texture, "teach.png");

  c.removeAll();
  ASSERT_TRUE(c.addSpriteFramesFromText("teach.plist", sheet, "other.png"));
  EXPECT_EQ(c.getSpriteFrame("hand.png")->texture, "other.png");

  c.removeAll();
  ASSERT_TRUE(c.addSpriteFramesFromText("teach.plist", sheet));
  EXPECT_EQ(c.getSpriteFrame("hand.png")->texture, "teach.png");

  c.removeAll();
  ASSERT_TRUE(c.addSpriteFramesFromText(
      "teach.plist", R"({"frames": [{"name": "hand.png", "rect": [0, 0, 7, 5]}]})"));
  EXPECT_EQ(c.getSpriteFrame("hand.png")->rect, eng::Rect(0, 0, 7, 5));
}

}  // namespace
