// The PvP rules (reward, settlement, challenges, the opposing team) and the reading of other
// players' records.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/services/json.h"
#include "game/rules/pvp.h"
#include "game/services/pvp_helper.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/data/game_test_env.h"

namespace {

using namespace rules::pvp;

// The energy and gold are what rankReward should return for that rank.
struct RewardCase {
  int rank, energy, gold;
};

TEST(PvpRules, RankRewardByTable) {
  // Ranks 1 to 3 have their own amounts and 4 and 10 share one. From 11 on the amounts shrink with
  // the rank, yet the largest int still earns 5 energy and 500 gold. Zero and negative ranks earn
  // nothing. 999999 is the rating that buildFromProfile gives a new record.
  const RewardCase cases[] = {{1, 100, 15000}, {2, 70, 8000},   {3, 50, 5000},
                              {4, 35, 3000},   {10, 35, 3000},  {11, 29, 2610},
                              {20, 22, 2065},  {100, 13, 1200}, {999999, 5, 507},
                              {0, 0, 0},       {-3, 0, 0},      {2147483647, 5, 500}};
  for (const RewardCase& c : cases) {
    const Reward r = rankReward(c.rank);
    EXPECT_EQ(r.energy, c.energy) << "rank " << c.rank;
    EXPECT_EQ(r.gold, c.gold) << "rank " << c.rank;
  }
}

// Both loss and win are resulting points, not changes: 985 is what remains of 1000 after a defeat.
struct Settle {
  int own, opponent, loss, win;
};

TEST(PvpRules, LossBookedAndWinByTheOpponentsDistance) {
  // The distance counts in whole steps of 400, so opponents at 601, 1000 and 1399 settle alike
  // against 1000. At 1400 the expected score is 1/11 and 30/11 is about 2.7: the loss gives 997.3,
  // kept as 997, and the win 1027.3, kept as 1027. In each row the win lies 30 above the loss. The
  // last two rows show that points may go below zero and that an extreme distance still gives a
  // finite result.
  const Settle cases[] = {
      {1000, 1000, 985, 1015}, {1000, 1399, 985, 1015}, {1000, 601, 985, 1015},
      {1000, 1400, 997, 1027}, {1000, 1799, 997, 1027}, {1000, 1800, 999, 1029},
      {1000, 2199, 999, 1029}, {1000, 600, 972, 1002},  {1000, 201, 972, 1002},
      {1000, 200, 970, 1000},  {10, 10, -5, 25},        {-100000, 100000, -100000, -99970},
  };
  for (const Settle& c : cases) {
    EXPECT_EQ(lossPoint(c.own, c.opponent), c.loss) << c.own << " vs " << c.opponent;
    // The win is reckoned from the point held before the fight, not from the booked one: 1000
    // becomes 1015, although 985 was stored meanwhile.
    EXPECT_EQ(winPoint(c.own, c.opponent), c.win) << c.own << " vs " << c.opponent;
  }
  EXPECT_DOUBLE_EQ(expectedScore(1000, 1000), 0.5);
  EXPECT_DOUBLE_EQ(expectedScore(1000, 1400), 1.0 / 11);
  EXPECT_DOUBLE_EQ(expectedScore(1000, 600), 10.0 / 11);
}

TEST(PvpRules, RankAfterACount) {
  // The flag tells whether the fight was won. A winner is not yet among the records counted, so
  // five at or above make rank 6; after a defeat the count stands as it is.
  EXPECT_EQ(rankAfter(5, true), 6);
  EXPECT_EQ(rankAfter(5, false), 5);
  EXPECT_EQ(rankAfter(0, true), 1);
  // A negative count becomes 0, and the largest int is not raised, since adding one would
  // overflow.
  EXPECT_EQ(rankAfter(-2, false), 0);
  EXPECT_EQ(rankAfter(2147483647, true), 2147483647);
}

TEST(PvpRules, TheRewardIsCollectedOnceADayAndWaitsAtFullEnergy) {
  // Rank 1 brings 100 energy and 15000 gold, so 119 becomes 219 and 500 becomes 15500. The day's
  // mark is appended to levelTimes, and the level entry already there has to survive.
  Collect c = collectReward(1, 119, 500, "_level3_");
  EXPECT_EQ(c.result, Collect::Result::kDone);
  EXPECT_EQ(c.energy, 219);
  EXPECT_EQ(c.gold, 15500);
  EXPECT_EQ(c.levelTimes, "_level3__pvpReword_");
  EXPECT_TRUE(rewardCollectedToday(c.levelTimes));

  // Energy is below 120 here, so it is the mark in levelTimes that refuses the second collection.
  c = collectReward(1, 100, 500, "_level3__pvpReword_");
  EXPECT_EQ(c.result, Collect::Result::kAlreadyCollected);
  EXPECT_EQ(c.energy, 100);
  EXPECT_EQ(c.levelTimes, "_level3__pvpReword_");

  c = collectReward(1, 120, 500, "");
  EXPECT_EQ(c.result, Collect::Result::kEnergyFull);
  EXPECT_EQ(c.energy, 120);
  EXPECT_EQ(c.gold, 500);
  // Above the full mark there is no cap.
  c = collectReward(2, 121, 0, "");
  EXPECT_EQ(c.result, Collect::Result::kDone);
  EXPECT_EQ(c.energy, 191);
  // Without a rank there is nothing to collect, and the day's reward waits.
  for (int rank : {0, -1}) {
    c = collectReward(rank, 10, 10, "_level3_");
    EXPECT_EQ(c.result, Collect::Result::kNotRanked) << rank;
    EXPECT_EQ(c.energy, 10);
    EXPECT_EQ(c.gold, 10);
    EXPECT_EQ(c.levelTimes, "_level3_");
  }
  // Gold that would overflow saturates.
  EXPECT_EQ(collectReward(1, 0, 2147483000, "").gold, 2147483647);
}

TEST(PvpRules, ChallengesAreBoughtBelowTwenty) {
  struct Case {
    int challenges, cash;
    Purchase::Result result;
    int afterChallenges, afterCash;
  } cases[] = {{19, 5, Purchase::Result::kDone, 22, 4}, {0, 1, Purchase::Result::kDone, 3, 0},
               {20, 5, Purchase::Result::kFull, 20, 5}, {22, 5, Purchase::Result::kFull, 22, 5},
               {5, 0, Purchase::Result::kNoCash, 5, 0}, {5, -3, Purchase::Result::kNoCash, 5, -3}};
  for (const Case& c : cases) {
    const Purchase p = buyChallenges(c.challenges, c.cash);
    EXPECT_EQ(p.result, c.result) << c.challenges << " " << c.cash;
    EXPECT_EQ(p.challenges, c.afterChallenges) << c.challenges << " " << c.cash;
    EXPECT_EQ(p.cash, c.afterCash) << c.challenges << " " << c.cash;
  }
}

TEST(PvpRules, TheOpposingTeamTakesTheFirstKnownCreatureOfEachSlotInRecordOrder) {
  eng::RefPtr<CreatureRoster> roster = UserProfileManager::StringToArray(
      "creature1_5_3_2_0_0_0_0;"    // slot 2
      "creature2_6_4_0_0_0_0_0;"    // no slot
      "creature3_91_9_4_1_2_3_0;"   // slot 4
      "creature4_7_5_2_0_0_0_0;"    // slot 2 again: left out
      "creature5_92_5_1_0_0_0_0;"   // no such species
      "creature6_8_6_1_0_0_0_0;"    // slot 1
      "creature7_9_6_3_0_0_0_0;");  // slot 3
  // The second argument is the first species number that does not exist: 91 is taken and 92 is
  // left out.
  const std::vector<battle::CreatureSpec> team = opponentSpecs(roster.get(), 92);
  ASSERT_EQ(team.size(), 4u);
  // The team keeps the order of the record and is not sorted by slot.
  const int slots[] = {2, 4, 1, 3}, species[] = {5, 91, 8, 9};
  for (size_t i = 0; i < team.size(); ++i) {
    EXPECT_EQ(team[i].slot, slots[i]);
    EXPECT_EQ(team[i].category, species[i]);
    EXPECT_EQ(team[i].dropCategory, -1);
  }
  EXPECT_EQ(team[1].addDamage, 1);
  EXPECT_EQ(team[1].addHp, 2);
  EXPECT_EQ(team[1].addSpeed, 3);
  EXPECT_TRUE(opponentSpecs(nullptr, 92).empty());
  // teamMembers drops just creature2, which has no slot. The repeated slot and the unknown species
  // stay in, as those are filtered by opponentSpecs.
  EXPECT_EQ(teamMembers(roster.get())->size(), 6u);
}

class PvpRecords : public gametest::GameTestEnv {};

eng::JsonValue json(const std::string& text) {
  eng::JsonValue v;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. After a
  // parse error the test is marked failed but runs on with the value.
  EXPECT_TRUE(eng::JsonValue::parse(text, v, error)) << error;
  return v;
}

TEST_F(PvpRecords, AStoredRecordReadsBackAsItWasWritten) {
  auto r = eng::make<PvpData>();
  r->username = "a\"b";
  r->point = 1015;
  r->rating = 3;
  r->topRating = 2;
  r->energy = 19;
  r->flagLevel = 4;
  r->creatureList = UserProfileManager::StringToArray("creature1_12_5_1_0_0_0_7;");
  // maxEnergy is not set above, so the 20 in the text is the default of PvpData.
  const std::string doc = PvpHelper::postAllDataFromProfile(*r);
  EXPECT_EQ(doc,
            "\"docs\" : {\"username\" : \"a\\\"b\",\"rating\" : 3,\"point\" : 1015,"
            "\"topRating\" : 2,\"energy\" : 19,\"maxEnergy\" : 20,\"flagLevel\" : 4,"
            "\"creatureList\" : \"creature1_12_5_1_0_0_0_7;\"}");
  // The text is a bare "docs" member without outer braces, so they are added here to make it
  // parse.
  eng::RefPtr<PvpData> back = PvpHelper::readRecord(json("{" + doc + "}")["docs"]);
  EXPECT_EQ(back->username, r->username);
  // Writing the record again compares all the written fields at once, the creature list included.
  EXPECT_EQ(PvpHelper::postAllDataFromProfile(*back), doc);
}

TEST_F(PvpRecords, ANewRecordHasItsDefaultsAndTheNewDaysRefillOnce) {
  eng::RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  p->username = "me";
  p->buildingFlag = 3;
  eng::RefPtr<PvpData> r = PvpHelper::buildFromProfile(*p);
  EXPECT_EQ(r->point, 1000);
  EXPECT_EQ(r->energy, 20);
  EXPECT_EQ(r->maxEnergy, 20);
  EXPECT_EQ(r->rating, 999999);
  EXPECT_EQ(r->topRating, 999999);
  EXPECT_EQ(r->flagLevel, 3);
  EXPECT_EQ(r->creatureList->size(), p->creatureList->size());
  // A copy: changing the record leaves the profile's roster alone.
  r->creatureList->at(0)->level = 50;
  EXPECT_EQ(p->creatureList->at(0)->level, 1);

  // A missing maxEnergy reads as 0, so the 20 after the refill does not come from the record's own
  // field.
  auto loaded = PvpHelper::readRecord(json(R"({"energy": 2})"));
  // recoverEnery returns a reference to a flag that outlives the call. applyNewDay clears it when
  // it refills, which is why the second call leaves the energy at 2.
  PvpHelper::recoverEnery() = true;
  PvpHelper::applyNewDay(*loaded);
  EXPECT_EQ(loaded->energy, 20);
  EXPECT_FALSE(PvpHelper::recoverEnery());
  loaded->energy = 2;
  PvpHelper::applyNewDay(*loaded);
  EXPECT_EQ(loaded->energy, 2);
}

// The cases fill this struct by position, so the order of its members must match the rows. The
// numbers are the values expected after reading.
struct HostileDoc {
  const char* what;
  const char* json;
  int point, rating, topRating, energy, maxEnergy, flagLevel;
  size_t creatures;
  const char* username;
};

TEST_F(PvpRecords, AnotherPlayersRecordIsBroughtIntoRange) {
  const HostileDoc cases[] = {
      {"empty object", "{}", 0, 0, 0, 0, 0, 0, 0, ""},
      {"not an object", "[1,2,3]", 0, 0, 0, 0, 0, 0, 0, ""},
      {"huge numbers",
       R"({"point":1e300,"rating":-1e300,"topRating":99999999999,"energy":4e9,)"
       R"("maxEnergy":-5,"flagLevel":100})",
       100000, 0, 999999, 1000, 0, 10, 0, ""},
      {"wrong kinds",
       R"({"point":"1200","rating":[3],"flagLevel":true,"username":5,"creatureList":7})", 0, 0, 0,
       0, 0, 0, 0, ""},
      {"garbage creatures",
       R"({"creatureList":"x;;;a_b_c;creature1_5_99999_7_-4_9_1_0;creature2_3_1_2_0_0_0_0;"})", 0,
       0, 0, 0, 0, 0, 2, ""},
  };
  // Numbers beyond a limit move to the nearest end, such as a point of 1e300 to 100000 and a
  // maxEnergy of -5 to 0. A value of the wrong kind is not converted: the text "1200" reads as 0.
  // Of the garbage creatures two remain, since a creature with numbers out of range is corrected
  // and kept.
  for (const HostileDoc& c : cases) {
    eng::RefPtr<PvpData> r = PvpHelper::readRecord(json(c.json));
    EXPECT_EQ(r->point, c.point) << c.what;
    EXPECT_EQ(r->rating, c.rating) << c.what;
    EXPECT_EQ(r->topRating, c.topRating) << c.what;
    EXPECT_EQ(r->energy, c.energy) << c.what;
    EXPECT_EQ(r->maxEnergy, c.maxEnergy) << c.what;
    EXPECT_EQ(r->flagLevel, c.flagLevel) << c.what;
    // The list exists even when the document has none; the check is fatal because the lines below
    // dereference it.
    ASSERT_NE(r->creatureList, nullptr) << c.what;
    EXPECT_EQ(r->creatureList->size(), c.creatures) << c.what;
    EXPECT_EQ(r->username, c.username) << c.what;
    for (const auto& creature : r->creatureList->items()) {
      EXPECT_GE(creature->location, 0) << c.what;
      EXPECT_LE(creature->location, 4) << c.what;
      EXPECT_LE(creature->level, CreatureLimits::kMaxLevel) << c.what;
      EXPECT_GE(creature->addDamage, 0) << c.what;
    }
  }
  // A name longer than any account's is cut to the limit.
  EXPECT_EQ(
      PvpHelper::readRecord(json("{\"username\":\"" + std::string(76, 'a') + "\"}"))->username,
      std::string(64, 'a'));
  // Two letters and 25 three-byte characters: cut after the 20th character, not inside the 21st.
  std::string wide = "ab";
  for (int i = 0; i < 25; ++i) wide += "龙";
  // The limit of 64 is in bytes: 2 + 20 * 3 = 62, and the 21st character would end at byte 65.
  EXPECT_EQ(PvpHelper::readRecord(json("{\"username\":\"" + wide + "\"}"))->username,
            wide.substr(0, 62));
  // A roster too long for any record the server keeps is not decoded at all.
  std::string many;
  // Each entry is well formed by itself, so an empty list can only come from the length, here over
  // 130000 characters.
  for (int i = 0; i < 5000; ++i) many += "creature" + std::to_string(i) + "_1_1_0_0_0_0_0;";
  EXPECT_TRUE(
      PvpHelper::readRecord(json("{\"creatureList\":\"" + many + "\"}"))->creatureList->empty());
}

TEST_F(PvpRecords, AFindAnswerHoldsOnlyObjects) {
  // The number and the string are passed over without spoiling the two objects around them. Text
  // that does not parse, or whose top level is not an array, gives an empty list.
  EXPECT_EQ(PvpHelper::documentsOf(R"([{"point":1},2,"x",{"point":3}])").size(), 2u);
  EXPECT_TRUE(PvpHelper::documentsOf("not json").empty());
  EXPECT_TRUE(PvpHelper::documentsOf(R"({"point":1})").empty());
  EXPECT_TRUE(PvpHelper::documentsOf("").empty());
}

}  // namespace
