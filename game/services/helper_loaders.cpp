// The five data-file loaders and the enemy text parser. A file with a row the game cannot use
// (unknown enemy species, enemy text of the wrong length, evolution material without "*") is
// rejected as a whole, like a file that is not JSON: the tables never hold half-read data.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "engine/services/file_utils.h"
#include "engine/services/json.h"
#include "engine/services/log.h"
#include "game/model/decimal.h"
#include "game/model/game_type.h"
#include "game/rules/buildings.h"
#include "game/services/helper.h"

namespace {

// Each problem goes both to the log and to the caller's list. The log call comes first because the
// line is moved into the list right after it, which leaves the string unusable.
void report(std::vector<std::string>& problems, std::string line) {
  eng::logLine("Error: " + line);
  problems.push_back(std::move(line));
}

// The row number is the zero-based position in the JSON array with marker rows counted, so it can
// be looked up directly in the file: row 3 is the fourth element.
std::string where(const std::string& file, size_t row, const std::string& key) {
  return "\"" + file + "\" row " + std::to_string(row) + " key \"" + key + "\"";
}

// Reads and parses the file; the top level must be an array.
bool readDocument(const std::string& fileName, eng::JsonValue& root,
                  std::vector<std::string>& problems) {
  auto& files = eng::FileUtils::shared();
  // Only the lookup uses the converted name; the messages below keep the name as the caller gave
  // it.
  std::string fullPath = files.fullPathForFilename(Helper::u2a(fileName));
  std::optional<std::string> content;
  if (!fullPath.empty()) content = files.getStringFromFile(fullPath);
  std::string failure;
  // The missing path is tested first because the content is absent in that case too, and would
  // otherwise be reported as an unreadable file.
  if (fullPath.empty()) {
    failure = "\"" + fileName + "\": file not found";
  } else if (!content) {
    failure = "\"" + fileName + "\": file cannot be read";
  } else {
    std::string error;
    if (!eng::JsonValue::parse(*content, root, error)) {
      failure = "\"" + fileName + "\": invalid JSON: " + error;
    } else if (!root.isArray()) {
      failure = "\"" + fileName + "\": the top-level value is not an array";
    }
  }
  if (failure.empty()) return true;
  eng::log("Error");
  report(problems, failure);
  return false;
}

// A marker row holds the four-letter string "null" under the given key. A real JSON null is not a
// string, so it does not make a row a marker.
bool isNullMarker(const eng::JsonValue& row, const char* key) {
  eng::JsonValue v = row[Helper::a2u(key)];
  return v.isString() && v.asString() == "null";
}

// The three readers convert the key with a2u themselves, so callers pass the column name as it is
// written in the source.
int readInt(const eng::JsonValue& row, const char* key) { return row[Helper::a2u(key)].asInt(); }
float readReal(const eng::JsonValue& row, const char* key) {
  return static_cast<float>(row[Helper::a2u(key)].asDouble());
}
std::string readText(const eng::JsonValue& row, const char* key) {
  return row[Helper::a2u(key)].asString();
}

// Subtracting one from INT_MIN would be signed overflow, which is undefined, so that value stays.
// Otherwise 1 gives 0 and 0 gives -1.
int minusOne(int v) { return v == INT_MIN ? INT_MIN : v - 1; }

// Visits every row that is an object and not a "null" marker row; returns false when a row was
// not an object or `read` reported a problem.
template <class T>
eng::RefPtr<eng::RefArray<T>> readTable(
    const std::string& fileName, const char* markerKey, std::vector<std::string>& problems,
    const std::function<bool(T&, const eng::JsonValue&, size_t)>& read) {
  eng::JsonValue root;
  // Null is the failure result, both here and after a bad row. An array with no rows is not a
  // failure: it gives an empty table.
  if (!readDocument(fileName, root, problems)) return nullptr;
  auto table = eng::make<eng::RefArray<T>>();
  bool ok = true;
  for (size_t i = 0; i < root.size(); ++i) {
    eng::JsonValue row = root[i];
    if (!row.isObject()) {
      report(problems, "\"" + fileName + "\" row " + std::to_string(i) + ": not an object");
      // The loop goes on after a bad row so that one load lists the problems of the whole file;
      // the flag alone decides at the end that the table is thrown away.
      ok = false;
      continue;
    }
    auto record = eng::make<T>();
    // A marker row takes no slot, so the records after it move up. With a marker in row 0, file
    // row 1 lands at table index 0, while messages still call it row 1.
    if (isNullMarker(row, markerKey)) continue;
    if (!read(*record, row, i)) {
      ok = false;
      continue;
    }
    table->push_back(record);
  }
  // Good rows may already be in the table when another row failed, so the table is returned only
  // if none did.
  return ok ? table : nullptr;
}

}  // namespace

void Helper::addToPools(SpeciesPools& pools, const CreatureBaseData& data) {
  // A pool is one string of ids, each followed by an underscore: ids 3 and 7 give "3_7_".
  std::string token = Helper::intToString(data.id) + "_";
  // The id range is tested before the star count, so these species enter the hero pool alone. The
  // id is already one below the number in the file: file number 49 becomes 48, the first of the
  // range, and 76 becomes 75, the last.
  if (data.id >= 48 && data.id <= 75) {
    pools.starHero += token;
    return;
  }
  switch (data.star) {
    case 1:
      pools.star1 += token;
      break;
    case 2:
      pools.star2 += token;
      break;
    case 3:
      pools.star3 += token;
      break;
    case 4:
      pools.star4 += token;
      break;
    case 5:
      pools.star5 += token;
      break;
    // A star count outside 1 to 5 puts the species in no pool; it still stays in the table.
    default:
      break;
  }
}

namespace {

// The table becomes part of the session's data when the read succeeded; the previous data
// stays otherwise.
template <class T>
bool store(eng::RefPtr<eng::RefArray<T>> GameData::*member, eng::RefPtr<eng::RefArray<T>> table,
           std::vector<std::string>& problems) {
  Session& session = Helper::session();
  // The list is replaced before the table is tested, so a failed load leaves its reasons behind
  // and a good load clears those of the load before.
  session.lastLoadProblems = std::move(problems);
  if (!table) return false;
  // The table is swapped in whole through changeData, after reading has finished, so no reader
  // meets a half-filled one.
  session.changeData([&](GameData& data) { data.*member = std::move(table); });
  return true;
}

}  // namespace

// The reference is to the session's own list, whose contents the next load replaces; copy it to
// keep it longer.
const std::vector<std::string>& Helper::lastLoadProblems() { return session().lastLoadProblems; }

// Gives just the first problem, or an empty string when the last load had none.
std::string Helper::lastLoadError() {
  const auto& problems = session().lastLoadProblems;
  return problems.empty() ? std::string() : problems.front();
}

// Turns "species_level_spare3_dropChance", with up to three optional growth numbers after it, into
// a creature. The result is not null even for bad text: that gives an empty slot and a reason in
// `error`. For example, a known species followed by "_12_0_0.5_3" has five pieces and gives level
// 12, spare3 0, drop chance 0.5 and addDamage 3, while addHp and addSpeed keep their initial
// values.
eng::RefPtr<LevelCreature> Helper::levelCreatureFormat(const std::string& text,
                                                       std::string* error) {
  auto creature = eng::make<LevelCreature>();
  // Callers tell failure by a non-empty text, so a reason left from an earlier call must go first.
  if (error) error->clear();
  auto emptySlot = [&](std::string why) {
    creature->isEmpty = true;
    creature->category = -1;
    if (error) *error = std::move(why);
    return creature;
  };
  // The word "empty" is a valid slot without an enemy. It gives the same creature as bad text does
  // but leaves `error` empty, which is how readLevelData tells the two apart.
  if (text == "empty") {
    creature->isEmpty = true;
    creature->category = -1;
    return creature;
  }
  std::vector<std::string> pieces = splitString(text, "_");
  // Four pieces are required and three are optional; this test is what makes the indexes 0 to 3
  // below valid.
  if (pieces.size() < 4 || pieces.size() > 7) {
    return emptySlot("enemy text \"" + text + "\" has " + std::to_string(pieces.size()) +
                     " pieces (4 to 7 expected)");
  }
  int category = -1;
  for (size_t i = 0; i < GameType::kCreatureCategoryCount; ++i) {
    // The category is the index of the matching name, so the order of the name table fixes the
    // numbers. -1 after the loop means that no name matched.
    if (GameType::CreatureCategoryValue[i] == a2u(pieces[0])) {
      category = static_cast<int>(i);
      break;
    }
  }
  if (category < 0) {
    return emptySlot("enemy text \"" + text + "\" names no known species");
  }
  creature->category = category;
  creature->level = decimal::toInt(pieces[1]);
  creature->spare3 = decimal::toInt(pieces[2]);
  creature->dropChance = decimal::toFloat(pieces[3]);
  // The optional pieces are positional: a text that sets addSpeed must also carry addDamage and
  // addHp before it.
  if (pieces.size() >= 5) creature->addDamage = decimal::toInt(pieces[4]);
  if (pieces.size() >= 6) creature->addHp = decimal::toInt(pieces[5]);
  if (pieces.size() >= 7) creature->addSpeed = decimal::toInt(pieces[6]);
  // Records and other players' teams bring enemy texts too: the battle's stats stay in range
  // (the content check reports levels above a species' cap on its own).
  using L = CreatureLimits;
  // Out-of-range numbers are pulled to the nearest bound and not reported, so a level of -5
  // becomes 0 and does not make the row fail.
  creature->level = std::clamp(creature->level, 0, L::kMaxLevel);
  for (int* points : {&creature->addDamage, &creature->addHp, &creature->addSpeed})
    *points = std::clamp(*points, 0, L::kMaxGrowthPoints);
  return creature;
}

// Fills the record column by column. Evolution material is the one column that can make the row
// fail, and it is read last, so on false the other fields are already set and the caller has to
// drop the record.
bool Helper::readCreatureRow(const eng::JsonValue& row, CreatureBaseData& d, std::string* error) {
  d.name = readText(row, "名称");
  d.nameEn = readText(row, "英文名称");
  // The file's number is one higher than the id used in the game, so number 1 is stored as id 0.
  // addToPools relies on this shifted value.
  d.id = minusOne(readInt(row, "怪编号"));
  d.level = readInt(row, "当前等级");
  d.maxLevel = readInt(row, "最高等级");
  d.star = readInt(row, "星数");
  d.cost = readInt(row, "统御力");
  d.attack = readInt(row, "攻击力");
  d.stamina = readInt(row, "耐力");
  d.speed = readInt(row, "速度");
  d.attackGrowth = readReal(row, "攻击成长");
  d.staminaGrowth = readReal(row, "耐力成长");
  d.speedGrowth = readReal(row, "速度成长");
  d.skillNameEn = readText(row, "技能英文名");
  d.skillName = readText(row, "技能中文名");
  d.skillDescription = readText(row, "技能描述");
  d.skillChance = readReal(row, "技能触发概率");
  d.fuseBaseEx = readInt(row, "怪物融合基础经验");
  d.evolutionGold = readInt(row, "进化需要金钱");
  d.buyGold = readInt(row, "购买需要金钱");
  // Both fields are reset first, so a species with "empty" material ends with no stone name and a
  // count of zero whatever the record held before.
  d.evolutionStuff.clear();
  d.evolutionStuffCount = 0;
  std::string stuff = readText(row, "进化材料");
  if (stuff == "empty") return true;
  size_t star = stuff.find('*');
  if (star == std::string::npos) {
    if (error)
      *error = "\"" + stuff + "\" is neither \"empty\" nor a stone name, \"*\" and a count";
    return false;
  }
  d.evolutionStuff = stuff.substr(0, star);
  std::string rest = stuff.substr(star + 1);
  // The count ends at a second "*" if there is one: "stone*3*x" gives the name "stone" and the
  // count 3. Without a second one, find returns npos and the whole rest is taken.
  d.evolutionStuffCount = decimal::toInt(rest.substr(0, rest.find('*')));
  return true;
}

eng::RefPtr<eng::RefArray<CreatureBaseData>> Helper::readCreatureData(
    const std::string& fileName, std::vector<std::string>& problems, SpeciesPools* poolsOut) {
  // The pools are gathered in a local and handed over only with a complete table, so the caller's
  // pools stay untouched when the file is rejected.
  SpeciesPools pools;
  auto table = readTable<CreatureBaseData>(
      fileName, datakeys::kCreatureMarkerKey, problems,
      [&](CreatureBaseData& d, const eng::JsonValue& row, size_t index) {
        std::string error;
        if (!readCreatureRow(row, d, &error)) {
          // The material column can be named here without asking because it is the only one
          // readCreatureRow rejects.
          report(problems, where(fileName, index, "进化材料") + ": " + error);
          return false;
        }
        addToPools(pools, d);
        return true;
      });
  if (table && poolsOut) *poolsOut = pools;
  return table;
}

eng::RefPtr<eng::RefArray<LevelBaseData>> Helper::readLevelData(
    const std::string& fileName, std::vector<std::string>& problems) {
  return readTable<LevelBaseData>(
      fileName, datakeys::kLevelMarkerKey, problems,
      [&](LevelBaseData& d, const eng::JsonValue& row, size_t index) {
        d.stage = readInt(row, "LEVEL");
        d.dropPercent = readReal(row, "掉落宝物几率");
        d.dropStuff = readText(row, "掉落宝物");
        bool ok = true;
        // Slots and keys are paired by index, so the two arrays must keep the same order.
        eng::RefPtr<LevelCreature>* slots[4] = {&d.enemy1, &d.enemy2, &d.enemy3, &d.enemy4};
        const char* keys[4] = {"怪1", "怪2", "怪3", "怪4"};
        for (int s = 0; s < 4; ++s) {
          // A fresh text for each slot keeps one enemy's problem from being counted against the
          // next. The loop does not stop at a bad one, so a row with two bad enemies reports both.
          std::string error;
          *slots[s] = levelCreatureFormat(readText(row, keys[s]), &error);
          if (!error.empty()) {
            report(problems, where(fileName, index, keys[s]) + ": " + error);
            ok = false;
          }
        }
        d.times = readInt(row, "次数");
        d.energyCost = readInt(row, "消耗体力");
        d.item1 = readText(row, "物品1");
        d.item2 = readText(row, "物品2");
        d.item3 = readText(row, "物品3");
        d.item4 = readText(row, "物品4");
        d.gold = readInt(row, "关卡金钱");
        d.ex = readInt(row, "关卡经验");
        return ok;
      });
}

eng::RefPtr<eng::RefArray<BuildingBaseData>> Helper::readBuildingData(
    const std::string& fileName, std::vector<std::string>& problems) {
  return readTable<BuildingBaseData>(
      fileName, datakeys::kBuildingMarkerKey, problems,
      [](BuildingBaseData& d, const eng::JsonValue& row, size_t) {
        d.category = readText(row, "建筑类别");
        // The price goes through the building rules before it is stored, so the record may not
        // hold the number written in the file.
        d.cost = rules::buildingCostFromFile(readInt(row, "建造所需金钱"));
        d.needLevel = readInt(row, "玩家所需级别");
        d.effect = readText(row, "作用");
        d.value = readReal(row, "值");
        d.level = readInt(row, "等级");
        return true;
      });
}

namespace {
// Both percent tables have the same columns, so one reader serves any record type with `reward`
// and `percent`. No value in these columns makes a row fail.
template <class T>
eng::RefPtr<eng::RefArray<T>> readPercentTable(const std::string& fileName,
                                               std::vector<std::string>& problems) {
  return readTable<T>(fileName, datakeys::kPercentMarkerKey, problems,
                      [](T& d, const eng::JsonValue& row, size_t) {
                        d.reward = readText(row, "奖励");
                        d.percent = readReal(row, "概率");
                        return true;
                      });
}
}  // namespace

eng::RefPtr<eng::RefArray<MineData>> Helper::readMinePercent(const std::string& fileName,
                                                             std::vector<std::string>& problems) {
  return readPercentTable<MineData>(fileName, problems);
}

eng::RefPtr<eng::RefArray<NestData>> Helper::readNestPercent(const std::string& fileName,
                                                             std::vector<std::string>& problems) {
  return readPercentTable<NestData>(fileName, problems);
}

// Does not go through store() because two members change: the table and the pools built from it
// are set in a single changeData call, so one is not seen without the other.
bool Helper::loadCreatureData(const std::string& fileName) {
  std::vector<std::string> problems;
  SpeciesPools pools;
  auto table = readCreatureData(fileName, problems, &pools);
  // The problems are saved before the early return, so lastLoadError() can explain a false result.
  session().lastLoadProblems = std::move(problems);
  if (!table) return false;
  // The pools always describe the table in force, so a second load does not list species twice.
  session().changeData([&](GameData& data) {
    data.creatures = std::move(table);
    data.pools = std::move(pools);
  });
  return true;
}

bool Helper::loadLevelData(const std::string& fileName) {
  std::vector<std::string> problems;
  // The read is an argument of the call, so it has finished and filled `problems` before store()
  // moves that list into the session. The other single-table loaders below depend on the same
  // order.
  return store(&GameData::levels, readLevelData(fileName, problems), problems);
}

bool Helper::loadBuildingData(const std::string& fileName) {
  std::vector<std::string> problems;
  return store(&GameData::buildings, readBuildingData(fileName, problems), problems);
}

bool Helper::loadMinePercent(const std::string& fileName) {
  std::vector<std::string> problems;
  return store(&GameData::mine, readMinePercent(fileName, problems), problems);
}

bool Helper::loadNestPercent(const std::string& fileName) {
  std::vector<std::string> problems;
  return store(&GameData::nest, readNestPercent(fileName, problems), problems);
}
