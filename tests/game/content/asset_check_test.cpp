// The asset check on the shipped resources and on copies with names taken out of layouts,
// armatures, sprite sheets and particle files.
#include "game/checks/asset_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/log.h"
#include "game/services/helper.h"

namespace fs = std::filesystem;

namespace {

using contentcheck::Violation;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string listing(const std::vector<Violation>& vs) {
  std::string s;
  for (const auto& v : vs) s += contentcheck::format(v) + "\n";
  return s;
}

// The violations naming this file and key whose message holds `words`.
int count(const std::vector<Violation>& vs, const std::string& file, const std::string& key,
          const std::string& words) {
  int n = 0;
  for (const auto& v : vs) {
    if (v.file == file && v.key == key && v.message.find(words) != std::string::npos) ++n;
  }
  return n;
}

// Species 0's English name as the game forms the asset names from it.
std::string firstSpeciesName(const fs::path& dir) {
  std::vector<std::string> problems;
  auto table = Helper::readCreatureData((dir / "KVA Monster List.json").string(), problems);
  if (!table || table->size() == 0) return "";
  std::string name = table->at(0)->nameEn;
  Helper::string_replace(name, "+", "");
  return name;
}

// A copy of the shipped resources in a temporary folder, edited as text: each edit swaps one
// quoted name (or value) found after an anchor, so the rest of the file stays valid.
class AssetCopy : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/longgu_asset_test_XXXXXX";
    char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    fs::copy(LONGGU_RESOURCES, dir_, fs::copy_options::recursive);
    eng::setLogToStderr(false);
    baseline_ = assetcheck::check(dir_.string());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    eng::setLogToStderr(true);
  }

  // Replaces the first `from` after the first `anchor` (from the start when empty) by `to`.
  void edit(const std::string& file, const std::string& anchor, const std::string& from,
            const std::string& to) {
    std::string text = readFile(dir_ / file);
    size_t at = anchor.empty() ? 0 : text.find(anchor);
    ASSERT_NE(at, std::string::npos) << file << " has no " << anchor;
    size_t pos = text.find(from, at);
    ASSERT_NE(pos, std::string::npos) << file << " has no " << from << " after " << anchor;
    text.replace(pos, from.size(), to);
    writeFile(dir_ / file, text);
  }

  std::vector<Violation> run() { return assetcheck::check(dir_.string()); }

  fs::path dir_;
  std::vector<Violation> baseline_;
};

TEST(AssetCheck, ShippedResourcesPass) {
  eng::setLogToStderr(false);
  auto vs = assetcheck::check(LONGGU_RESOURCES);
  eng::setLogToStderr(true);
  EXPECT_TRUE(vs.empty()) << "content the game looks up by name is missing:\n" << listing(vs);
}

// Each edit takes out one name the game looks up; the check names each one, once, and
// nothing else changes.
TEST_F(AssetCopy, NamesEveryMissingWidgetMovementFrameAndFile) {
  const std::string species = firstSpeciesName(dir_);
  ASSERT_FALSE(species.empty());
  const std::string picture = Helper::conventCase(species);
  const std::string fight = "Export/UI/FightMenu.ExportJson";
  const std::string victory = "Export/UI/VictoryMenu.ExportJson";

  struct Case {
    std::string file, anchor, from, to;        // the edit
    std::string reportFile, reportKey, words;  // the violation it must bring
  };
  const std::vector<Case> cases = {
      // Layouts (the keys are the screens' widget-table paths): a widget inside a panel that
      // repeats its children's names, a top widget, a widget of the wrong kind, a direct child
      // of a head, a panel's button.
      {fight, "\"friend3_Panel\"", "\"speed_LoadingBar\"", "\"gone_LoadingBar\"", fight,
       "friend3_Panel/speed_LoadingBar", "missing widget in \"friend3_Panel\""},
      {fight, "", "\"x2_Button\"", "\"gone_Button\"", fight, "x2_Button", "missing widget"},
      {fight, "\"enemy2_Panel\"", "\"kind\": \"TextArea\"", "\"kind\": \"Label\"", fight,
       "enemy2_Panel/monsterName_TextArea", "is a Label; the battle needs a TextArea"},
      {victory, "\"head_Image2\"", "\"evolution_ImageView\"", "\"gone_ImageView\"", victory,
       "head_Image2/evolution_ImageView", "missing widget in \"head_Image2\""},
      {victory, "", "\"reward_ImageView\"", "\"gone_ImageView\"", victory, "reward_ImageView",
       "missing widget"},
      {"Export/UI/LostMenu.ExportJson", "", "\"reborn_Button\"", "\"gone_Button\"",
       "Export/UI/LostMenu.ExportJson", "reborn_Button", "missing widget"},
      {"Export/UI/ConfirmMenu.ExportJson", "", "{", "[", "Export/UI/ConfirmMenu.ExportJson", "",
       ""},
      // Armatures: a second movement, a species' attack, a start that would never end.
      {"animation/drop/drop.ExportJson", "", "\"drop_replay\"", "\"drop_again\"",
       "animation/drop/drop.ExportJson", "drop_replay", "armature \"drop\" has no movement"},
      {"creature_animation/" + species + ".ExportJson", "", "\"" + species + "_attack\"",
       "\"" + species + "_strike\"", "creature_animation/" + species + ".ExportJson",
       species + "_attack", "has no movement"},
      {"animation/fighting_start/fighting_start.ExportJson", "\"fighting_start\"",
       "\"loop\": false", "\"loop\": true", "animation/fighting_start/fighting_start.ExportJson",
       "fighting_start", "loops"},
      {"animation/hurt/hurt.ExportJson", "", "\"name\": \"hurt\"", "\"name\": \"hurt2\"",
       "animation/hurt/hurt.ExportJson", "hurt", "missing armature"},
      // Sprite frames: an opposing head, a stone picture.
      {"head.plist", "", "\"head_" + picture + "_L.png\"", "\"gone.png\"", "head.plist",
       "head_" + picture + "_L.png", "missing frame; the opposing head panel of species 0"},
      {"other.plist", "", "\"stuff_3.png\"", "\"gone.png\"", "other.plist", "stuff_3.png",
       "missing frame"},
      // Chapter decorations: a particle file the reader refuses, an armature without its movement.
      {"stage_animation/stage_8_11.plist", "", "\"life\"", "\"lifetime\"",
       "stage_animation/stage_8_11.plist", "", "\"life\""},
      {"stage_animation/stage_7.ExportJson", "\"movements\"", "\"stage_7\"", "\"stage_seven\"",
       "stage_animation/stage_7.ExportJson", "stage_7", "has no movement"},
      // The base and the campaign: a stage button of one chapter's view, a building's grade
      // picture, a badge label, the banner's energy button, the hammer's movement.
      {"Export/UI/Level2Menu.ExportJson", "\"levelStage_ImageView_7\"", "\"boss_Button\"",
       "\"gone_Button\"", "Export/UI/Level2Menu.ExportJson", "levelStage_ImageView_7/boss_Button",
       "missing widget in \"levelStage_ImageView_7\""},
      {"Export/UI/MainMenu.ExportJson", "\"mine_Button\"", "\"mine4_ImageView\"",
       "\"gone_ImageView\"", "Export/UI/MainMenu.ExportJson", "mine_Button/mine4_ImageView",
       "missing widget in \"mine_Button\""},
      {"Export/UI/FlagMonsterMenu.ExportJson", "", "\"afterSpd_Label\"", "\"gone_Label\"",
       "Export/UI/FlagMonsterMenu.ExportJson", "afterSpd_Label", "missing widget"},
      {"Export/UI/TopBannerMenu.ExportJson", "", "\"energy_Button\"", "\"gone_Button\"",
       "Export/UI/TopBannerMenu.ExportJson", "energy_Button", "missing widget"},
      {"animation/hammer_build/hammer_build.ExportJson", "\"movements\"", "\"hammer_build\"",
       "\"hammer\"", "animation/hammer_build/hammer_build.ExportJson", "hammer_build",
       "has no movement"},
  };
  for (const Case& c : cases) {
    edit(c.file, c.anchor, c.from, c.to);
    ASSERT_EQ(count(baseline_, c.reportFile, c.reportKey, c.words), 0)
        << "already reported before the edit: " << c.reportFile << " " << c.reportKey;
  }
  // A decoration file and a hub effect taken away altogether.
  fs::remove(dir_ / "stage_animation/stage_12.ExportJson");
  fs::remove(dir_ / "Particles/castle_effect.plist");

  auto vs = run();
  for (const Case& c : cases) {
    EXPECT_EQ(count(vs, c.reportFile, c.reportKey, c.words), 1)
        << c.reportFile << ":-:" << c.reportKey << " (" << c.words << ")\n"
        << listing(vs);
  }
  EXPECT_EQ(count(vs, "stage_animation/stage_12.ExportJson", "", "missing"), 1) << listing(vs);
  EXPECT_EQ(count(vs, "Particles/castle_effect.plist", "", "missing"), 1) << listing(vs);
  EXPECT_EQ(vs.size(), baseline_.size() + cases.size() + 2) << listing(vs);
}

// The victory menu takes the first widget of a name; a second one is a fault even when the
// first is the right kind. The heads' own level-up marks do not count against the player's.
TEST_F(AssetCopy, RepeatedNamesAreReported) {
  const std::string victory = "Export/UI/VictoryMenu.ExportJson";
  edit(victory, "", "\"monsterExp_Label3\"", "\"monsterExp_Label1\"");
  auto vs = run();
  EXPECT_EQ(count(vs, victory, "monsterExp_Label1", "used by 2 widgets"), 1) << listing(vs);
  EXPECT_EQ(count(vs, victory, "monsterExp_Label3", "missing widget"), 1) << listing(vs);
  EXPECT_EQ(count(vs, victory, "levelUp_ImageView", ""), 0) << listing(vs);
  EXPECT_EQ(vs.size(), baseline_.size() + 2) << listing(vs);
}

// A sheet or species file the game cannot read is one violation, not one per name in it.
TEST_F(AssetCopy, UnreadableFilesAreReportedOnce) {
  fs::remove(dir_ / "skill_name.plist");
  writeFile(dir_ / "KVA Monster List.json", "[{\"名称\": ");
  auto vs = run();
  EXPECT_EQ(count(vs, "skill_name.plist", "", "missing"), 1) << listing(vs);
  EXPECT_EQ(count(vs, "KVA Monster List.json", "", "not checked"), 1) << listing(vs);
  for (const auto& v : vs) {
    EXPECT_NE(v.file.rfind("creature_animation/", 0), 0u) << contentcheck::format(v);
    EXPECT_NE(v.key.rfind("skill_", 0), 0u) << contentcheck::format(v);
  }
}

// The command prints one line per violation in the usual format and fails.
TEST_F(AssetCopy, CommandPrintsViolationsAndFails) {
  fs::path tool = fs::path(LONGGU_BINARY_DIR) / "tools" / "longgu-content";
  if (!fs::exists(tool)) GTEST_SKIP() << "build the longgu-content target to run this test";
  edit("Export/UI/FightMenu.ExportJson", "", "\"time_LabelBMFont\"", "\"clock_LabelBMFont\"");
  fs::path outFile = dir_ / "out.txt";
  auto runTool = [&](const std::string& args) {
    std::string cmd = "'" + tool.string() + "' " + args + " > '" + outFile.string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(runTool("assets '" + dir_.string() + "'"), 1);
  std::string out = readFile(outFile);
  EXPECT_NE(out.find("Export/UI/FightMenu.ExportJson:-:time_LabelBMFont: missing widget"),
            std::string::npos)
      << out;
  EXPECT_EQ(runTool("assets '" + dir_.string() + "' extra"), 2);
}

}  // namespace
