// The owned-creature entry, the creature list text and the entry map.
#include <gtest/gtest.h>

#include <climits>

#include "engine/services/log.h"
#include "game/model/creature_entry.h"
#include "game/services/user_profile_manager.h"

namespace {

// Checks the creature list text in both directions and the string map made from a single entry.
// Table rows of plain values stand for creatures: make turns a row into an object for encoding,
// and expectFields compares a decoded object with a row. An entry joins its id and seven numbers
// with "_" and ends with ";". Encoding writes the numbers as they are, while decoding skips short
// entries, reads non-numbers as 0 and applies limits, so the two directions have separate case
// tables and meet in the round-trip test.
struct Fields {
  const char* id;
  int category, level, location, addDamage, addHp, addSpeed, ex;
};

// The members of a row stand in the order of the text fields, so a braced row can be read against
// its entry from left to right. The cost is not set here and keeps its constructed value.
eng::RefPtr<OwnedCreature> make(const Fields& f) {
  auto c = eng::make<OwnedCreature>();
  c->id = f.id;
  c->category = f.category;
  c->level = f.level;
  c->location = f.location;
  c->addDamage = f.addDamage;
  c->addHp = f.addHp;
  c->addSpeed = f.addSpeed;
  c->ex = f.ex;
  return c;
}

// Each number check prints the id, so a failure in a list of several creatures shows which one
// differs. The checks don't stop at the first mismatch, so one run reports every wrong field.
void expectFields(const OwnedCreature& c, const Fields& f) {
  EXPECT_EQ(c.id, f.id);
  EXPECT_EQ(c.category, f.category) << f.id;
  EXPECT_EQ(c.level, f.level) << f.id;
  EXPECT_EQ(c.location, f.location) << f.id;
  EXPECT_EQ(c.addDamage, f.addDamage) << f.id;
  EXPECT_EQ(c.addHp, f.addHp) << f.id;
  EXPECT_EQ(c.addSpeed, f.addSpeed) << f.id;
  EXPECT_EQ(c.ex, f.ex) << f.id;
}

// Encoding applies no limits: the level INT_MAX and the experience INT_MIN of the last case are
// written digit for digit. The limits are a matter for decoding only.
TEST(CreatureCodecTest, Encoding) {
  struct Case {
    std::vector<Fields> roster;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{{"creature12", 24, 7, 2, 3, 0, 1, 150}}, "creature12_24_7_2_3_0_1_150;"},
      {{{"creature1", 12, 1, 1, 0, 0, 0, 0}, {"creature2", 24, 1, 4, 0, 0, 0, 200}},
       "creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_200;"},
      {{{"creature3", -1, INT_MAX, 0, -7, 0, 0, INT_MIN}},
       "creature3_-1_2147483647_0_-7_0_0_-2147483648;"},
  };
  for (const auto& c : cases) {
    auto roster = eng::make<CreatureRoster>();
    for (const auto& f : c.roster) roster->push_back(make(f));
    EXPECT_EQ(UserProfileManager::ArrayToString(roster.get()), c.text);
  }
  // A null roster gives the same empty text as a roster without creatures.
  EXPECT_EQ(UserProfileManager::ArrayToString(nullptr), "");
}

TEST(CreatureCodecTest, Decoding) {
  struct Case {
    const char* text;
    std::vector<Fields> roster;
  } cases[] = {
      {"", {}},
      {"creature12_24_7_2_3_0_1_150;", {{"creature12", 24, 7, 2, 3, 0, 1, 150}}},
      {"creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_200;",
       {{"creature1", 12, 1, 1, 0, 0, 0, 0}, {"creature2", 24, 1, 4, 0, 0, 0, 200}}},
      // The last entry does not need its ";".
      {"creature1_1_2_3_4_5_6_7", {{"creature1", 1, 2, 3, 4, 5, 6, 7}}},
      // A seven-field piece is skipped; the creatures after it are kept.
      {"creature1_1_2_3_4_5_6_7;creature2_1_2_3_4_5_6;creature3_1_2_3_4_5_6_7;",
       {{"creature1", 1, 2, 3, 4, 5, 6, 7}, {"creature3", 1, 2, 3, 4, 5, 6, 7}}},
      {";creature1_1_2_3_4_5_6_7;", {{"creature1", 1, 2, 3, 4, 5, 6, 7}}},
      {";;", {}},
      // Fields that are not numbers read as 0; decimals are truncated toward zero.
      {"creature1_x_2.9_-1.5_+4_ 5_6abc_;", {}},  // an empty last field: only 7 fields
      {"creature1_x_2.9_-1.5_+4_ 5_6abc_0x10;", {{"creature1", 0, 2, -1, 4, 5, 6, 0}}},
      // Level, growth points and experience are held to their limits (edited stores, server
      // copies, other players' teams); the species is left to the rules that look it up.
      {"creature1_99999999999_-99999999999_0_0_0_0_0;",
       {{"creature1", INT_MAX, CreatureLimits::kMinLevel, 0, 0, 0, 0, 0}}},
      {"creature1_12_5000_1_2147483647_2147483647_-3_99999999999;",
       {{"creature1", 12, CreatureLimits::kMaxLevel, 1, CreatureLimits::kMaxGrowthPoints,
         CreatureLimits::kMaxGrowthPoints, 0, CreatureLimits::kMaxExperience}}},
      // Extra fields after the eighth are ignored.
      {"creature1_1_2_3_4_5_6_7_8;", {{"creature1", 1, 2, 3, 4, 5, 6, 7}}},
      {"creature1_3_2_1_0_0_0_9;garbage", {{"creature1", 3, 2, 1, 0, 0, 0, 9}}},
  };
  for (const auto& c : cases) {
    eng::RefPtr<CreatureRoster> roster = UserProfileManager::StringToArray(c.text);
    // Even text without a usable entry, such as ";;", must give a roster object, not null. This
    // check and the size check end the test on failure, because the loop below dereferences the
    // roster and indexes both lists together.
    ASSERT_TRUE(roster) << c.text;
    ASSERT_EQ(roster->size(), c.roster.size()) << c.text;
    for (size_t i = 0; i < roster->size(); ++i) expectFields(*roster->at(i), c.roster[i]);
  }
}

// The number in the message counts entries from 1, so the second piece is "entry 2". The field
// count includes the id: "creature2_1_2" has 3.
TEST(CreatureCodecTest, SkippedEntryIsLoggedWithItsText) {
  std::vector<std::string> lines;
  int sink = eng::addLogSink([&](const std::string& line) { lines.push_back(line); });
  eng::RefPtr<CreatureRoster> roster =
      UserProfileManager::StringToArray("creature1_1_2_3_4_5_6_7;creature2_1_2;");
  // The sink writes to the local vector by reference, so it is removed before the test ends and
  // before the lines are checked.
  eng::removeLogSink(sink);
  EXPECT_EQ(roster->size(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "Error: creature list entry 2 \"creature2_1_2\" has 3 fields, 8 expected; skipped");
  lines.clear();
  sink = eng::addLogSink([&](const std::string& line) { lines.push_back(line); });
  // The empty piece after the closing ";" is not a damaged entry, so a well-formed list must log
  // nothing.
  UserProfileManager::StringToArray("creature1_1_2_3_4_5_6_7;");
  eng::removeLogSink(sink);
  EXPECT_TRUE(lines.empty());
}

TEST(CreatureCodecTest, RoundTripKeepsOrderAndResetsWhatIsNotSaved) {
  // The ids 9, 2, 12 are in neither numeric nor alphabetical order, so a decoder that sorted its
  // result would fail.
  const Fields fields[] = {{"creature9", 24, 7, 2, 3, 0, 1, 150},
                           {"creature2", 91, 60, 0, 0, 0, 0, 0},
                           {"creature12", 0, 1, 1, 1, 2, 3, 53}};
  auto roster = eng::make<CreatureRoster>();
  for (const auto& f : fields) {
    auto c = make(f);
    c->cost = 8;  // the team cost is not part of the entry
    roster->push_back(c);
  }
  const std::string text = UserProfileManager::ArrayToString(roster.get());
  eng::RefPtr<CreatureRoster> back = UserProfileManager::StringToArray(text);
  ASSERT_EQ(back->size(), 3u);
  // The expected cost is taken from a fresh object instead of a fixed number, so the test still
  // holds if the constructor's default changes.
  const int constructedCost = OwnedCreature().cost;
  for (size_t i = 0; i < 3; ++i) {
    expectFields(*back->at(i), fields[i]);
    EXPECT_EQ(back->at(i)->cost, constructedCost);
    EXPECT_NE(back->at(i), roster->at(i));
  }
  EXPECT_EQ(UserProfileManager::ArrayToString(back.get()), text);
}

TEST(CreatureCodecTest, ConstructedCreature) {
  OwnedCreature c;
  expectFields(c, {"creature1", 0, 1, 0, 0, 0, 0, 0});
}

TEST(CreatureEntryTest, EntryMap) {
  // The map keeps every value as text, so "24" is compared as a string. The entry is passed
  // without its closing ";".
  CreatureEntryMap map = CreatureEntry::getUserCreatureDataSingle("creature12_24_7_2_3_0_1_150");
  const CreatureEntryMap expected = {{"id", "creature12"}, {"category", "24"}, {"level", "7"},
                                     {"location", "2"},    {"addDamage", "3"}, {"addHp", "0"},
                                     {"addSpeed", "1"},    {"ex", "150"}};
  EXPECT_EQ(map, expected);
  // Battle-made entries use their own ids.
  EXPECT_EQ(CreatureEntry::getUserCreatureDataSingle("enemy3_48_12_3_0_0_0_0")["id"], "enemy3");

  // setValue takes all eight pieces but leaves out the id, hence seven keys. The first piece is
  // still counted as a position: "5" is the second piece and becomes the category, and "2" is the
  // sixth and becomes addHp.
  CreatureEntryMap values = CreatureEntry::setValue({"friend1", "5", "9", "1", "0", "2", "0", "0"});
  EXPECT_EQ(values.count("id"), 0u);
  EXPECT_EQ(values.size(), 7u);
  EXPECT_EQ(values["category"], "5");
  EXPECT_EQ(values["addHp"], "2");

  // A short entry maps only what it has.
  CreatureEntryMap shortMap = CreatureEntry::getUserCreatureDataSingle("creature1_3");
  EXPECT_EQ(shortMap.size(), 2u);
  EXPECT_TRUE(CreatureEntry::getUserCreatureDataSingle("").empty());

  EXPECT_EQ(CreatureEntry::getstring(-5), "-5");
  EXPECT_EQ(CreatureEntry::keys().size(), 8u);
}

}  // namespace
