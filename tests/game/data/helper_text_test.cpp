// Text and number helpers, the random source, and the creature helpers that read the profile.
#include <climits>
#include <vector>

#include "game/services/user_profile_manager.h"
#include "game_test_env.h"

namespace {

using Pieces = std::vector<std::string>;

// Each separator closes the piece before it, even an empty one, while the text after the last
// separator counts only when it is not empty. So "__" gives two empty pieces, and "a_b_" gives two
// pieces rather than three.
TEST(HelperTextTest, SplitString) {
  struct Case {
    const char* text;
    const char* separator;
    Pieces pieces;
  } cases[] = {
      {"a_b_", "_", {"a", "b"}},  // no piece for the empty rest
      {"_a", "_", {"", "a"}},     // but an empty piece before a separator
      {"", "_", {}},
      {"_", "_", {""}},
      {"__", "_", {"", ""}},
      {"a__b", "_", {"a", "", "b"}},
      {"abc", "_", {"abc"}},
      {"a<>b<>c", "<>", {"a", "b", "c"}},
      {"x_level7_y_level7_", "_level7_", {"x", "y"}},
  };
  // The separator is matched as a whole string, as the "<>" and "_level7_" rows show, not as a set
  // of characters.
  for (const auto& c : cases)
    EXPECT_EQ(Helper::splitString(c.text, c.separator), c.pieces) << c.text;
}

// Inserted text is not scanned again, otherwise "aaa" with "a" to "aa" would never end. For the
// same reason "abab" with "ab" to "b" stops at "bb". An empty search text changes nothing.
TEST(HelperTextTest, StringReplace) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {
      {"Quantum+Dragon+1", "+", "", "QuantumDragon1"},
      {"aaa", "a", "aa", "aaaaaa"},  // scanning goes on after each inserted text
      {"abab", "ab", "b", "bb"},
      {"", "a", "b", ""},
      {"abc", "", "x", "abc"},
      {"小龙小龙", "小", "大", "大龙大龙"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // The replacement edits its argument in place, so each row works on its own std::string copy.
    Helper::string_replace(text, c.from, c.to);
    EXPECT_EQ(text, c.result) << c.text;
  }
}

// The underscores on both sides belong to the token and make it match a whole stage number.
TEST(HelperTextTest, CountToken) {
  // A stage won twice: "_" then "_level7_" appended twice. Tokens of stage 17 or 71 do not count.
  std::string log = "_";
  // Each append brings both of its underscores, so neighbours meet as "__" and share none. A count
  // without overlaps therefore misses no entry.
  log += "_level7_";
  log += "_level17_";
  log += "_level7_";
  log += "_buyGold_";
  EXPECT_EQ(Helper::countToken(log, "_level7_"), 2);
  // "_level17_" goes on with a 7 where "_level1_" needs an underscore, so stage 1 has no win here.
  EXPECT_EQ(Helper::countToken(log, "_level1_"), 0);
  EXPECT_EQ(Helper::countToken(log, "_buyGold_"), 1);
  EXPECT_EQ(Helper::countToken("_", "_level7_"), 0);
  EXPECT_EQ(Helper::countToken("aaaa", "aa"), 2);  // no overlaps
  // An empty token would match at every position without moving forward, so it counts as 0.
  EXPECT_EQ(Helper::countToken("abc", ""), 0);
}

// Only ASCII letters are lowered. The bytes of the Chinese characters, the digits and the plus
// sign come through as they are, and the two conversions return UTF-8 text unchanged.
TEST(HelperTextTest, CaseAndPassThrough) {
  EXPECT_EQ(Helper::conventCase("QuantumDragon+1"), "quantumdragon+1");
  EXPECT_EQ(Helper::conventCase("小龙AZaz09"), "小龙azaz09");
  EXPECT_EQ(Helper::a2u("量子巨龙"), "量子巨龙");
  EXPECT_EQ(Helper::u2a("量子巨龙"), "量子巨龙");
}

// Doubles are rounded to whole numbers, not cut off: 1400000000.6 ends in 1, and 0.4 becomes 0.
// Floats keep two decimals.
TEST(HelperTextTest, NumberFormats) {
  EXPECT_EQ(Helper::intToString(0), "0");
  EXPECT_EQ(Helper::intToString(-12), "-12");
  // INT_MIN has no positive counterpart in an int, so formatting by negating the number first
  // would overflow.
  EXPECT_EQ(Helper::intToString(INT_MIN), "-2147483648");
  EXPECT_EQ(Helper::doubleToString(1400000000.0), "1400000000");
  EXPECT_EQ(Helper::doubleToString(1400000000.6), "1400000001");
  EXPECT_EQ(Helper::doubleToString(0.4), "0");
  // This value is beyond 32 bits and must appear in full, without an exponent or a detour through
  // int.
  EXPECT_EQ(Helper::doubleToString(1e15), "1000000000000000");
  EXPECT_EQ(Helper::floatToString(3.14159f), "3.14");
  EXPECT_EQ(Helper::floatToString(-0.5f), "-0.50");
  // A 32-bit float keeps 24 bits: 1400000300 is stored as 1400000256.
  EXPECT_EQ(Helper::floatToString(1400000300.0f), "1400000256.00");
}

// A format is used only if it holds exactly one integer conversion. Flags and a width are allowed,
// and "%%" does not count as a conversion. Handing "%s" or "%n" an int would be undefined
// behaviour in printf, so such formats come back untouched.
TEST(HelperTextTest, AddIntToStringTakesOneIntegerFormatOnly) {
  struct Case {
    const char* format;
    int n;
    const char* result;
  } cases[] = {
      {"%d", 5, "5"},       {"第%d关", 12, "第12关"},
      {"%03d", 7, "007"},   {"%d%%", 50, "50%"},
      {"%-3d|", 4, "4  |"}, {"x%+d", 3, "x+3"},
      {"%s", 1, "%s"},      {"%d/%d", 1, "%d/%d"},  // refused: returned as it is
      {"none", 1, "none"},  {"%", 1, "%"},
      {"%n", 1, "%n"},
  };
  // The collector sees only lines written during its lifetime, so it has to exist before the loop
  // runs the refused formats.
  gametest::LogLines log;
  for (const auto& c : cases) EXPECT_EQ(Helper::addIntToString(c.format, c.n), c.result);
  EXPECT_TRUE(log.contains("addIntToString"));
}

// The result is a float but holds a whole number from 0 to n - 1, so a range of 1 can give only 0.
TEST(HelperRandomTest, DrawsStayInRange) {
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Helper::getRandom(1), 0.0f);
  bool seen[7] = {};
  // With 2000 even draws over seven values, the chance of missing one is negligible, so the check
  // on `seen` does not fail by bad luck.
  for (int i = 0; i < 2000; ++i) {
    float r = Helper::getRandom(7);
    // These bounds are ASSERTs because the value becomes an index into `seen`; a draw outside the
    // range has to end the test before that write.
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 7.0f);
    ASSERT_EQ(r, static_cast<float>(static_cast<int>(r)));
    seen[static_cast<int>(r)] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  // An empty range gives 0 as well.
  EXPECT_EQ(Helper::getRandom(0), 0.0f);
}

class HelperCreatureTest : public gametest::GameTestEnv {
 protected:
  // Fixture species by row: 0 cost 3, 1 cost 5, 2 (the boss row) cost 8.
  void SetUp() override {
    // The base comes first because it creates the session whose data the species table is loaded
    // into. If the load fails, its ASSERT marks SetUp as failed and gtest skips the test body.
    GameTestEnv::SetUp();
    loadFixtureCreatures();
  }
  // Cost is not set here, so tests that depend on costs get them from the species rows.
  static eng::RefPtr<OwnedCreature> creature(const std::string& id, int category, int location) {
    auto c = eng::make<OwnedCreature>();
    c->id = id;
    c->category = category;
    c->location = location;
    return c;
  }
  // Stores a profile whose roster holds `creatures`.
  void storeRoster(std::initializer_list<eng::RefPtr<OwnedCreature>> creatures) {
    // The loaded profile is a copy: the new roster reaches the store only through saveProfile.
    // Clearing first makes the call replace the roster instead of adding to it.
    eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
    p->creatureList->clear();
    for (const auto& c : creatures) p->creatureList->push_back(c);
    UserProfileManager::saveProfile(p.get());
  }
};

TEST_F(HelperCreatureTest, AssetNames) {
  EXPECT_EQ(Helper::getCreatureNameEn(0, "head_", ".png"), "head_xiaolong.png");
  EXPECT_EQ(Helper::getCreatureNameEn(2, "", "_stand"), "quantumdragon1_stand");
  // A row outside the table, negative or too large, gives this fixed name and ignores the prefix
  // and suffix asked for.
  EXPECT_EQ(Helper::getCreatureNameEn(-1, "skill_", ".png"), "head_none.png");
  EXPECT_EQ(Helper::getCreatureNameEn(40, "head_", ".png"), "head_none.png");  // no such row
}

TEST_F(HelperCreatureTest, NewCreatureTakesTheNextIdAndTheSpeciesCost) {
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  // The expected ids build on this start value. The counter is raised before it is used, so 22
  // leads to "creature23" and then "creature24".
  ASSERT_EQ(p->creatureId, 22);
  OwnedCreature* a = Helper::getNewCreature(p.get(), 1);
  OwnedCreature* b = Helper::getNewCreature(p.get(), 2);
  EXPECT_EQ(p->creatureId, 24);
  ASSERT_EQ(p->creatureList->size(), 2u);
  // The returned pointer is the roster's own entry, so it is usable only while the profile keeps
  // that creature.
  EXPECT_EQ(p->creatureList->at(0), a);
  EXPECT_EQ(a->id, "creature23");
  EXPECT_EQ(a->category, 1);
  EXPECT_EQ(a->cost, 5);
  EXPECT_EQ(a->level, 1);
  EXPECT_EQ(a->location, 0);
  EXPECT_EQ(a->ex, 0);
  EXPECT_EQ(b->id, "creature24");
  EXPECT_EQ(b->cost, 8);
  // The caller saves: the store still has no creature.
  EXPECT_TRUE(UserProfileManager::loadProfile()->creatureList->empty());
}

// "creature1" is a prefix of "creature10", so a search by prefix or substring could return the
// wrong creature.
TEST_F(HelperCreatureTest, CreatureFromIdMatchesWholeIds) {
  storeRoster({creature("creature1", 0, 1), creature("creature10", 1, 0)});
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  eng::RefPtr<OwnedCreature> c = Helper::getCreatureFromId(*profile, "creature10");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->category, 1);
  EXPECT_EQ(c.get(), profile->creatureList->at(1));  // it belongs to the caller's copy
  EXPECT_EQ(Helper::getCreatureFromId(*profile, "creature1")->category, 0);
  EXPECT_FALSE(Helper::getCreatureFromId(*profile, "creature"));
  EXPECT_FALSE(Helper::getCreatureFromId(*profile, "creature100"));
}

// The rule is capacity >= team cost - replaced + added, with a capacity of 26 at player level 1.
// Replacing cost 5 with 18 gives 13 - 5 + 18 = 26 and fits; 19 gives 27 and does not. An id
// already in a slot skips the sum.
TEST_F(HelperCreatureTest, TeamCostCheck) {
  // In slots: species 1 (cost 5) and 2 (cost 8): 13. Out of the team: species 0.
  storeRoster(
      {creature("creatureA", 1, 1), creature("creatureB", 2, 2), creature("creatureC", 0, 0)});
  struct Case {
    int userLevel, replaced, added;
    const char* id;
    bool ok;
  } cases[] = {
      {1, 0, 13, "new", true},   // 26 >= 13 + 13
      {1, 0, 14, "new", false},  // 26 < 27
      {1, 5, 18, "new", true},   // a creature of cost 5 leaves the slot
      {1, 5, 19, "new", false},         {2, 0, 14, "new", true},  // the player level adds capacity
      {1, 0, 1000, "creatureB", true},   // already in the team: always fits
      {1, 0, 1000, "creatureC", false},  // in the roster but not in a slot
  };
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::checkCost(*profile, c.userLevel, c.replaced, c.added, c.id), c.ok)
        << c.userLevel << " " << c.replaced << " " << c.added << " " << c.id;
  }
}

// A location of 0 compares as neither less nor greater than any slot, so it splits the roster into
// parts: in {3, 0, 2, 1} only the last two change places. This comparison is no strict weak
// ordering (3 ties with 0 and 0 with 1, yet 1 is less than 3), so std::sort must not be given it.
TEST(HelperSortTest, TeamSlotOrderKeepsOthersInPlace) {
  struct Case {
    std::vector<int> locations;
    std::vector<int> order;  // input positions, sorted
  } cases[] = {
      {{4, 3, 2, 1}, {3, 2, 1, 0}},
      {{2, 1, 2}, {1, 0, 2}},        // equal slots keep their order
      {{3, 0, 2, 1}, {0, 1, 3, 2}},  // a creature without a slot is passed by nobody
      {{0, 0, 0}, {0, 1, 2}},
      {{1}, {0}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    auto array = eng::make<CreatureRoster>();
    for (size_t i = 0; i < c.locations.size(); ++i) {
      auto oc = eng::make<OwnedCreature>();
      oc->location = c.locations[i];
      // The id records the input position, so the order can be read back after sorting.
      oc->id = std::to_string(i);
      array->push_back(oc);
    }
    Helper::sortArray(array.get());
    std::vector<int> order;
    for (const auto& oc : *array) order.push_back(std::stoi(oc->id));
    EXPECT_EQ(order, c.order);
  }
  auto a = eng::make<OwnedCreature>();
  auto b = eng::make<OwnedCreature>();
  a->location = 1;
  b->location = 2;
  EXPECT_TRUE(Helper::less(a.get(), b.get()));
  EXPECT_FALSE(Helper::less(b.get(), a.get()));
  b->location = 0;
  EXPECT_FALSE(Helper::less(a.get(), b.get()));
  EXPECT_FALSE(Helper::less(b.get(), a.get()));
}

}  // namespace
