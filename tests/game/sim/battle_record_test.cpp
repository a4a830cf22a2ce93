/*
 * Checks the two text forms of battle input data. A setup written as a JSON record must read back
 * equal and write out again to the same bytes, and numbers beyond the creature limits are cut down
 * when the record becomes a fight. Broken records are refused with a telling message and leave the
 * output untouched. The short frame:kind text is parsed separately, one input at a time. One
 * filled setup serves both as the source of the round trips and as the mark against which an
 * untouched output is compared.
 */
#include "game/rules/battle_record.h"

#include <gtest/gtest.h>

#include "game/screens/battle/fight_setup.h"
#include "tests/support/param_name.h"

namespace {

BattleSetup sample() {
  BattleSetup s;
  s.seed = 18446744073709551615ull;  // survives although no JSON number could hold it
  s.stage = 57;
  s.enemies = "Dragon_5_0_0.3;empty;Corpse_4_0_0.1";
  s.team = {"1_0_10_1_0_0_0_0", "2_48_10_2_3_4_5_100"};
  s.flagLevel = 3;
  s.castleLevel = 10;
  s.speed = 2;
  // Inputs must stand in frame order, but two may share a frame: both entries at 900 have to come
  // back, and in this order, for the setups to compare equal.
  s.inputs = {{120, BattleInput::Kind::kSpeed, 3},
              {900, BattleInput::Kind::kRevive, 0},
              {900, BattleInput::Kind::kSurrender, 0}};
  return s;
}

TEST(BattleRecord, RoundTripsEveryField) {
  BattleSetup s = sample(), back;
  std::string err;
  ASSERT_TRUE(readBattleRecord(writeBattleRecord(s), back, err)) << err;
  EXPECT_EQ(back, s);
  // The text is stable: writing what was read gives the same bytes.
  EXPECT_EQ(writeBattleRecord(back), writeBattleRecord(s));
}

TEST(BattleRecord, TheLastFrameOfTheRangeRoundTrips) {
  BattleSetup s = sample(), back;
  // kMaxFrame is 9007199254740992, which is 2^53. Up to there a double holds every whole number
  // exactly; one higher would round back to the same value, so the range ends here and includes
  // its end.
  s.inputs = {{BattleInput::kMaxFrame, BattleInput::Kind::kRevive, 0}};
  std::string err;
  ASSERT_TRUE(readBattleRecord(writeBattleRecord(s), back, err)) << err;
  EXPECT_EQ(back, s);
}

TEST(BattleRecord, TeamNumbersAreHeldToTheCreatureLimits) {
  BattleSetup s = sample();
  s.enemies.clear();
  // Level, the three growth figures and the experience are all the largest 32-bit int. The load
  // must succeed and lower each to its own limit; refusing the record, or keeping the raw number,
  // fails the test.
  s.team = {"1_0_2147483647_1_2147483647_2147483647_2147483647_2147483647"};
  FightSetup fs;
  std::string err;
  ASSERT_TRUE(FightSetup::fromRecord(s, fs, err)) << err;
  const OwnedCreature& c = *fs.team->at(0);
  EXPECT_EQ(c.level, CreatureLimits::kMaxLevel);
  EXPECT_EQ(c.addDamage, CreatureLimits::kMaxGrowthPoints);
  EXPECT_EQ(c.addHp, CreatureLimits::kMaxGrowthPoints);
  EXPECT_EQ(c.addSpeed, CreatureLimits::kMaxGrowthPoints);
  EXPECT_EQ(c.ex, CreatureLimits::kMaxExperience);
}

// One broken record. Only a part of the message is given, so the rest of the wording can change
// without touching the table.
struct BadRecord {
  const char* text;
  const char* error;  // part of the message
};

class BattleRecordErrors : public testing::TestWithParam<BadRecord> {};

TEST_P(BattleRecordErrors, AreRefusedWithTheReason) {
  // Starts from a filled setup, not an empty one: a reader that cleared or partly filled its
  // output before finding the error would show up in the last comparison.
  BattleSetup out = sample();
  std::string err;
  EXPECT_FALSE(readBattleRecord(GetParam().text, out, err));
  EXPECT_NE(err.find(GetParam().error), std::string::npos) << err;
  EXPECT_EQ(out, sample()) << "a refused record leaves the setup as it was";
}

// The valid start of a record, left open after a comma so that a case can add the rest by joining
// string literals. With format, rules, seed and stage in order, the refusal must come from what
// the case adds. The seed is quoted, since a bare number is refused.
#define HEAD R"({"format": 1, "rules": 2, "seed": "5", "stage": 1, )"
// Each full record has one fault, so the message can be tied to it. The frame cases surround the
// limit: 9007199254740994 is the next double above 2^53, while 9007199254740993 would round down
// to the limit if read as a double and so could not show the refusal. The others are 2^64, a huge
// exponent, a fraction and a negative number.
INSTANTIATE_TEST_SUITE_P(
    Cases, BattleRecordErrors,
    testing::Values(
        BadRecord{"{", "JSON parse error"}, BadRecord{"[1]", "JSON object"},
        BadRecord{R"({"format": 1})", "missing member \"rules\""},
        BadRecord{R"({"format": 2, "rules": 2, "seed": "5", "stage": 1, "team": [], "inputs": []})",
                  "unsupported record format 2"},
        BadRecord{R"({"format": 1, "rules": 9, "seed": "5", "stage": 1, "team": [], "inputs": []})",
                  "rules version 9"},
        BadRecord{R"({"format": 1, "rules": 2, "seed": 5, "stage": 1, "team": [], "inputs": []})",
                  "\"seed\" must be a decimal text"},
        BadRecord{HEAD R"("team": [1], "inputs": []})", "team entry 0 is not a text"},
        BadRecord{HEAD R"("team": [], "inputs": [{"frame": 3, "kind": "jump"}]})",
                  "input 0: \"kind\""},
        BadRecord{HEAD R"("team": [], "inputs": [{"frame": 9, "kind": "surrender"},
                                                             {"frame": 3, "kind": "surrender"}]})",
                  "frame order"},
        BadRecord{HEAD R"("team": [], "inputs": [{"frame": 3, "kind": "speed", "value": 4}]})",
                  "a speed is 1, 2 or 3"},
        BadRecord{HEAD R"("team": [], "speed": 0, "inputs": []})", "\"speed\" must be"},
        // Frames beyond a uint64 (or fractions) were converted unchecked and re-recorded as 0.
        BadRecord{HEAD
                  R"("team": [], "inputs": [{"frame": 18446744073709551616, "kind": "revive"}]})",
                  "input 0: \"frame\" must be a whole frame number 0..9007199254740992"},
        BadRecord{HEAD R"("team": [], "inputs": [{"frame": 1e300, "kind": "revive"}]})",
                  "\"frame\" must be a whole frame number"},
        BadRecord{HEAD R"("team": [], "inputs": [{"frame": 9007199254740994, "kind": "revive"}]})",
                  "\"frame\" must be a whole frame number"},
        BadRecord{HEAD R"("team": [], "inputs": [{"frame": 2.5, "kind": "revive"}]})",
                  "\"frame\" must be a whole frame number"},
        BadRecord{HEAD R"("team": [], "inputs": [{"frame": -1, "kind": "revive"}]})",
                  "\"frame\" must be a whole frame number"}),
    testsupport::ReadableName());
#undef HEAD

// A refused text has no result to compare, so such cases leave want empty and the test looks at it
// only when ok is true.
struct InputCase {
  const char* text;
  bool ok;
  BattleInput want;
};

class BattleInputParse : public testing::TestWithParam<InputCase> {};

TEST_P(BattleInputParse, ReadsTheCommandLineForm) {
  BattleInput in;
  std::string err;
  EXPECT_EQ(parseBattleInput(GetParam().text, in, err), GetParam().ok) << err;
  if (GetParam().ok) {
    EXPECT_EQ(in, GetParam().want);
  }
}

// The text form is stricter than a double: 9007199254740993 must be refused, though converting it
// to a double would give the accepted limit. In "12:speed=22" the first digit alone would be a
// valid speed, so the whole value has to count. "12" has a frame but no kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, BattleInputParse,
    testing::Values(InputCase{"120:speed=3", true, {120, BattleInput::Kind::kSpeed, 3}},
                    InputCase{"9007199254740992:revive",
                              true,
                              {BattleInput::kMaxFrame, BattleInput::Kind::kRevive, 0}},
                    InputCase{"9007199254740993:revive", false, {}},
                    InputCase{"0:surrender", true, {0, BattleInput::Kind::kSurrender, 0}},
                    InputCase{"77:revive", true, {77, BattleInput::Kind::kRevive, 0}},
                    InputCase{"77:speed=4", false, {}}, InputCase{"-1:revive", false, {}},
                    InputCase{"x:revive", false, {}}, InputCase{"12", false, {}},
                    InputCase{"12:speed=22", false, {}}, InputCase{"12:dance", false, {}}),
    testsupport::ReadableName());

}  // namespace
