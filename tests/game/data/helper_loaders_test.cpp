// The five data-file loaders and the enemy text parser, on the fixtures in tests/data.
#include <filesystem>
#include <functional>
#include <type_traits>

#include "engine/services/file_utils.h"
#include "game/model/game_type.h"
#include "game_test_env.h"

namespace {

// Reals of the data files are 32-bit floats.
static_assert(std::is_same_v<decltype(CreatureBaseData::attackGrowth), float>);
// The type matters to the tests below: they compare exactly with literals such as 0.3f, and a
// double holding 0.3 is not equal to 0.3f.
static_assert(std::is_same_v<decltype(CreatureBaseData::skillChance), float>);
static_assert(std::is_same_v<decltype(LevelBaseData::dropPercent), float>);
static_assert(std::is_same_v<decltype(LevelCreature::dropChance), float>);
static_assert(std::is_same_v<decltype(BuildingBaseData::value), float>);
static_assert(std::is_same_v<decltype(MineData::percent), float>);
static_assert(std::is_same_v<decltype(NestData::percent), float>);

// The base fixture makes a new session for each test, so tables and pools start unset and no test
// depends on what another one loaded.
class LoaderTest : public gametest::GameTestEnv {};

TEST_F(LoaderTest, CreatureRowsSkipTheNullMarkerAndFillThePools) {
  ASSERT_TRUE(Helper::loadCreatureData("data_creatures.json"));
  ASSERT_EQ(Helper::allCreatureData()->size(), 5u);  // the "null" row is gone, a JSON null stays

  const CreatureBaseData* d = Helper::allCreatureData()->at(0);
  EXPECT_EQ(d->name, "小龙");
  EXPECT_EQ(d->nameEn, "Xiao+Long");
  EXPECT_EQ(d->id, 0);  // the file counts from 1
  EXPECT_EQ(d->level, 1);
  EXPECT_EQ(d->maxLevel, 5);
  EXPECT_EQ(d->star, 1);
  EXPECT_EQ(d->cost, 3);
  EXPECT_EQ(d->attack, 30);
  EXPECT_EQ(d->stamina, 12);
  EXPECT_EQ(d->speed, 100);
  EXPECT_EQ(d->attackGrowth, 1.5f);
  EXPECT_EQ(d->staminaGrowth, 2.25f);
  EXPECT_EQ(d->speedGrowth, 0.5f);
  EXPECT_EQ(d->skillChance, 0.3f);
  EXPECT_EQ(d->skillNameEn, "Bite");
  EXPECT_EQ(d->skillName, "撕咬");
  EXPECT_EQ(d->skillDescription, "咬一口");
  EXPECT_EQ(d->fuseBaseEx, 100);
  EXPECT_EQ(d->evolutionGold, 5000);
  EXPECT_EQ(d->buyGold, 800);
  // One text of the row, a name, "*" and a count, is split into these two fields.
  EXPECT_EQ(d->evolutionStuff, "二阶进化石");
  EXPECT_EQ(d->evolutionStuffCount, 3);

  const CreatureBaseData* plain = Helper::allCreatureData()->at(1);
  EXPECT_EQ(plain->skillNameEn, "");     // missing texts read as empty
  EXPECT_EQ(plain->evolutionStuff, "");  // "empty"
  EXPECT_EQ(plain->evolutionStuffCount, 0);

  const CreatureBaseData* boss = Helper::allCreatureData()->at(2);
  // The id comes from the row, not from its place in the table: this record sits at index 2 and is
  // species 48.
  EXPECT_EQ(boss->id, 48);
  EXPECT_EQ(boss->attackGrowth, 0.0f);  // missing reals read as 0

  const CreatureBaseData* spear = Helper::allCreatureData()->at(3);
  EXPECT_EQ(spear->id, 76);
  EXPECT_EQ(spear->cost, 0);  // a missing number is 0, even where the record starts at 3
  EXPECT_EQ(spear->evolutionStuff, "三阶进化石");
  EXPECT_EQ(spear->evolutionStuffCount, 2);  // "2.7" truncated

  EXPECT_EQ(Helper::allCreatureData()->at(4)->name, "");  // JSON null is no marker

  // Boss species go to starHero whatever their stars; 7 stars joins no pool.
  EXPECT_EQ(Helper::star1(), "0_");
  // Pool entries are species ids, each followed by "_". The spear is at index 3 of the table but
  // is listed as 76, so code that reads a pool must not take the numbers for table positions.
  EXPECT_EQ(Helper::star2(), "76_");
  EXPECT_EQ(Helper::star3(), "1_");
  EXPECT_EQ(Helper::star4(), "");
  EXPECT_EQ(Helper::star5(), "");
  EXPECT_EQ(Helper::starHero(), "48_");
}

// The pools are texts built up by appending, so a load that did not start them afresh would leave
// "0_0_" here and give the species double weight in a draw that picks among entries.
TEST_F(LoaderTest, ReloadingReplacesThePoolsInsteadOfListingSpeciesTwice) {
  ASSERT_TRUE(Helper::loadCreatureData("data_creatures.json"));
  ASSERT_TRUE(Helper::loadCreatureData("data_creatures.json"));
  EXPECT_EQ(Helper::star1(), "0_");
  EXPECT_EQ(Helper::starHero(), "48_");
}

TEST_F(LoaderTest, StageRows) {
  // No species table has been loaded in this session, yet the enemy names resolve to numbers.
  // Loading stages therefore does not depend on loading creatures first.
  ASSERT_TRUE(Helper::loadLevelData("data_levels.json"));
  ASSERT_EQ(Helper::allLevelData()->size(), 2u);

  const LevelBaseData* first = Helper::levelData(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->stage, 1);
  EXPECT_EQ(first->dropStuff, "一阶进化石");
  EXPECT_EQ(first->dropPercent, 0.25f);
  EXPECT_EQ(first->enemy1->category, 48);
  EXPECT_EQ(first->enemy2->addSpeed, 6);
  // An enemy slot marked "empty" still holds an object, so callers test isEmpty and need no null
  // check for slots 1 to 4. Its category is -1, which must not be used as an index.
  EXPECT_TRUE(first->enemy3->isEmpty);
  EXPECT_EQ(first->enemy3->category, -1);
  EXPECT_TRUE(first->enemy(4)->isEmpty);
  // Slots count from 1, as the stages do, and a number outside the range gives null.
  EXPECT_EQ(first->enemy(0), nullptr);
  EXPECT_EQ(first->times, -1);  // no daily limit
  EXPECT_EQ(first->energyCost, 6);
  EXPECT_EQ(first->item1, "一阶进化石");
  EXPECT_EQ(first->item2, "小龙+");
  EXPECT_EQ(first->item4, "empty");
  EXPECT_EQ(first->gold, 100);
  EXPECT_EQ(first->ex, 50);

  // The "null" row is not stored, so stage 2 is the file's third row.
  const LevelBaseData* second = Helper::levelData(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->stage, 2);
  EXPECT_EQ(second->enemy1->category, 91);
  EXPECT_EQ(second->enemy1->dropChance, 0.05f);
  EXPECT_EQ(second->times, 3);
  EXPECT_EQ(second->energyCost, 0);  // missing
  EXPECT_EQ(Helper::levelData(3), nullptr);
  EXPECT_EQ(Helper::levelData(0), nullptr);
}

TEST_F(LoaderTest, BuildingMineAndNestRows) {
  ASSERT_TRUE(Helper::loadBuildingData("data_buildings.json"));
  ASSERT_EQ(Helper::allBuildingData()->size(), 2u);
  // Buildings are looked up from 0, while levelData counts from 1. Past the last row the result is
  // null in both.
  const BuildingBaseData* castle = Helper::buildingData(0);
  EXPECT_EQ(castle->category, "城堡");
  EXPECT_EQ(castle->cost, 1200);  // the file's price minus 1
  EXPECT_EQ(castle->needLevel, 1);
  EXPECT_EQ(castle->effect, "经验加成");
  EXPECT_EQ(castle->value, 0.1f);
  EXPECT_EQ(castle->level, 0);
  EXPECT_EQ(Helper::buildingData(1)->cost, 0);
  EXPECT_EQ(Helper::buildingData(1)->value, 0.05f);
  EXPECT_EQ(Helper::buildingData(2), nullptr);

  ASSERT_TRUE(Helper::loadMinePercent("data_mine.json"));
  ASSERT_EQ(Helper::allMineData()->size(), 2u);
  EXPECT_EQ(Helper::allMineData()->at(0)->reward, "金币");
  EXPECT_EQ(Helper::allMineData()->at(1)->reward, "彩钻");
  EXPECT_EQ(Helper::allMineData()->at(1)->percent, 0.05f);

  ASSERT_TRUE(Helper::loadNestPercent("data_nest.json"));
  ASSERT_EQ(Helper::allNestData()->size(), 2u);
  EXPECT_EQ(Helper::allNestData()->at(0)->reward, "一星");
  EXPECT_EQ(Helper::allNestData()->at(0)->percent, 0.6f);
}

// Identity of every global table and the pools, to see that a failed load changed nothing.
struct Snapshot {
  // Tables are compared by address, so this sees a table being swapped or dropped, not a field
  // edited in place. The pools are plain texts and are compared by content.
  const void* tables[5];
  std::string pools;
  static Snapshot take() {
    return {{Helper::allCreatureData(), Helper::allLevelData(), Helper::allBuildingData(),
             Helper::allMineData(), Helper::allNestData()},
            Helper::star1() + "|" + Helper::star2() + "|" + Helper::star3() + "|" +
                Helper::star4() + "|" + Helper::star5() + "|" + Helper::starHero()};
  }
  bool operator==(const Snapshot& o) const {
    for (int i = 0; i < 5; ++i)
      if (tables[i] != o.tables[i]) return false;
    return pools == o.pools;
  }
};

TEST_F(LoaderTest, MalformedFileIsRejectedWholeWithFileAndRowNamed) {
  using Loader = std::function<bool(const std::string&)>;
  // Wrapping the five functions in one type lets a single case table drive them all.
  const Loader creatures = Helper::loadCreatureData;
  const Loader levels = Helper::loadLevelData;
  const Loader buildings = Helper::loadBuildingData;
  const Loader mine = Helper::loadMinePercent;
  const Loader nest = Helper::loadNestPercent;
  struct Case {
    Loader load;
    const char* file;
    // A substring is enough, so the wording after the named file, row and key can change. Rows
    // count from 0 in these messages.
    const char* problem;  // must appear in the first problem reported
  } cases[] = {
      {creatures, "data_invalid.json", "\"data_invalid.json\": invalid JSON"},
      {levels, "data_invalid.json", "\"data_invalid.json\": invalid JSON"},
      {buildings, "data_not_array.json", "\"data_not_array.json\": the top-level value is not"},
      {mine, "no_such_file.json", "\"no_such_file.json\": file not found"},
      {nest, "data_rows_not_objects.json", "\"data_rows_not_objects.json\" row 1: not an object"},
      {creatures, "data_creatures_missing_stuff.json",
       "\"data_creatures_missing_stuff.json\" row 0 key \"进化材料\""},
      {creatures, "data_creatures_no_star.json",
       "\"data_creatures_no_star.json\" row 1 key \"进化材料\""},
      {levels, "data_levels_missing_enemy.json",
       "\"data_levels_missing_enemy.json\" row 0 key \"怪4\""},
      {levels, "data_levels_short_enemy.json",
       "\"data_levels_short_enemy.json\" row 1 key \"怪1\": enemy text \"小龙_3_0\" has 3 pieces"},
      {levels, "data_levels_unknown_species.json",
       "\"data_levels_unknown_species.json\" row 0 key \"怪2\": enemy text \"无名怪_1_0_0.5\" "
       "names "
       "no known species"},
  };
  // All five tables are filled first, so a loader that cleared its table or the pools before it
  // had read the whole new file would differ from the snapshot.
  ASSERT_TRUE(Helper::loadCreatureData("data_creatures.json"));
  ASSERT_TRUE(Helper::loadLevelData("data_levels.json"));
  ASSERT_TRUE(Helper::loadBuildingData("data_buildings.json"));
  ASSERT_TRUE(Helper::loadMinePercent("data_mine.json"));
  ASSERT_TRUE(Helper::loadNestPercent("data_nest.json"));
  const Snapshot before = Snapshot::take();

  for (const auto& c : cases) {
    // A new collector per case: with one shared by the loop, the error line of an earlier case
    // would satisfy the check for a later one.
    gametest::LogLines log;
    EXPECT_FALSE(c.load(c.file)) << c.file;
    EXPECT_NE(Helper::lastLoadError().find(c.problem), std::string::npos)
        << c.file << ": " << Helper::lastLoadError();
    EXPECT_TRUE(log.contains("Error")) << c.file;
    EXPECT_TRUE(Snapshot::take() == before) << c.file << " left partial state";
  }
  // A good load afterwards clears the problem list.
  EXPECT_TRUE(Helper::loadMinePercent("data_mine.json"));
  // The list describes the latest load alone. Without this reset, the problems of the failing
  // cases above would still be reported after a good load.
  EXPECT_TRUE(Helper::lastLoadProblems().empty());
}

// The in-memory entry (text parsed, then the document read) reports what the file reader does.
TEST_F(LoaderTest, TextInMemoryReadsLikeTheFile) {
  // The four files stop at different points: text that is not JSON, a bad row, no fault at all,
  // and a top-level value of the wrong kind.
  for (const char* file : {"data_invalid.json", "data_levels_unknown_species.json",
                           "data_levels.json", "data_not_array.json"}) {
    std::vector<std::string> fromFile, fromText;
    const bool fileOk = Helper::readLevelData(file, fromFile) != nullptr;
    auto text = eng::FileUtils::shared().getStringFromFile(
        eng::FileUtils::shared().fullPathForFilename(file));
    ASSERT_TRUE(text) << file;
    eng::JsonValue root;
    // The && keeps the document step from running on a root that was not parsed. Both steps report
    // into the same list, so the comparison below covers whichever of them failed.
    const bool textOk = Helper::parseDataText(file, *text, root, fromText) &&
                        Helper::readLevelDocument(file, root, fromText) != nullptr;
    EXPECT_EQ(textOk, fileOk) << file;
    // The whole lists must match, including the file name inside the texts; that is why the name
    // is passed along although the text is already in memory.
    EXPECT_EQ(fromText, fromFile) << file;
  }
}

// A stage file of outside origin may hold an enemy text of any length: the problem quotes a
// short excerpt of it.
TEST(LevelCreatureFormatTest, LongTextIsQuotedShortly) {
  // Both texts fail on the number of pieces, from opposite sides. The first has no "_" and is a
  // single piece; the second has 4 + 1 + 3 = 8, one more than the format takes, with a known
  // species in front.
  for (const std::string& text :
       {std::string(14000, 'x'), "小龙_1_0_0.5_" + std::string(14000, '1') + "_1_1_1"}) {
    std::string error;
    Helper::levelCreatureFormat(text, &error);
    EXPECT_FALSE(error.empty());
    // The bound covers the whole message, so the fixed wording and the excerpt have to fit in it
    // together.
    EXPECT_LT(error.size(), 200u) << error.substr(0, 200);
  }
}

TEST_F(LoaderTest, FailedFirstLoadLeavesTheTableUnset) {
  ASSERT_EQ(Helper::allCreatureData(), nullptr);  // a fresh session has no tables
  EXPECT_FALSE(Helper::loadCreatureData("data_creatures_no_star.json"));
  EXPECT_EQ(Helper::allCreatureData(), nullptr);
  // Pools are published together with the table, after the last row has been accepted.
  EXPECT_EQ(Helper::star1(), "");  // the good first row did not reach the pool either
}

TEST_F(LoaderTest, EveryBadRowIsListed) {
  std::vector<std::string> problems;
  EXPECT_EQ(Helper::readLevelData("data_levels_unknown_species.json", problems), nullptr);
  ASSERT_EQ(problems.size(), 1u);
  // Emptied so that the second count stands for the second file alone.
  problems.clear();
  EXPECT_EQ(Helper::readCreatureData("data_creatures_no_star.json", problems), nullptr);
  EXPECT_EQ(problems.size(), 1u);
}

// The pieces are name, level, spare3 and drop chance, then up to three optional bonuses for
// damage, hp and speed, which default to 0. So 4 to 7 pieces are valid: "小龙_3_0_1_2" sets
// addDamage to 2 and leaves the other two at 0. A piece that is not a number reads as 0 without an
// error, while a wrong count or an unknown name is an error.
TEST(LevelCreatureFormatTest, EnemyTexts) {
  struct Case {
    const char* text;
    bool isEmpty;
    int category, level, spare3;
    float drop;
    int addDamage, addHp, addSpeed;
    bool error;
  } cases[] = {
      {"empty", true, -1, 0, 0, 0, 0, 0, 0, false},
      {"量子巨龙_12_0_0.5", false, 48, 12, 0, 0.5f, 0, 0, 0, false},
      {"小龙_3_0_1_2_4_6", false, 0, 3, 0, 1, 2, 4, 6, false},
      {"小龙_3_0_1_2", false, 0, 3, 0, 1, 2, 0, 0, false},
      {"小龙_3_0_1_2_4", false, 0, 3, 0, 1, 2, 4, 0, false},
      {"量子巨龙+3_40_7_0.05", false, 51, 40, 7, 0.05f, 0, 0, 0, false},
      {"SimonKing_9.9_-1.5_0.3", false, 91, 9, -1, 0.3f, 0, 0, 0, false},  // truncated
      {"小龙_x_0_y", false, 0, 0, 0, 0, 0, 0, 0, false},                   // no number: 0
      {"达摩克里斯_1_0_0", true, -1, 0, 0, 0, 0, 0, 0, true},  // not the species' spelling
      {"Empty", true, -1, 0, 0, 0, 0, 0, 0, true},
      {"", true, -1, 0, 0, 0, 0, 0, 0, true},
      {"小龙_3_0", true, -1, 0, 0, 0, 0, 0, 0, true},
      {"小龙_3_0_1_2_4_6_8", true, -1, 0, 0, 0, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    // Filled beforehand so that a good text has to clear it; an untouched string would fail the
    // check at the end of the loop.
    std::string error = "stale";
    eng::RefPtr<LevelCreature> e = Helper::levelCreatureFormat(c.text, &error);
    // The result is an object even when the text is refused. It then looks like an empty slot, so
    // the error text is what tells "empty" from a bad entry.
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(e->isEmpty, c.isEmpty) << c.text;
    EXPECT_EQ(e->category, c.category) << c.text;
    EXPECT_EQ(e->level, c.level) << c.text;
    EXPECT_EQ(e->spare3, c.spare3) << c.text;
    // Exact comparison works because both sides are the same decimal rounded to float.
    EXPECT_EQ(e->dropChance, c.drop) << c.text;
    EXPECT_EQ(e->addDamage, c.addDamage) << c.text;
    EXPECT_EQ(e->addHp, c.addHp) << c.text;
    EXPECT_EQ(e->addSpeed, c.addSpeed) << c.text;
    EXPECT_EQ(!error.empty(), c.error) << c.text << ": " << error;
  }
}

// The shipped data files, when the content is present: they load with these loaders.
TEST_F(LoaderTest, ShippedDataFilesLoad) {
  const std::string resources = LONGGU_RESOURCES;
  if (!std::filesystem::exists(resources + "/KVA Monster List.json")) {
    GTEST_SKIP() << "no shipped data files in " << resources;
  }
  // This replaces the fixture's path and must come before the first load, as the loaders find
  // files by bare name. The environment puts the old paths back at teardown.
  eng::FileUtils::shared().setSearchPaths({resources});
  ASSERT_TRUE(Helper::loadCreatureData("KVA Monster List.json")) << Helper::lastLoadError();
  ASSERT_TRUE(Helper::loadLevelData("game level.json")) << Helper::lastLoadError();
  ASSERT_TRUE(Helper::loadBuildingData("building.json")) << Helper::lastLoadError();
  ASSERT_TRUE(Helper::loadMinePercent("minePercent.json")) << Helper::lastLoadError();
  ASSERT_TRUE(Helper::loadNestPercent("nestPercent.json")) << Helper::lastLoadError();
  // The species table must have one row per name in GameType, since ids index both.
  EXPECT_EQ(Helper::allCreatureData()->size(), GameType::kCreatureCategoryCount);
  EXPECT_EQ(Helper::allLevelData()->size(), 132u);
  EXPECT_EQ(Helper::allBuildingData()->size(), static_cast<size_t>(buildingrow::kRowCount));
  // The draw tables are held to a minimum, so a longer one also passes here.
  EXPECT_GE(Helper::allMineData()->size(), 12u);
  EXPECT_GE(Helper::allNestData()->size(), 6u);
}

}  // namespace
