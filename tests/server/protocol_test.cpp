// Every request the game sends, built by the client's own builders and carried by the client's
// own HTTP transport to a real server on loopback, for each store; the answers are read the
// way the client reads them.
#include <cmath>
#include <functional>

#include "engine/services/http_client.h"
#include "engine/services/json.h"
#include "game/model/text_helper.h"
#include "game/services/basic_authorization.h"
#include "game/services/game_settings.h"
#include "game/services/online_helper.h"
#include "game/services/user_profile_manager.h"
#include "tests/server/server_test_env.h"

namespace servertest {
namespace {

class ProtocolTest : public StoreTest {
 protected:
  // The base URL is set through a static call and outlives the test body, so it is dropped here;
  // otherwise a later test in this process could aim at a port nobody serves any more.
  void TearDown() override { GameSettings::resetOverrides(); }
};

// The password follows the rule "pw-" plus the name, which the request loop repeats when it builds
// the credentials; change both together.
eng::RefPtr<UserProfile> profile(const std::string& user, int gold) {
  auto p = UserProfileManager::initUserProfile();
  p->username = user;
  p->password = "pw-" + user;
  p->gold = gold;
  p->isTutorial = true;
  // Quotes, a backslash and non-ASCII letters have to survive JSON escaping both ways; profileWith
  // compares the same text.
  p->email = "\"quoted\" \\ 龙骨";
  return p;
}

// Only the name and point vary. pvpNames checks flagLevel and creatureList against literals, so a
// change here needs one there.
online::PvpDocumentFields record(const std::string& user, int point) {
  online::PvpDocumentFields r;
  r.username = user;
  r.rating = 7;
  r.point = point;
  r.topRating = 3;
  r.energy = 19;
  r.maxEnergy = 20;
  r.flagLevel = 2;
  r.creatureList = "creature1_12_5_1_2_3_4_50;creature9_24_1_0_0_0_0_0;";
  return r;
}

eng::JsonValue json(const std::string& body) {
  eng::JsonValue v;
  EXPECT_TRUE(OnlineHelper::parseJsonAnswer(body, v)) << body;
  return v;
}

TEST_P(ProtocolTest, EveryRequestAsTheClientSendsIt) {
  TestServer server(*testStore);
  // Neither the builders nor the transport are handed an address, so it has to be set before the
  // step table is built.
  GameSettings::setServerBaseUrl(server.baseUrl());
  auto transport = eng::makeCurlTransport();

  const float oldTime = 1400000000.0f, interval = 300.0f;
  // Floats near 1400000000 are 128 apart, so adding 300 gives 1400000256, not 1400000300. The
  // expected value therefore goes through the client's own text conversion, then through a double
  // to an int, instead of being written out.
  const int expectedRecover =
      static_cast<int>(std::stod(TextHelper::floatToString(oldTime + interval)));

  struct Step {
    const char* name;
    eng::HttpRequest request;
    std::string user;  // whose credentials go along; empty for none
    int status;
    std::function<void(const std::string& body)> check;
  };
  auto none = [](const std::string& body) { EXPECT_EQ(body, ""); };
  auto count = [](int n) {
    return [n](const std::string& body) {
      EXPECT_EQ(body, std::to_string(n));
      EXPECT_EQ(OnlineHelper::parseNumberAnswer(body), n);
    };
  };
  auto profileWith = [](int gold, int energyRecover) {
    return [gold, energyRecover](const std::string& body) {
      eng::JsonValue docs = json(body);
      // A failed ASSERT leaves only this lambda; it guards docs[0], and the remaining steps still
      // run.
      ASSERT_EQ(docs.size(), 1u) << body;
      EXPECT_EQ(body.find("password"), std::string::npos) << "answers never carry passwords";
      UserProfile p;
      online::readProfileDocument(docs[0], p);
      EXPECT_EQ(p.username, "alice");
      EXPECT_EQ(p.gold, gold);
      EXPECT_EQ(p.energyRecover, energyRecover);
      EXPECT_EQ(p.email, "\"quoted\" \\ 龙骨");
      EXPECT_TRUE(p.isTutorial);
      // profile() leaves this list alone, so it is the one initUserProfile made, after a trip
      // through the server and back to text.
      EXPECT_EQ(UserProfileManager::ArrayToString(p.creatureList.get()),
                "creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_200;");
    };
  };
  // Expects exactly these records in this order. With projected set, each document may hold only
  // the name and point; without it, flagLevel and creatureList must come back too. An empty list
  // accepts just an empty array.
  auto pvpNames = [](std::vector<std::pair<std::string, int>> expected, bool projected) {
    return [expected, projected](const std::string& body) {
      eng::JsonValue docs = json(body);
      ASSERT_EQ(docs.size(), expected.size()) << body;
      for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(docs[i]["username"].asString(), expected[i].first) << body;
        EXPECT_EQ(docs[i]["point"].asInt(), expected[i].second) << body;
        if (projected) {
          EXPECT_EQ(docs[i].size(), 2u) << body;
        } else {
          EXPECT_EQ(docs[i]["flagLevel"].asInt(), 2);
          EXPECT_EQ(docs[i]["creatureList"].asString(),
                    "creature1_12_5_1_2_3_4_50;creature9_24_1_0_0_0_0_0;");
        }
      }
      if (projected && !expected.empty()) {
        // The parsed checks above do not look at field order, so it is checked on the text: rfind
        // with position 0 matches only at the start.
        EXPECT_EQ(body.rfind("[{\"username\":", 0), 0u) << body;
      }
    };
  };

  auto alice = profile("alice", 80000);
  auto aliceRicher = profile("alice", 123);
  // The steps share one store and build on those before them, so order matters. With alice at
  // 1000, bob at 1005 and carol at 990, countPvpAbove(1000) is 2 because 1000 itself counts, while
  // countPvpBetween(990, 1010) is 2 because 990 does not. Opponents come two at a time by rising
  // point: carol and alice, then alice and bob after skipping one. Once alice has 1015 she alone
  // is above 1010 and leads the top list.
  std::vector<Step> steps = {
      {"findProfile of a new account", OnlineHelper::findProfile("alice"), "", 200,
       [](const std::string& body) { EXPECT_EQ(json(body).size(), 0u) << body; }},
      {"insertProfile", OnlineHelper::insertProfile(*alice), "alice", 200, none},
      {"insertProfile bob", OnlineHelper::insertProfile(*profile("bob", 1)), "bob", 200, none},
      {"insertProfile carol", OnlineHelper::insertProfile(*profile("carol", 1)), "carol", 200,
       none},
      {"findProfile", OnlineHelper::findProfile("alice"), "alice", 200, profileWith(80000, 0)},
      {"updateProfile", OnlineHelper::updateProfile(*aliceRicher), "alice", 200, none},
      {"findProfile after the update", OnlineHelper::findProfile("alice"), "alice", 200,
       profileWith(123, 0)},
      {"setRecoverTime", OnlineHelper::setRecoverTime("alice", "energyRecover", oldTime, interval),
       "alice", 200, none},
      {"findProfile after setRecoverTime", OnlineHelper::findProfile("alice"), "alice", 200,
       profileWith(123, expectedRecover)},
      {"findPvpRecord without a record", OnlineHelper::findPvpRecord("alice"), "", 200,
       pvpNames({}, false)},
      {"insertPvpRecord", OnlineHelper::insertPvpRecord(record("alice", 1000)), "alice", 200, none},
      {"insertPvpRecord bob", OnlineHelper::insertPvpRecord(record("bob", 1005)), "bob", 200, none},
      {"insertPvpRecord carol", OnlineHelper::insertPvpRecord(record("carol", 990)), "carol", 200,
       none},
      {"findPvpRecord", OnlineHelper::findPvpRecord("alice"), "", 200,
       pvpNames({{"alice", 1000}}, false)},
      {"countPvpAbove", OnlineHelper::countPvpAbove(1000), "", 200, count(2)},
      {"countPvpBetween", OnlineHelper::countPvpBetween(990, 1010), "", 200, count(2)},
      {"findPvpOpponents", OnlineHelper::findPvpOpponents(980, 1020, 0), "", 200,
       pvpNames({{"carol", 990}, {"alice", 1000}}, false)},
      {"findPvpOpponents skipping one", OnlineHelper::findPvpOpponents(980, 1020, 1), "", 200,
       pvpNames({{"alice", 1000}, {"bob", 1005}}, false)},
      {"updatePvpRecord", OnlineHelper::updatePvpRecord(record("alice", 1015)), "alice", 200, none},
      {"countPvpAbove after the update", OnlineHelper::countPvpAbove(1010), "", 200, count(1)},
      {"findPvpTop5", OnlineHelper::findPvpTop5(), "", 200,
       pvpNames({{"alice", 1015}, {"bob", 1005}, {"carol", 990}}, true)},
  };

  for (Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Steps with no user are sent without credentials, and the server has to answer them all the
    // same.
    if (!step.user.empty())
      step.request.headers.push_back(
          online::basicAuthorizationHeader(step.user, "pw-" + step.user));
    eng::HttpResponse response = transport->perform(step.request, 5000, 15000);
    EXPECT_EQ(response.responseCode, step.status) << response.data;
    step.check(response.data);
  }

  // The clock: a decimal number of seconds that the test clock moves by days.
  for (double offset : {0.0, 3 * 86400.0}) {
    server.clock().setOffset(offset);
    eng::HttpResponse response = transport->perform(OnlineHelper::getServerTime(), 5000, 15000);
    ASSERT_EQ(response.responseCode, 200);
    const double now = OnlineHelper::parseNumberAnswer(response.data);
    // The test reads the clock after the answer has travelled, and the answer has whole seconds,
    // so the two may differ slightly.
    EXPECT_NEAR(now, server.clock().now(), 2.0);
    EXPECT_EQ(response.data.find_first_not_of("0123456789"), std::string::npos) << response.data;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ProtocolTest,
                         testing::Values(StoreKind::Sqlite, StoreKind::Postgres), kindName);

}  // namespace
}  // namespace servertest
