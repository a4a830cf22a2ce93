// The content check. Each file is read twice: as raw JSON, to see keys and types the readers
// would silently turn into 0 or "", and through the game's reader, to check the records the
// game will actually hold. Rows are named by their index in the file's array.
#include "game/checks/content_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "engine/services/file_utils.h"
#include "engine/services/json.h"
#include "game/model/decimal.h"
#include "game/model/game_type.h"
#include "game/rules/battle/species_rules.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"

namespace contentcheck {
namespace {

const char* const kCreatureFile = "KVA Monster List.json";
const char* const kLevelFile = "game level.json";
const char* const kBuildingFile = "building.json";
const char* const kMineFile = "minePercent.json";
const char* const kNestFile = "nestPercent.json";

// The index is the stone's tier, 0 to 3. stoneTier() returns it and checkCreatures() compares
// tiers along an evolution line, so the order matters.
const char* const kStones[4] = {"一阶进化石", "二阶进化石", "三阶进化石", "四阶进化石"};

// Also the bound for indexing GameType::CreatureCategoryValue, so species numbers run from 0 to
// 91.
constexpr int kSpeciesCount = 92;
// Twelve chapters of 11 stages each.
constexpr int kStageCount = 132;
constexpr int kStagesPerChapter = 11;
constexpr int kMineRows = 12;
// The draw uses this many rows from the start of the table; checkPercents() reports a shorter
// table and ignores rows beyond.
constexpr int kNestRows = 6;
constexpr int kEnergyCap = 120;
constexpr int kNewProfileGold = 80000;
constexpr int kFirstTeamCapacity = 26;  // 25 + player level 1
constexpr int kStarterHeroLevel = 10;
// The species every new player owns. Their cost plus that of one starter hero must fit into
// kFirstTeamCapacity.
const int kStarterRoster[2] = {12, 24};
const int kStarterHeroes[3] = {52, 56, 64};

// The boss each chapter's description announces: any grade of these lines (heroes) or exactly
// these species; every entry must stand in the chapter's tenth stage.
struct ChapterBoss {
  std::vector<std::vector<int>> required;  // each inner list: acceptable species
};
// The four grades of one hero: heroLine(48) is 48, 49, 50 and 51. The first entry is the one a
// violation names.
std::vector<int> heroLine(int base) { return {base, base + 1, base + 2, base + 3}; }
// Indexed by chapter minus 1. Species in one inner list are alternatives, while separate inner
// lists must all be met: chapter 1 accepts any of 48 to 51, but chapter 11 needs both 89 and 90.
const std::vector<ChapterBoss>& chapterBosses() {
  static const std::vector<ChapterBoss> bosses = {
      {{heroLine(48)}}, {{heroLine(60)}}, {{heroLine(68)}}, {{heroLine(72)}},
      {{heroLine(52)}}, {{heroLine(56)}}, {{heroLine(60)}}, {{heroLine(48)}},
      {{{89}}},         {{{90}}},         {{{89}, {90}}},   {{{91}}},
  };
  return bosses;
}

// What each mine row pays is fixed by its position; its label must say the same.
const char* const kMineRewards[kMineRows] = {
    "1_一阶进化石", "2_二阶进化石", "3_三阶进化石", "4_四阶进化石", "gold_3000", "gold_5000",
    "gold_8000",    "gold_10000",   "exp_700",      "exp_1500",     "exp_2700",  "exp_5000"};

struct BuildingKind {
  const char* name;
  int base;
};
// The second number is the row of level 0. Each building takes 11 rows, levels 0 to 10, so the
// mine's level 3 is row 22 + 3 = 25.
const BuildingKind kBuildings[5] = {
    {"castle", 0}, {"flag", 11}, {"mine", 22}, {"fuse", 33}, {"nest", 44}};

// Int also takes a number written with a decimal point if it is whole, and Real takes any number.
enum class Kind { Text, Int, Real };
struct KeyRule {
  const char* key;
  Kind kind;
};

// Every row the game keeps must hold all of these keys with the given type. A key that is not
// listed is neither demanded nor checked for its type.
const std::vector<KeyRule> kCreatureKeys = {
    {"名称", Kind::Text},        {"英文名称", Kind::Text},     {"怪编号", Kind::Int},
    {"当前等级", Kind::Int},     {"最高等级", Kind::Int},      {"星数", Kind::Int},
    {"统御力", Kind::Int},       {"攻击力", Kind::Int},        {"耐力", Kind::Int},
    {"速度", Kind::Int},         {"攻击成长", Kind::Real},     {"耐力成长", Kind::Real},
    {"速度成长", Kind::Real},    {"技能英文名", Kind::Text},   {"技能中文名", Kind::Text},
    {"技能描述", Kind::Text},    {"技能触发概率", Kind::Real}, {"怪物融合基础经验", Kind::Int},
    {"进化需要金钱", Kind::Int}, {"购买需要金钱", Kind::Int},  {"进化材料", Kind::Text}};
const std::vector<KeyRule> kLevelKeys = {
    {"LEVEL", Kind::Int},  {"掉落宝物几率", Kind::Real}, {"掉落宝物", Kind::Text},
    {"怪1", Kind::Text},   {"怪2", Kind::Text},          {"怪3", Kind::Text},
    {"怪4", Kind::Text},   {"次数", Kind::Int},          {"消耗体力", Kind::Int},
    {"物品1", Kind::Text}, {"物品2", Kind::Text},        {"物品3", Kind::Text},
    {"物品4", Kind::Text}, {"关卡金钱", Kind::Int},      {"关卡经验", Kind::Int}};
const std::vector<KeyRule> kBuildingKeys = {
    {"建筑类别", Kind::Text}, {"建造所需金钱", Kind::Int}, {"玩家所需级别", Kind::Int},
    {"作用", Kind::Text},     {"值", Kind::Real},          {"等级", Kind::Int}};
// Shared by the mine and the nest, whose rows have the same two keys.
const std::vector<KeyRule> kPercentKeys = {{"奖励", Kind::Text}, {"概率", Kind::Real}};

// The key of enemy slot k is at index k - 1. The same strings name the slot in a violation.
const char* const kEnemyKeys[4] = {"怪1", "怪2", "怪3", "怪4"};
const char* const kItemKeys[4] = {"物品1", "物品2", "物品3", "物品4"};

// %g prints up to six significant digits and no trailing zeros, so a 32-bit 0.05 appears as "0.05"
// and not with the digits of its rounding error.
std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Bound to one data file, so count() tells how many violations that file has had so far.
// reportReader() uses this to stay quiet when the cause is already named, so every file needs a
// sink of its own.
class Sink {
 public:
  Sink(std::vector<Violation>& out, std::string file) : out_(out), file_(std::move(file)) {}
  void add(int row, std::string key, std::string message) {
    out_.push_back({file_, row, std::move(key), std::move(message)});
    ++count_;
  }
  int count() const { return count_; }

 private:
  std::vector<Violation>& out_;
  std::string file_;
  int count_ = 0;
};

// The file's rows as JSON, with the raw index of every row the reader keeps.
struct RawTable {
  // True once the text has proved to be a JSON array. While it is false, stored is empty and no
  // records can be rebuilt from the raw rows.
  bool parsed = false;
  eng::JsonValue root;
  // Position is the record's index, value is the row in the file. With rows 0, 1 and 2 where the
  // game skips row 1, it holds 0 and 2, so record 1 is reported as row 2.
  std::vector<int> stored;
  // A record without a raw row gives -1, which marks a violation of the whole file.
  int rawRow(size_t recordIndex) const {
    return recordIndex < stored.size() ? stored[recordIndex] : -1;
  }
  eng::JsonValue row(size_t recordIndex) const {
    return root[static_cast<size_t>(rawRow(recordIndex))];
  }
};

// Goes through all rules and does not stop at the first bad one, so a row may give several
// violations, but at most one per key.
void checkKeys(Sink& sink, const eng::JsonValue& row, int index, const std::vector<KeyRule>& keys) {
  for (const KeyRule& rule : keys) {
    if (!row.has(rule.key)) {
      sink.add(index, rule.key, "missing");
      continue;
    }
    eng::JsonValue v = row[rule.key];
    switch (rule.kind) {
      case Kind::Text:
        if (!v.isString())
          sink.add(index, rule.key, "must be a text, found " + eng::textExcerpt(v.dump()));
        break;
      case Kind::Int:
        // The tests go from type to whole value to range, so each message fits the first thing
        // wrong. 5.0 passes, 5.5 fails, and a number the parser did not store as a double skips
        // the test for a fraction.
        if (!v.isNumber()) {
          sink.add(index, rule.key, "must be a whole number, found " + eng::textExcerpt(v.dump()));
        } else if (v.type() == eng::JsonValue::Type::Double &&
                   std::floor(v.asDouble()) != v.asDouble()) {
          sink.add(index, rule.key, "must be a whole number, found " + eng::textExcerpt(v.dump()));
        } else if (v.asDouble() > 2147483647.0 || v.asDouble() < -2147483648.0) {
          // The limits are those of a signed 32-bit integer: 2147483647 is accepted, 2147483648 is
          // not.
          sink.add(index, rule.key,
                   "must be a whole number the game can hold, found " + eng::textExcerpt(v.dump()));
        }
        break;
      case Kind::Real:
        if (!v.isNumber())
          sink.add(index, rule.key, "must be a number, found " + eng::textExcerpt(v.dump()));
        break;
    }
  }
}

// Reports what is wrong with the file as a whole, then checks the keys of each row. marker is the
// key whose text "null" tells the game to skip a row; the same rows must be skipped here, or the
// record indexes would no longer match the raw rows.
RawTable readRaw(Sink& sink, const std::string& path, const char* marker,
                 const std::vector<KeyRule>& keys) {
  RawTable raw;
  std::optional<std::string> text = eng::FileUtils::shared().getStringFromFile(path);
  if (!text) {
    sink.add(-1, "", "cannot be read");
    return raw;
  }
  std::string error;
  if (!eng::JsonValue::parse(*text, raw.root, error)) {
    sink.add(-1, "", error);
    return raw;
  }
  if (!raw.root.isArray()) {
    sink.add(-1, "", "the top-level value must be an array of rows");
    return raw;
  }
  raw.parsed = true;
  for (size_t i = 0; i < raw.root.size(); ++i) {
    int index = static_cast<int>(i);
    eng::JsonValue row = raw.root[i];
    // Such a row has no keys to check and is not added to stored. Later rows keep their numbers,
    // because stored holds raw indexes.
    if (!row.isObject()) {
      sink.add(index, "", "a row must be an object, found " + eng::textExcerpt(row.dump()));
      continue;
    }
    eng::JsonValue m = row[marker];
    // Only the text "null" marks a row to skip. A missing marker or one of another type leaves the
    // row in, and checkKeys() then reports it.
    if (m.isString() && m.asString() == "null") continue;  // skipped by the game
    // The row is recorded before its keys are checked, because a row with faulty keys still counts
    // as a record.
    raw.stored.push_back(index);
    checkKeys(sink, row, index, keys);
  }
  return raw;
}

// When the reader refused the file although the raw rows looked fine, say why.
void reportReader(Sink& sink, bool haveTable, const std::vector<std::string>& problems) {
  // Quiet when the reader succeeded or when this file already has a violation, since that most
  // likely explains the refusal. For this reason callers run it after the checks that could name
  // the cause.
  if (haveTable || sink.count() > 0) return;
  if (problems.empty()) {
    sink.add(-1, "", "the game's reader refuses the file");
    return;
  }
  for (const auto& p : problems) sink.add(-1, "", "the game's reader refuses the file: " + p);
}

// Returns 0 to 3, or -1 for any other text, "empty" included. Callers use a negative result as
// "not a stone".
int stoneTier(const std::string& name) {
  for (int i = 0; i < 4; ++i)
    if (name == kStones[i]) return i;
  return -1;
}

// An exact comparison, so a name with an added "+" is not found unless the table holds it in that
// form. Returns -1 when there is no match.
int speciesByName(const std::string& name) {
  for (int i = 0; i < kSpeciesCount; ++i)
    if (GameType::CreatureCategoryValue[i] == name) return i;
  return -1;
}

// 28 species: seven lines of four grades.
bool isHero(int s) { return s >= 48 && s <= 75; }

// The fixed evolution tree of the game.
std::vector<int> successors(int s) {
  // Species 0 to 47 come in families of six, and b is the first of the family. Position 0 leads to
  // 1, which branches into 2 and 3; 2 leads to 4 and 3 to 5, where the lines end. For species 13,
  // b is 12 and the successors are 14 and 15.
  if (s >= 0 && s < 48) {
    int b = s - s % 6;
    switch (s % 6) {
      case 0:
        return {b + 1};
      case 1:
        return {b + 2, b + 3};
      case 2:
        return {b + 4};
      case 3:
        return {b + 5};
      default:
        return {};
    }
  }
  // Within a line of four, the first three grades lead to the next and the fourth ends it: 48 to
  // 49 to 50 to 51. Species from 76 on do not evolve.
  if (isHero(s) && (s - 48) % 4 < 3) return {s + 1};
  return {};
}

std::string withoutPlus(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '+') out += c;
  return out;
}

// What the battle plays: the English name in lower case without "+", "1", "2", "3" and "ex".
std::string soundStem(const std::string& nameEn) {
  // Lower case has to come first, because "ex" is searched for in lower case. "Abc3+" gives "abc",
  // the form that preloadedStems() is compared in.
  std::string s = Helper::conventCase(nameEn);
  for (const char* piece : {"+", "1", "2", "3", "ex"}) Helper::string_replace(s, piece, "");
  return s;
}

// The stems of the creature sounds the battle preloads, in lower case.
std::set<std::string> preloadedStems() {
  std::set<std::string> stems;
  const std::string prefix = "music/creature/";
  for (std::string f : ViewPopupHelper::fightSoundFiles()) {
    // The preload list also holds sounds that do not belong to creatures; those are passed over.
    if (f.rfind(prefix, 0) != 0) continue;
    f = f.substr(prefix.size());
    // The longer suffix has to be tried first. With ".mp3" first, "AbcAttack.mp3" would give
    // "abcattack" instead of "abc", and the species would seem to have no sound.
    for (const char* suffix : {"Attack.mp3", ".mp3"}) {
      std::string sfx = suffix;
      if (f.size() > sfx.size() && f.compare(f.size() - sfx.size(), sfx.size(), sfx) == 0) {
        f = f.substr(0, f.size() - sfx.size());
        break;
      }
    }
    stems.insert(Helper::conventCase(f));
  }
  return stems;
}

bool allDigits(const std::string& s) {
  // An empty text is not a number, so "stone*" with nothing after the star is turned down before
  // any conversion.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// When the game's reader refuses a file for one bad row, the other rows are still worth
// checking: these build the records from the raw rows with the reader's conversions (missing
// numbers read as 0, texts as ""), keeping a bad enemy text as an empty slot and a bad
// evolution material as none.
int intOf(const eng::JsonValue& row, const char* key) { return row[key].asInt(); }
float realOf(const eng::JsonValue& row, const char* key) {
  return static_cast<float>(row[key].asDouble());
}

// The fallback for a species file the reader refuses: it uses the game's row reader one row at a
// time, so one bad row does not hide the state of the others. The pools are rebuilt along with the
// table.
eng::RefPtr<eng::RefArray<CreatureBaseData>> creaturesFromRaw(const RawTable& raw,
                                                              SpeciesPools& pools) {
  auto table = eng::make<eng::RefArray<CreatureBaseData>>();
  // Cleared first, so that species a failed read may have put into the pools are not counted
  // twice.
  pools = SpeciesPools();
  for (size_t i = 0; i < raw.stored.size(); ++i) {
    eng::JsonValue row = raw.row(i);
    if (!row.isObject()) continue;
    auto d = eng::make<CreatureBaseData>();
    Helper::readCreatureRow(row, *d);  // a bad material reads as none here; it is reported
    Helper::addToPools(pools, *d);
    table->push_back(d);
  }
  return table;
}

eng::RefPtr<eng::RefArray<LevelBaseData>> levelsFromRaw(const RawTable& raw) {
  auto table = eng::make<eng::RefArray<LevelBaseData>>();
  for (size_t i = 0; i < raw.stored.size(); ++i) {
    eng::JsonValue row = raw.row(i);
    if (!row.isObject()) continue;
    auto d = eng::make<LevelBaseData>();
    d->stage = intOf(row, "LEVEL");
    d->dropPercent = realOf(row, "掉落宝物几率");
    d->dropStuff = row["掉落宝物"].asString();
    // Pointers to the record's four slots, so that one loop can fill them; slot k takes the text
    // under kEnemyKeys[k]. Errors in the text are ignored here, since checkLevels() has reported
    // them from the raw rows.
    eng::RefPtr<LevelCreature>* slots[4] = {&d->enemy1, &d->enemy2, &d->enemy3, &d->enemy4};
    for (int k = 0; k < 4; ++k)
      *slots[k] = Helper::levelCreatureFormat(row[kEnemyKeys[k]].asString());
    d->times = intOf(row, "次数");
    d->energyCost = intOf(row, "消耗体力");
    d->item1 = row["物品1"].asString();
    d->item2 = row["物品2"].asString();
    d->item3 = row["物品3"].asString();
    d->item4 = row["物品4"].asString();
    d->gold = intOf(row, "关卡金钱");
    d->ex = intOf(row, "关卡经验");
    table->push_back(d);
  }
  return table;
}

// --- KVA Monster List.json -------------------------------------------------------------------

struct Creatures {
  // Null when the species file could not be turned into records at all.
  eng::RefPtr<eng::RefArray<CreatureBaseData>> table;
  // Gives null for a number out of range and for a missing table. The level and building checks
  // can therefore run without species data; they just leave out the comparisons that need it.
  const CreatureBaseData* at(int s) const {
    return table && s >= 0 && static_cast<size_t>(s) < table->size() ? table->at(s) : nullptr;
  }
};

// Holds a rule in both directions: a species with a successor needs a stone and a count, and one
// without must say "empty". The form of the text is judged before the second half, so a malformed
// text gives one violation.
void checkMaterial(Sink& sink, int row, int s, const std::string& text) {
  bool hasSuccessor = !successors(s).empty();
  if (text == "empty") {
    if (hasSuccessor)
      sink.add(row, "进化材料",
               "species " + std::to_string(s) + " evolves, so it needs a stone and a count");
    return;
  }
  // "一阶进化石*5" splits into the stone and "5". A second star would end up in the count and fail the
  // digit test there.
  size_t star = text.find('*');
  std::string stone = star == std::string::npos ? text : text.substr(0, star);
  std::string count = star == std::string::npos ? "" : text.substr(star + 1);
  // The order matters: decimal::toInt() is reached only with a known stone and a count made of
  // digits. A count of "0" passes the digit test and fails the last one.
  if (star == std::string::npos || stoneTier(stone) < 0 || !allDigits(count) ||
      decimal::toInt(count) < 1) {
    sink.add(
        row, "进化材料",
        inQuotes(text) + " must be \"empty\" or a stone name, \"*\" and a count of at least 1");
    return;
  }
  if (!hasSuccessor) {
    sink.add(
        row, "进化材料",
        "species " + std::to_string(s) + " has no successor, so its material must be \"empty\"");
  }
}

// Checks the species file and returns its records, which checkLevels() and checkBuildings() need
// for level caps and prices. The records come from the game's reader or, if it refuses the file,
// from the raw rows.
Creatures checkCreatures(std::vector<Violation>& out, const std::string& dir) {
  Sink sink(out, kCreatureFile);
  std::string path = dir + kCreatureFile;
  RawTable raw = readRaw(sink, path, "名称", kCreatureKeys);
  std::vector<std::string> problems;
  SpeciesPools pools;
  Creatures c;
  c.table = Helper::readCreatureData(path, problems, &pools);
  // Remembered before the fallback may fill the table, because reportReader() has to know what the
  // game's own reader did.
  bool readerOk = c.table != nullptr;
  if (!c.table && raw.parsed) c.table = creaturesFromRaw(raw, pools);
  if (!c.table) {
    reportReader(sink, readerOk, problems);
    return c;
  }

  int n = static_cast<int>(c.table->size());
  if (n != kSpeciesCount) {
    sink.add(-1, "",
             "holds " + std::to_string(n) + " species rows; the game has " +
                 std::to_string(kSpeciesCount));
  }
  const std::set<std::string> stems = preloadedStems();
  std::map<std::string, int> assetNames;
  // Limited by both counts: a short file has no more records, and a long one would read past the
  // table of expected names.
  for (int s = 0; s < std::min(n, kSpeciesCount); ++s) {
    const CreatureBaseData& d = *c.table->at(s);
    int row = raw.rawRow(s);
    const std::string& expected = GameType::CreatureCategoryValue[s];
    // The file numbers species from 1 and the record from 0, so the messages add 1 to show the
    // value as it stands in the file: species 5 needs "6".
    if (d.id != s) {
      sink.add(row, "怪编号",
               "is " + std::to_string(d.id + 1) + "; the row of species " + std::to_string(s) +
                   " needs " + std::to_string(s + 1));
    }
    if (d.name != expected) {
      sink.add(row, "名称",
               "is " + inQuotes(d.name) + "; species " + std::to_string(s) + " is " +
                   inQuotes(expected));
    }
    bool asciiName = !d.nameEn.empty();
    for (char ch : d.nameEn) {
      bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                ch == '+';
      asciiName = asciiName && ok;
    }
    if (!asciiName) {
      sink.add(row, "英文名称",
               inQuotes(d.nameEn) +
                   " must be ASCII letters, digits and \"+\": asset names come from it");
    } else {
      // Compared in lower case and without "+", so names that differ only in these would share
      // their pictures and are reported.
      std::string asset = Helper::conventCase(withoutPlus(d.nameEn));
      // emplace keeps the species that used the name first, and the message points to it.
      auto [it, fresh] = assetNames.emplace(asset, s);
      if (!fresh) {
        sink.add(row, "英文名称",
                 "gives the asset name " + inQuotes(asset) + " of species " +
                     std::to_string(it->second) + " too");
      }
      std::string stem = soundStem(d.nameEn);
      if (!stems.count(stem)) {
        sink.add(row, "英文名称",
                 "gives the attack sound " + inQuotes(stem) + ", which the battle does not load");
      }
    }
    if (d.star < 1 || d.star > 5) {
      sink.add(row, "星数", "is " + std::to_string(d.star) + "; stars run from 1 to 5");
    }
    if (d.level < 1) sink.add(row, "当前等级", "must be at least 1");
    if (d.maxLevel < d.level) {
      sink.add(row, "最高等级",
               "is " + std::to_string(d.maxLevel) + ", below the starting level " +
                   std::to_string(d.level));
    }
    if (d.cost < 1) sink.add(row, "统御力", "must be at least 1");
    if (d.attack < 1) sink.add(row, "攻击力", "must be at least 1");
    if (d.stamina < 1) sink.add(row, "耐力", "must be at least 1");
    if (d.speed < 0) sink.add(row, "速度", "must not be negative");
    if (d.attackGrowth < 0) sink.add(row, "攻击成长", "must not be negative");
    if (d.staminaGrowth < 0) sink.add(row, "耐力成长", "must not be negative");
    if (d.speedGrowth < 0) sink.add(row, "速度成长", "must not be negative");
    // Written as a negated range test so that a value that is not a number is reported too;
    // testing for below 0 or above 1 would let it through. The same form is used for the other
    // chances.
    if (!(d.skillChance >= 0 && d.skillChance <= 1)) {
      sink.add(row, "技能触发概率", "is " + num(d.skillChance) + "; a chance lies in 0..1");
    }
    if (d.skillName.empty()) sink.add(row, "技能中文名", "must not be empty");
    if (d.skillDescription.empty()) sink.add(row, "技能描述", "must not be empty");
    if (d.fuseBaseEx < 0) sink.add(row, "怪物融合基础经验", "must not be negative");
    if (d.evolutionGold < 0) sink.add(row, "进化需要金钱", "must not be negative");
    if (d.buyGold < 1) sink.add(row, "购买需要金钱", "must be at least 1: the nest sells it");
    // The raw text is passed, because the record keeps a bad material as none and could not show
    // what was written.
    checkMaterial(sink, row, s, raw.row(s)["进化材料"].asString());
  }
  // Along each line the price of evolving does not fall, and a hero, which keeps its level,
  // never evolves into a lower cap.
  for (int s = 0; s < std::min(n, kSpeciesCount); ++s) {
    const CreatureBaseData& d = *c.table->at(s);
    // Compares each species with the ones it evolves into and reports on the successor's row. For
    // species 1 that means both branches, 2 and 3.
    for (int t : successors(s)) {
      const CreatureBaseData* next = c.at(t);
      if (!next) continue;
      int row = raw.rawRow(t);
      // A species without a material has an empty stone, whose tier of -1 would look lower than
      // any other, so the comparison needs both.
      if (!next->evolutionStuff.empty() && !d.evolutionStuff.empty() &&
          stoneTier(next->evolutionStuff) < stoneTier(d.evolutionStuff)) {
        sink.add(row, "进化材料", "needs a lower stone than its predecessor " + std::to_string(s));
      }
      // The last form of a line pays for no further evolution, so its gold is not compared.
      if (!successors(t).empty() && next->evolutionGold < d.evolutionGold) {
        sink.add(row, "进化需要金钱",
                 "is below the evolution gold of its predecessor " + std::to_string(s));
      }
      if (isHero(s) && next->maxLevel < d.maxLevel) {
        sink.add(
            row, "最高等级",
            "is below the cap of " + std::to_string(s) + ", and an evolving hero keeps its level");
      }
    }
  }
  const std::pair<const std::string*, const char*> poolList[6] = {
      {&pools.star1, "star1"}, {&pools.star2, "star2"}, {&pools.star3, "star3"},
      {&pools.star4, "star4"}, {&pools.star5, "star5"}, {&pools.starHero, "starHero"}};
  for (const auto& [pool, name] : poolList) {
    // The pools were filled while the table was read, so an empty one means that no species in the
    // file qualifies for it.
    if (pool->empty()) sink.add(-1, "星数", std::string("the nest's pool ") + name + " is empty");
  }
  // A new player fits the starter roster and the chosen hero into the first team.
  for (int hero : kStarterHeroes) {
    const CreatureBaseData* h = c.at(hero);
    if (!h) continue;
    int cost = h->cost;
    // The two roster species are added to one hero at a time, since a player picks a single one.
    // If the roster costs 8 and 8, a hero may cost at most 26 - 16 = 10. A species missing from
    // the table adds 0.
    for (int s : kStarterRoster) cost += c.at(s) ? c.at(s)->cost : 0;
    if (cost > kFirstTeamCapacity) {
      sink.add(raw.rawRow(hero), "统御力",
               "the starter team with hero " + std::to_string(hero) + " costs " +
                   std::to_string(cost) + "; a new player leads " +
                   std::to_string(kFirstTeamCapacity));
    }
    if (h->maxLevel < kStarterHeroLevel) {
      sink.add(raw.rawRow(hero), "最高等级", "the starter hero is given at level 10");
    }
  }
  // Comes after the row checks, so that a refusal already explained by one of them is not reported
  // again.
  reportReader(sink, readerOk, problems);
  // The battle's species rules were written for these skills: a species whose skill changed
  // in the data file needs its rule row changed with it.
  for (int s = 0; s < std::min(n, battle::speciesRuleCount()); ++s) {
    const battle::SpeciesRule* rule = battle::speciesRule(s);
    const CreatureBaseData& d = *c.table->at(s);
    if (d.skillNameEn != rule->skill)
      sink.add(raw.rawRow(s), "技能英文名",
               "is " + inQuotes(d.skillNameEn) + "; the battle rules give species " +
                   std::to_string(s) + " the ability " + rule->ability + ", written for " +
                   inQuotes(rule->skill));
  }
  if (n != battle::speciesRuleCount())
    sink.add(-1, "",
             "holds " + std::to_string(n) + " species rows; the battle rules cover " +
                 std::to_string(battle::speciesRuleCount()));
  return c;
}

// --- game level.json -------------------------------------------------------------------------

void checkItems(Sink& sink, int row, const eng::JsonValue& raw, const LevelBaseData& d) {
  // The species that some enemy of the stage can really drop: the slot is filled and its drop
  // chance is above 0. The item pictures are compared with this set.
  std::set<int> droppers;
  for (int k = 1; k <= 4; ++k) {
    const LevelCreature* e = d.enemy(k);
    if (e && !e->isEmpty && e->dropChance > 0) droppers.insert(e->category);
  }
  for (const char* key : kItemKeys) {
    std::string item = raw[key].asString();
    if (item == "empty") continue;
    if (stoneTier(item) >= 0) {
      // A stone on show must be the very stone the stage drops, with a chance above 0; being a
      // valid stone is not enough.
      if (item != d.dropStuff || !(d.dropPercent > 0)) {
        sink.add(row, key, "shows " + inQuotes(item) + ", which the stage does not drop");
      }
      continue;
    }
    int s = speciesByName(item);
    // The reverse order of tests would lose the better message: a known species with an extra "+"
    // is told apart before the name is called unknown. back() is reached only when the text is not
    // empty.
    if (s < 0 && !item.empty() && item.back() == '+' &&
        speciesByName(item.substr(0, item.size() - 1)) >= 0) {
      // The stage screen looks the picture up by the exact name and falls back to species 0.
      sink.add(row, key,
               inQuotes(item) + " is not a species name: the stage screen would show species 0");
    } else if (s < 0) {
      sink.add(row, key, inQuotes(item) + " is neither \"empty\", a stone nor a species");
    } else if (!droppers.count(s)) {
      sink.add(row, key, "shows " + inQuotes(item) + ", which no enemy of the stage drops");
    }
  }
}

void checkLevels(std::vector<Violation>& out, const std::string& dir, const Creatures& creatures) {
  Sink sink(out, kLevelFile);
  std::string path = dir + kLevelFile;
  RawTable raw = readRaw(sink, path, "掉落宝物", kLevelKeys);
  std::vector<std::string> problems;
  // Enemy texts are checked from the raw rows, so that each bad one is named.
  for (size_t i = 0; i < raw.stored.size(); ++i) {
    eng::JsonValue row = raw.row(i);
    for (const char* key : kEnemyKeys) {
      // checkKeys() has already reported a slot that is missing or not a text.
      if (!row[key].isString()) continue;
      std::string error;
      // Called for its error text alone; the creature it returns is dropped.
      Helper::levelCreatureFormat(row[key].asString(), &error);
      if (!error.empty()) sink.add(raw.rawRow(i), key, error);
    }
  }
  auto table = Helper::readLevelData(path, problems);
  bool readerOk = table != nullptr;
  // As with the species, a refused file is rebuilt from the raw rows so that its other stages are
  // still checked.
  if (!table && raw.parsed) table = levelsFromRaw(raw);
  if (!table) {
    reportReader(sink, readerOk, problems);
    return;
  }

  int n = static_cast<int>(table->size());
  if (n != kStageCount) {
    sink.add(
        -1, "",
        "holds " + std::to_string(n) + " stages; the campaign has " + std::to_string(kStageCount));
  }
  for (int i = 0; i < n; ++i) {
    const LevelBaseData& d = *table->at(i);
    int row = raw.rawRow(i);
    int stage = i + 1;
    // Stages count from 1. Stage 21 gives slot 20 % 11 + 1 = 10 and chapter 20 / 11 + 1 = 2, the
    // boss stage of chapter 2; stage 22 is slot 11 of the same chapter.
    int slot = (stage - 1) % kStagesPerChapter + 1;
    int chapter = (stage - 1) / kStagesPerChapter + 1;
    if (d.stage != stage) {
      sink.add(row, "LEVEL",
               "is " + std::to_string(d.stage) + "; row " + std::to_string(i) + " is stage " +
                   std::to_string(stage));
    }
    int enemies = 0;
    std::set<int> species;
    for (int k = 1; k <= 4; ++k) {
      const LevelCreature* e = d.enemy(k);
      if (!e || e->isEmpty) continue;
      ++enemies;
      species.insert(e->category);
      const char* key = kEnemyKeys[k - 1];
      if (e->level < 1) sink.add(row, key, "the enemy's level must be at least 1");
      // Null when the species table is missing or has no such species; the level cap is then not
      // checked.
      const CreatureBaseData* sd = creatures.at(e->category);
      if (sd && e->level > sd->maxLevel) {
        sink.add(row, key,
                 "level " + std::to_string(e->level) + " is above the cap " +
                     std::to_string(sd->maxLevel) + " of " + inQuotes(sd->name));
      }
      if (!(e->dropChance >= 0 && e->dropChance <= 1)) {
        sink.add(row, key, "the drop chance " + num(e->dropChance) + " must lie in 0..1");
      }
      if (e->addDamage < 0 || e->addHp < 0 || e->addSpeed < 0) {
        sink.add(row, key, "growth points must not be negative");
      }
    }
    // If the first slot is not even a text, that has been reported, and saying that the stage has
    // no enemy would repeat it.
    if (enemies == 0 && raw.row(i)["怪1"].isString()) {
      sink.add(row, "怪1", "the stage has no enemy");
    }
    if (d.dropStuff != "empty" && stoneTier(d.dropStuff) < 0) {
      sink.add(row, "掉落宝物", inQuotes(d.dropStuff) + " is neither a stone nor \"empty\"");
    }
    if (!(d.dropPercent >= 0 && d.dropPercent <= 1)) {
      sink.add(row, "掉落宝物几率", "is " + num(d.dropPercent) + "; a chance lies in 0..1");
    }
    if (d.times == 0) sink.add(row, "次数", "0 wins a day: the stage can never be fought");
    // A negative number of wins passes in slots 1 to 9, but slots 10 and 11 of a chapter have to
    // set a limit.
    if (slot >= 10 && d.times < 0) {
      sink.add(row, "次数", "boss and hero stages need a daily limit");
    }
    if (d.energyCost < 0 || d.energyCost > kEnergyCap) {
      sink.add(row, "消耗体力",
               "is " + std::to_string(d.energyCost) + "; energy runs from 0 to " +
                   std::to_string(kEnergyCap));
    }
    if (d.gold < 0) sink.add(row, "关卡金钱", "must not be negative");
    if (d.ex < 0) sink.add(row, "关卡经验", "must not be negative");
    checkItems(sink, row, raw.row(i), d);
    // The file may hold more stages than the campaign, so the chapter is compared with the boss
    // table before it is used as an index.
    if (slot == 10 && chapter <= static_cast<int>(chapterBosses().size())) {
      for (const auto& acceptable : chapterBosses()[chapter - 1].required) {
        bool found = false;
        // One species of the list is enough, in any of the four enemy slots. The violation names
        // the first of the list, the lowest grade of a hero line.
        for (int s : acceptable) found = found || species.count(s) > 0;
        if (!found) {
          sink.add(row, "怪1",
                   "chapter " + std::to_string(chapter) + "'s boss " +
                       inQuotes(GameType::CreatureCategoryValue[acceptable.front()]) +
                       " is missing from its boss stage");
        }
      }
    }
  }
  reportReader(sink, readerOk, problems);
}

// --- building.json ---------------------------------------------------------------------------

void checkBuildings(std::vector<Violation>& out, const std::string& dir,
                    const Creatures& creatures) {
  Sink sink(out, kBuildingFile);
  std::string path = dir + kBuildingFile;
  RawTable raw = readRaw(sink, path, "建筑类别", kBuildingKeys);
  std::vector<std::string> problems;
  auto keep = Helper::readBuildingData(path, problems);
  // Runs before the record checks, because a refused building file is not rebuilt from raw rows.
  // The key checks in readRaw() have already had their chance to name the cause.
  reportReader(sink, keep != nullptr, problems);
  if (!keep) return;
  int n = static_cast<int>(keep->size());
  if (n != buildingrow::kRowCount) {
    sink.add(-1, "",
             "holds " + std::to_string(n) + " rows; five buildings of 11 levels need " +
                 std::to_string(buildingrow::kRowCount));
  }
  for (const BuildingKind& kind : kBuildings) {
    // Starts anew for each building, so the flag's level 0 is not compared with the castle's level
    // 10.
    const BuildingBaseData* prev = nullptr;
    for (int level = 0; level <= 10; ++level) {
      int i = kind.base + level;
      // The missing rows of a short file are covered by the row count above.
      if (i >= n) break;
      const BuildingBaseData& d = *keep->at(i);
      int row = raw.rawRow(i);
      // The building follows from the position, not from the row's own category, so a mislabelled
      // row is still held to the rules of the place it fills.
      std::string name = kind.name;
      if (d.category != name) {
        sink.add(row, "建筑类别",
                 "is " + inQuotes(d.category) + "; row " + std::to_string(i) + " is " + name +
                     " level " + std::to_string(level));
      }
      if (d.level != level) {
        sink.add(row, "等级",
                 "is " + std::to_string(d.level) + "; row " + std::to_string(i) + " is level " +
                     std::to_string(level));
      }
      if (d.effect.empty()) sink.add(row, "作用", "must not be empty");
      if (d.effect.find('_') != std::string::npos) {
        sink.add(row, "作用", "must not contain \"_\": the building screens split at it");
      }
      if (level >= 1 && d.cost < 0) {
        sink.add(row, "建造所需金钱", "must be at least 1 (the game charges the value minus 1)");
      }
      if (d.needLevel < 0) sink.add(row, "玩家所需级别", "must not be negative");
      // Level 0 is the unbuilt state, so price and player level are compared from level 2 on, with
      // level 1 as the first base.
      if (prev && level >= 2) {
        if (d.cost < prev->cost) sink.add(row, "建造所需金钱", "falls below the level before");
        if (d.needLevel < prev->needLevel) {
          sink.add(row, "玩家所需级别", "falls below the level before");
        }
      }
      float v = d.value;
      // For these two the value is a waiting time in hours, which may shrink or stay as the level
      // rises. For the others it is a strength, which may grow or stay, so the comparison is
      // reversed below.
      bool hours = name == "mine" || name == "nest";
      if (hours) {
        if (v < 1 || std::floor(v) != v) {
          sink.add(row, "值", "is " + num(v) + "; the wait is a whole number of hours, at least 1");
        } else if (prev && v > prev->value) {
          sink.add(row, "值", "the wait must not grow with the level");
        }
      } else {
        if (!(v >= 0)) sink.add(row, "值", "must not be negative");
        if (name == "fuse" && !(v > 0)) sink.add(row, "值", "the fusion factor must be above 0");
        if (name == "flag" && level == 0 && v != 0) {
          sink.add(row, "值", "an unbuilt flag gives no bonus: the value must be 0");
        }
        if (prev && v < prev->value) sink.add(row, "值", "falls below the level before");
      }
      // Points into the table that keep owns, which lives until the function returns.
      prev = &d;
    }
  }
  // The tutorial builds the nest at player level 1 and then buys species 0 with the new
  // profile's gold.
  if (n > buildingrow::kNest + 1) {
    const BuildingBaseData& nest1 = *keep->at(buildingrow::kNest + 1);
    int row = raw.rawRow(buildingrow::kNest + 1);
    if (nest1.needLevel > 1) {
      sink.add(row, "玩家所需级别", "the tutorial builds the nest at player level 1");
    }
    const CreatureBaseData* first = creatures.at(0);
    // The sum may use up the new player's gold to the last coin; only more than 80000 is reported.
    // Without species data the test is left out.
    if (first && nest1.cost + first->buyGold > kNewProfileGold) {
      sink.add(row, "建造所需金钱",
               "the tutorial's nest and its first creature cost more than a new player's " +
                   std::to_string(kNewProfileGold) + " gold");
    }
  }
}

// --- minePercent.json and nestPercent.json ----------------------------------------------------

template <class T>
void checkPercents(Sink& sink, const RawTable& raw, const eng::RefArray<T>& table, int used,
                   const char* const* labels) {
  // used is the number of rows the draw looks at. A shorter table is reported and checked as far
  // as it goes, and rows beyond used are not looked at.
  int n = static_cast<int>(table.size());
  if (n < used) {
    sink.add(-1, "",
             "holds " + std::to_string(n) + " rows; the game draws from the first " +
                 std::to_string(used));
  }
  int total = 0;
  for (int i = 0; i < std::min(n, used); ++i) {
    const T& d = *table.at(i);
    int row = raw.rawRow(i);
    float p = d.percent;
    if (!(p >= 0 && p <= 1)) {
      sink.add(row, "概率", "is " + num(p) + "; a chance lies in 0..1");
      // A chance out of range would spoil the sum, so the row is left out of the total, and its
      // label is not compared.
      continue;
    }
    // The game reads the whole percent trunc(p x 100) of the 32-bit value.
    int single = static_cast<int>(p * 100.0f);
    // Repeats the truncation in 64 bits and rounds once for the value that was meant, because the
    // precision decides which side of a whole number the product falls on. 0.29 is stored in 32
    // bits as about 0.28999999: times 100 it rounds up to 29 in 32 bits but truncates to 28 in 64
    // bits. Both have to agree with the rounded value.
    int wide = static_cast<int>(static_cast<double>(p) * 100.0);
    int meant = static_cast<int>(std::lround(static_cast<double>(p) * 100.0));
    if (single != meant || wide != meant) {
      sink.add(row, "概率",
               num(p) + " reads as " + std::to_string(std::min(single, wide)) + " percent, not " +
                   std::to_string(meant));
    }
    total += single;
    // labels is null for the nest, whose rewards are not compared with a fixed list.
    if (labels && d.reward != labels[i]) {
      sink.add(row, "奖励",
               "is " + inQuotes(d.reward) + "; row " + std::to_string(i) + " pays " +
                   inQuotes(labels[i]));
    }
  }
  // A sum below 100 is accepted. With rows of 60, 30 and 20 percent the sum is 110, and part of
  // the last row lies beyond any draw.
  if (total > 100) {
    sink.add(-1, "概率",
             "the chances add up to " + std::to_string(total) +
                 " percent; rows past 100 can never be drawn");
  }
}

void checkMine(std::vector<Violation>& out, const std::string& dir) {
  Sink sink(out, kMineFile);
  std::string path = dir + kMineFile;
  RawTable raw = readRaw(sink, path, "奖励", kPercentKeys);
  std::vector<std::string> problems;
  auto table = Helper::readMinePercent(path, problems);
  reportReader(sink, table != nullptr, problems);
  // The label list has one entry for each row the draw uses, so the index in checkPercents() stays
  // within it.
  if (table) checkPercents(sink, raw, *table, kMineRows, kMineRewards);
}

void checkNest(std::vector<Violation>& out, const std::string& dir) {
  Sink sink(out, kNestFile);
  std::string path = dir + kNestFile;
  RawTable raw = readRaw(sink, path, "奖励", kPercentKeys);
  std::vector<std::string> problems;
  auto table = Helper::readNestPercent(path, problems);
  reportReader(sink, table != nullptr, problems);
  if (table) checkPercents<NestData>(sink, raw, *table, kNestRows, nullptr);
}

}  // namespace

// A negative row and an empty key are printed as "-". Row 3 of the building file gives
// "building.json:3:值: must not be negative", and a file that cannot be opened gives
// "building.json:-:-: cannot be read".
std::string format(const Violation& v) {
  std::string row = v.row < 0 ? "-" : std::to_string(v.row);
  std::string key = v.key.empty() ? "-" : v.key;
  return v.file + ":" + row + ":" + key + ": " + v.message;
}

// The order is used by check() to sort the violations, so moving an entry changes the order of the
// output.
const std::vector<std::string>& dataFiles() {
  static const std::vector<std::string> files = {kCreatureFile, kLevelFile, kBuildingFile,
                                                 kMineFile, kNestFile};
  return files;
}

std::vector<Violation> check(const std::string& resourceDir) {
  std::error_code ec;
  std::string dir = std::filesystem::absolute(resourceDir, ec).string();
  if (ec) dir = resourceDir;
  // The file paths are made by joining two strings, so the directory has to end in a slash.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::vector<Violation> out;
  // Species come first, because the level and building checks take caps and prices from them. The
  // mine and the nest need nothing from the other files.
  Creatures creatures = checkCreatures(out, dir);
  checkLevels(out, dir, creatures);
  checkBuildings(out, dir, creatures);
  checkMine(out, dir);
  checkNest(out, dir);
  // Files stay in loading order; within a file, rows in file order.
  auto order = [](const Violation& v) {
    const auto& files = dataFiles();
    // The position in dataFiles() is the first sort key and the row the second. Violations of a
    // whole file have row -1 and so come before those of its rows.
    size_t f = std::find(files.begin(), files.end(), v.file) - files.begin();
    return std::make_pair(f, v.row);
  };
  // A stable sort keeps several violations of one row in the order in which they were found.
  std::stable_sort(out.begin(), out.end(),
                   [&](const Violation& a, const Violation& b) { return order(a) < order(b); });
  return out;
}

}  // namespace contentcheck
