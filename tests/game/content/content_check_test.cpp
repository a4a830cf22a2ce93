// The content check on the shipped data files and on copies with one broken row each.
#include "game/checks/content_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/file_utils.h"
#include "engine/services/json.h"
#include "engine/services/log.h"
#include "game/services/helper.h"
#include "tests/support/param_name.h"

namespace fs = std::filesystem;

namespace {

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

std::string listing(const std::vector<contentcheck::Violation>& vs) {
  std::string s;
  for (const auto& v : vs) s += contentcheck::format(v) + "\n";
  return s;
}

// A copy of the shipped resources in a temporary folder. The data files hold one row per line
// (line 0 is "["), so a row is edited by rewriting the value of one key on its line.
class ContentCopy : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/longgu_content_test_XXXXXX";
    char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    for (const auto& f : contentcheck::dataFiles()) {
      fs::copy_file(fs::path(LONGGU_RESOURCES) / f, dir_ / f);
    }
    eng::setLogToStderr(false);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    eng::setLogToStderr(true);
  }

  std::vector<std::string> lines(const std::string& file) {
    std::vector<std::string> out;
    std::istringstream in(readFile(dir_ / file));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  void writeLines(const std::string& file, const std::vector<std::string>& ls) {
    std::string text;
    for (const auto& l : ls) text += l + "\n";
    writeFile(dir_ / file, text);
  }

  // Replaces the JSON value of `key` in row `row` by `json` (written as is), or removes the key
  // when `json` is empty.
  void setValue(const std::string& file, int row, const std::string& key, const std::string& json) {
    auto ls = lines(file);
    std::string& line = ls.at(row + 1);
    std::string head = "\"" + key + "\": ";
    size_t at = line.find(head);
    ASSERT_NE(at, std::string::npos) << file << " row " << row << " has no key " << key;
    size_t start = at + head.size();
    size_t end =
        line[start] == '"' ? line.find('"', start + 1) + 1 : line.find_first_of(",}", start);
    if (json.empty()) {
      size_t from = at;
      size_t to = end;
      if (line.compare(to, 2, ", ") == 0) {
        to += 2;
      } else if (from >= 2 && line.compare(from - 2, 2, ", ") == 0) {
        from -= 2;
      }
      line.erase(from, to - from);
    } else {
      line.replace(start, end - start, json);
    }
    writeLines(file, ls);
  }

  std::vector<contentcheck::Violation> run() { return contentcheck::check(dir_.string()); }

  fs::path dir_;
};

// True when some violation names this file, row and key and its message holds `words`.
bool has(const std::vector<contentcheck::Violation>& vs, const std::string& file, int row,
         const std::string& key, const std::string& words) {
  for (const auto& v : vs) {
    if (v.file == file && v.row == row && v.key == key &&
        v.message.find(words) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(ContentCheck, ShippedFilesPass) {
  eng::setLogToStderr(false);
  auto vs = contentcheck::check(LONGGU_RESOURCES);
  eng::setLogToStderr(true);
  EXPECT_TRUE(vs.empty()) << listing(vs);
}

// Loads through the game's loaders into a session of its own.
class ShippedTables : public testing::Test {
 protected:
  void SetUp() override {
    savedPaths_ = eng::FileUtils::shared().searchPaths();
    eng::FileUtils::shared().setSearchPaths({LONGGU_RESOURCES});
  }
  void TearDown() override { eng::FileUtils::shared().setSearchPaths(savedPaths_); }

 private:
  std::vector<std::string> savedPaths_;
  SessionScope session_;
};

TEST_F(ShippedTables, LoadWithTheGameLoaders) {
  EXPECT_TRUE(Helper::loadCreatureData("KVA Monster List.json"));
  EXPECT_TRUE(Helper::loadLevelData("game level.json"));
  EXPECT_TRUE(Helper::loadBuildingData("building.json"));
  EXPECT_TRUE(Helper::loadMinePercent("minePercent.json"));
  EXPECT_TRUE(Helper::loadNestPercent("nestPercent.json"));
  ASSERT_TRUE(Helper::allCreatureData() && Helper::allLevelData() && Helper::allBuildingData() &&
              Helper::allMineData() && Helper::allNestData());
  EXPECT_EQ(Helper::allCreatureData()->size(), 92u);
  EXPECT_EQ(Helper::allLevelData()->size(), 132u);
  EXPECT_EQ(Helper::allBuildingData()->size(), 55u);
  EXPECT_GE(Helper::allMineData()->size(), 12u);
  EXPECT_GE(Helper::allNestData()->size(), 6u);
  // The seven hero lines of four grades form the hero pool; no star pool is empty.
  EXPECT_EQ(Helper::splitString(Helper::starHero(), "_").size(), 28u);
  const std::string* pools[5] = {&Helper::star1(), &Helper::star2(), &Helper::star3(),
                                 &Helper::star4(), &Helper::star5()};
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(pools[i]->empty()) << "star" << i + 1;
}

TEST(ContentCheck, FormatNamesFileRowAndKey) {
  EXPECT_EQ(contentcheck::format({"game level.json", 9, "怪1", "boss missing"}),
            "game level.json:9:怪1: boss missing");
  EXPECT_EQ(contentcheck::format({"building.json", -1, "", "holds 54 rows"}),
            "building.json:-:-: holds 54 rows");
}

const char* const kCreatures = "KVA Monster List.json";
const char* const kLevels = "game level.json";
const char* const kBuildings = "building.json";
const char* const kMine = "minePercent.json";
const char* const kNest = "nestPercent.json";

struct BrokenRow {
  const char* file;
  int row;
  const char* key;
  const char* json;   // new value; empty removes the key
  const char* words;  // part of the expected message
};

class BrokenRowTest : public ContentCopy, public testing::WithParamInterface<BrokenRow> {};

TEST_P(BrokenRowTest, IsReportedAtItsRowAndKey) {
  const BrokenRow& c = GetParam();
  setValue(c.file, c.row, c.key, c.json);
  auto vs = run();
  EXPECT_TRUE(has(vs, c.file, c.row, c.key, c.words)) << listing(vs);
  // Nothing else is blamed on a file-wide reader failure when the row itself is named.
  for (const auto& v : vs)
    EXPECT_FALSE(v.file == c.file && v.row < 0 && v.key.empty()) << listing(vs);
}

const BrokenRow kBrokenRows[] = {
    // Species rows: order, names, assets, numbers, materials.
    {kCreatures, 5, "名称", "\"荒火龙\"", "species 5 is \"终极荒火龙\""},
    {kCreatures, 3, "怪编号", "5", "needs 4"},
    {kCreatures, 13, "英文名称", "\"Corpse\"", "of species 12 too"},
    {kCreatures, 13, "英文名称", "\"Walkr\"", "does not load"},
    {kCreatures, 40, "攻击力", "", "missing"},
    {kCreatures, 40, "攻击力", "\"120\"", "must be a whole number"},
    {kCreatures, 30, "技能触发概率", "1.5", "0..1"},
    {kCreatures, 77, "星数", "6", "1 to 5"},
    {kCreatures, 20, "最高等级", "0", "below the starting level"},
    {kCreatures, 7, "进化材料", "\"empty\"", "needs a stone"},
    {kCreatures, 4, "进化材料", "\"三阶进化石*2\"", "must be \"empty\""},
    {kCreatures, 1, "进化材料", "\"二阶进化石\"", "a stone name, \"*\" and a count"},
    {kCreatures, 1, "进化材料", "\"五阶进化石*2\"", "a stone name"},
    {kCreatures, 1, "进化材料", "\"二阶进化石*0\"", "a count of at least 1"},
    {kCreatures, 49, "最高等级", "20", "keeps its level"},
    {kCreatures, 56, "统御力", "30", "starter team"},
    {kCreatures, 64, "最高等级", "9", "level 10"},
    {kCreatures, 0, "购买需要金钱", "0", "nest sells"},
    // The battle's species rules were written for each species' skill.
    {kCreatures, 31, "技能英文名", "\"Splash\"", "written for \"EarthQuake\""},
    // Stage rows: enemy texts, caps, limits, items, bosses.
    {kLevels, 3, "怪2", "\"不存在_3_0_0.1\"", "names no known species"},
    {kLevels, 60, "怪3", "\"小龙_3\"", "pieces"},
    {kLevels, 0, "怪1", "\"幼尸_25_0_0.2\"", "above the cap 20"},
    {kLevels, 0, "怪1", "\"幼尸_1_0_1.5\"", "0..1"},
    {kLevels, 7, "LEVEL", "9", "row 7 is stage 8"},
    {kLevels, 50, "次数", "0", "never be fought"},
    {kLevels, 9, "次数", "-1", "daily limit"},
    {kLevels, 9, "怪1", "\"小龙_5_0_0.1\"", "boss \"量子巨龙\""},
    {kLevels, 0, "物品2", "\"幼尸+\"", "would show species 0"},
    {kLevels, 0, "物品2", "\"矛矛\"", "no enemy of the stage drops"},
    {kLevels, 0, "物品1", "\"四阶进化石\"", "does not drop"},
    {kLevels, 0, "物品3", "\"宝箱\"", "neither"},
    {kLevels, 0, "掉落宝物", "\"宝箱\"", "neither a stone"},
    {kLevels, 12, "消耗体力", "121", "energy runs from 0 to 120"},
    {kLevels, 12, "物品4", "3", "must be a text"},
    // Building rows: order, texts, values.
    {kBuildings, 11, "值", "0.05", "unbuilt flag"},
    {kBuildings, 25, "作用", "\"a_b\"", "must not contain"},
    {kBuildings, 30, "值", "2.5", "whole number of hours"},
    {kBuildings, 24, "值", "20", "must not grow"},
    {kBuildings, 36, "建筑类别", "\"nest\"", "fuse level 3"},
    {kBuildings, 40, "建造所需金钱", "2", "falls below"},
    {kBuildings, 45, "玩家所需级别", "3", "tutorial builds the nest"},
    // Draw tables: the game reads whole percents.
    {kMine, 3, "概率", "0.29", "reads as 28 percent"},
    {kMine, 4, "奖励", "\"gold_4000\"", "pays \"gold_3000\""},
    {kNest, 2, "概率", "-0.1", "0..1"},
};

INSTANTIATE_TEST_SUITE_P(ContentCheck, BrokenRowTest, testing::ValuesIn(kBrokenRows),
                         [](const testing::TestParamInfo<BrokenRow>& i) {
                           return testsupport::identifier(std::string(i.param.file).substr(0, 4) +
                                                          " row " + std::to_string(i.param.row) +
                                                          " " + i.param.words);
                         });

TEST_F(ContentCopy, ChancesAboveAHundredPercentAreReported) {
  setValue(kNest, 0, "概率", "0.9");
  auto vs = run();
  EXPECT_TRUE(has(vs, kNest, -1, "概率", "add up to 140 percent")) << listing(vs);
}

TEST_F(ContentCopy, MissingRowsAreCountedPerFile) {
  auto ls = lines(kLevels);
  ls.erase(ls.end() - 2);        // the last stage row
  ls[ls.size() - 2].pop_back();  // its predecessor's trailing comma
  writeLines(kLevels, ls);
  auto mine = lines(kMine);
  mine.erase(mine.end() - 2);
  mine[mine.size() - 2].pop_back();
  writeLines(kMine, mine);
  auto vs = run();
  EXPECT_TRUE(has(vs, kLevels, -1, "", "holds 131 stages")) << listing(vs);
  EXPECT_TRUE(has(vs, kMine, -1, "", "holds 11 rows")) << listing(vs);
}

TEST_F(ContentCopy, UnreadableFilesAreReportedAndTheOthersStillChecked) {
  writeFile(dir_ / kBuildings, "[{\"建筑类别\": ");
  fs::remove(dir_ / kNest);
  setValue(kMine, 3, "概率", "0.29");
  auto vs = run();
  EXPECT_TRUE(has(vs, kBuildings, -1, "", "JSON")) << listing(vs);
  EXPECT_TRUE(has(vs, kNest, -1, "", "cannot be read")) << listing(vs);
  EXPECT_TRUE(has(vs, kMine, 3, "概率", "28 percent")) << listing(vs);
}

TEST_F(ContentCopy, RowsThatAreNotObjectsAreNamed) {
  auto ls = lines(kBuildings);
  ls[3] = "\"castle\",";
  writeLines(kBuildings, ls);
  auto vs = run();
  EXPECT_TRUE(has(vs, kBuildings, 2, "", "must be an object")) << listing(vs);
}

// A bad row that makes the game's reader refuse the whole file does not hide the others.
TEST_F(ContentCopy, OneRefusedRowDoesNotHideTheRest) {
  setValue(kLevels, 3, "怪2", "\"不存在_3_0_0.1\"");
  setValue(kLevels, 50, "次数", "0");
  setValue(kCreatures, 1, "进化材料", "\"二阶进化石\"");
  setValue(kCreatures, 30, "技能触发概率", "2");
  auto vs = run();
  EXPECT_TRUE(has(vs, kLevels, 3, "怪2", "no known species")) << listing(vs);
  EXPECT_TRUE(has(vs, kLevels, 50, "次数", "never")) << listing(vs);
  EXPECT_TRUE(has(vs, kCreatures, 1, "进化材料", "count")) << listing(vs);
  EXPECT_TRUE(has(vs, kCreatures, 30, "技能触发概率", "0..1")) << listing(vs);
}

TEST_F(ContentCopy, HugeNumbersAreReportedNotFatal) {
  setValue(kCreatures, 1, "进化材料", "\"二阶进化石*99999999999999999999\"");
  setValue(kLevels, 0, "怪1", "\"幼尸_99999999999999999999_0_0.2\"");
  setValue(kLevels, 1, "关卡金钱", "1e300");
  auto vs = run();
  EXPECT_TRUE(has(vs, kLevels, 0, "怪1", "above the cap 20")) << listing(vs);
  EXPECT_TRUE(has(vs, kLevels, 1, "关卡金钱", "whole number")) << listing(vs);
}

// A deeply nested value overflowed the stack when its row was quoted; a huge one made a message
// as long as the value.
TEST_F(ContentCopy, DeepAndHugeValuesAreReportedShortly) {
  setValue(kCreatures, 2, "攻击力", std::string(200000, '[') + std::string(200000, ']'));
  setValue(kMine, 2, "概率", "\"" + std::string(1u << 20, '7') + "\"");
  setValue(kNest, 1, "概率", std::string(100, '[') + "1" + std::string(100, ']'));
  auto vs = run();
  EXPECT_TRUE(has(vs, kCreatures, -1, "", "nested deeper than")) << listing(vs);
  EXPECT_TRUE(has(vs, kMine, 2, "概率", "must be a number, found \"777")) << listing(vs);
  EXPECT_TRUE(has(vs, kNest, 1, "概率", "must be a number, found [[[")) << listing(vs);
  for (const auto& v : vs) EXPECT_LT(v.message.size(), 300u) << eng::textExcerpt(v.message, 300);
}

// The command prints one line per violation and fails; it passes on the shipped files.
TEST_F(ContentCopy, CommandPrintsViolationsAndFails) {
  fs::path tool = fs::path(LONGGU_BINARY_DIR) / "tools" / "longgu-content";
  if (!fs::exists(tool)) GTEST_SKIP() << "build the longgu-content target to run this test";
  setValue(kLevels, 50, "次数", "0");
  fs::path outFile = dir_ / "out.txt";
  auto runTool = [&](const std::string& args) {
    std::string cmd = "'" + tool.string() + "' " + args + " > '" + outFile.string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(runTool("check '" + dir_.string() + "'"), 1);
  std::string out = readFile(outFile);
  EXPECT_NE(out.find("game level.json:50:次数: "), std::string::npos) << out;
  EXPECT_EQ(runTool("check '" + std::string(LONGGU_RESOURCES) + "'"), 0) << readFile(outFile);
  EXPECT_EQ(runTool("verify"), 2);
}

// The shipped files are exactly what the generator writes: nobody edited them by hand and
// nobody changed the generator without regenerating.
TEST_F(ContentCopy, ShippedFilesAreTheGeneratorsOutput) {
  fs::path generator = fs::path(LONGGU_RESOURCES) / ".." / "tools" / "content_gen" / "generate.py";
  if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  fs::path out = dir_ / "generated";
  std::string cmd = "python3 '" + generator.string() + "' '" + out.string() + "' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const auto& f : contentcheck::dataFiles()) {
    EXPECT_TRUE(readFile(out / f) == readFile(fs::path(LONGGU_RESOURCES) / f))
        << f << " differs from the generator's output; run tools/content_gen/generate.py";
  }
}

}  // namespace
