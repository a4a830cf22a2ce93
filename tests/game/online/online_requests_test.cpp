// Requests to the game server, byte for byte, and the answer handling common to all handlers.
#include "game/services/online_helper.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/data/game_test_env.h"

namespace {

class OnlineRequestTest : public gametest::GameTestEnv {
 protected:
  void SetUp() override {
    GameTestEnv::SetUp();
    GameSettings::setServerBaseUrl("http://srv:7");
  }
};

// The fields all hold different values, so two members swapped in the document would show up.
online::PvpDocumentFields pvpRecord() {
  online::PvpDocumentFields r;
  r.username = "u1";
  r.rating = 1500;
  r.point = 20;
  r.topRating = 1600;
  r.energy = 5;
  r.maxEnergy = 10;
  r.flagLevel = 3;
  r.creatureList = "creature1_0_1_1_0_0_0_0;";
  return r;
}

// The document expected for pvpRecord(), with its exact spacing. The insert and update rows both
// use it, so a change to the record has to be made here too.
const char* const kPvpDoc =
    "{\"username\" : \"u1\",\"rating\" : 1500,\"point\" : 20,\"topRating\" : 1600,"
    "\"energy\" : 5,\"maxEnergy\" : 10,\"flagLevel\" : 3,"
    "\"creatureList\" : \"creature1_0_1_1_0_0_0_0;\"}";

// The bounds differ between the queries: countPvpAbove(300) includes 300 ($gte), while
// countPvpBetween(-5, 200) leaves out both -5 and 200. In findPvpOpponents(100, 200, 3) the 3 is
// the number of records to skip, and the limit is 2 whatever the arguments here.
TEST_F(OnlineRequestTest, EveryRequestByName) {
  using Method = eng::HttpRequest::Method;
  // The requests are built while the array is initialized, after SetUp has set the address. The
  // body is a std::string because the insert and update rows join kPvpDoc into it at run time.
  struct Case {
    const char* name;
    eng::HttpRequest request;
    const char* url;
    std::string body;
  } cases[] = {
      {"findProfile", OnlineHelper::findProfile("u1"), "http://srv:7/db/find",
       "{\"data\" :{\"query\" : {\"username\" : \"u1\"}}}"},
      {"findPvpRecord", OnlineHelper::findPvpRecord("u1"), "http://srv:7/pvp/find",
       "{\"data\" :{\"query\" : {\"username\" : \"u1\"}}}"},
      {"insertPvpRecord", OnlineHelper::insertPvpRecord(pvpRecord()), "http://srv:7/pvp/insert",
       std::string("{\"data\" :{\"docs\" : ") + kPvpDoc + "}}"},
      {"updatePvpRecord", OnlineHelper::updatePvpRecord(pvpRecord()), "http://srv:7/pvp/update",
       std::string("{\"data\" :{\"selector\" : {\"username\" : \"u1\"},\"document\" : ") + kPvpDoc +
           "}}"},
      {"countPvpAbove", OnlineHelper::countPvpAbove(300), "http://srv:7/pvp/count",
       "{\"data\" :{\"query\" : {\"point\" :{\"$gte\":300}}}}"},
      {"countPvpBetween", OnlineHelper::countPvpBetween(-5, 200), "http://srv:7/pvp/count",
       "{\"data\" :{\"query\" : {\"point\" :{\"$gt\":-5,\"$lt\":200}}}}"},
      {"findPvpOpponents", OnlineHelper::findPvpOpponents(100, 200, 3), "http://srv:7/pvp/find",
       "{\"data\" :{\"query\" : {\"point\" :{\"$gt\":100,\"$lt\":200}},"
       "\"options\" : {\"skip\":3,\"limit\":2}}}"},
      {"findPvpTop5", OnlineHelper::findPvpTop5(), "http://srv:7/pvp/find",
       "{\"data\" :{\"options\" : {\"sort\": {\"point\": -1},\"limit\":5,"
       "\"fields\":{\"point\":1,\"username\":1,\"_id\":0}}}}"},
      // Added in 32-bit floats: 1400000000 + 300 is 1400000256 there.
      {"setRecoverTime", OnlineHelper::setRecoverTime("u1", "energyRecover", 1400000000.0f, 300.0f),
       "http://srv:7/db/update",
       "{\"data\" :{[{\"selector\" : {\"username\" : \"u1\"},"
       "{\"document\" : {\"$set\" : {\"energyRecover\" : \"1400000256.00\" }}}}]}}"},
      {"setRecoverTime small",
       OnlineHelper::setRecoverTime("u1", "buildingNestRecover", 100.5f, 0.25f),
       "http://srv:7/db/update",
       "{\"data\" :{[{\"selector\" : {\"username\" : \"u1\"},"
       "{\"document\" : {\"$set\" : {\"buildingNestRecover\" : \"100.75\" }}}}]}}"},
  };
  // Method, headers and tag are the same for every row, so they are checked here and not listed in
  // the table.
  for (const auto& c : cases) {
    EXPECT_EQ(c.request.url, c.url) << c.name;
    EXPECT_EQ(c.request.method, Method::Post) << c.name;
    EXPECT_EQ(c.request.headers,
              std::vector<std::string>{"Content-Type: application/json; charset=utf-8"})
        << c.name;
    EXPECT_EQ(c.request.tag, "POST") << c.name;
    EXPECT_EQ(c.request.body, c.body) << c.name;
  }

  // The time request differs from all the rows above: a GET with no headers, no body and no tag.
  // Without a tag, readAnswer writes no "completed" line for its answer.
  eng::HttpRequest time = OnlineHelper::getServerTime();
  EXPECT_EQ(time.url, "http://srv:7/time/");
  EXPECT_EQ(time.method, Method::Get);
  EXPECT_TRUE(time.headers.empty());
  EXPECT_EQ(time.body, "");
  EXPECT_EQ(time.tag, "");
}

TEST_F(OnlineRequestTest, BaseUrlSettingLosesItsTrailingSlash) {
  GameSettings::setServerBaseUrl("http://srv:7/");
  EXPECT_EQ(OnlineHelper::findProfile("u").url, "http://srv:7/db/find");
  // Clears the address set before, so that the stored one is used. Its port 443 is kept as
  // written, although it is the default for https.
  GameSettings::setServerBaseUrl(std::nullopt);
  store().setString(GameSettings::kServerBaseUrlKey, "https://stored.example:443");
  EXPECT_EQ(OnlineHelper::getServerTime().url, "https://stored.example:443/time/");
}

// A transport that notes the time-outs each request is sent with.
class TimeoutProbe : public eng::HttpTransport {
 public:
  // Reports success at once without touching the network, so the send ends and waitIdle can
  // return.
  eng::HttpResponse perform(const eng::HttpRequest&, long connectMs, long totalMs) override {
    connect = connectMs;
    total = totalMs;
    eng::HttpResponse r;
    r.responseCode = 200;
    r.succeed = true;
    return r;
  }
  // Atomic, so that perform may write them on a different thread from the one the test reads them
  // on.
  std::atomic<long> connect{0}, total{0};
};

TEST_F(OnlineRequestTest, HttpTimeoutsAreSettingsWithDefaults) {
  EXPECT_EQ(GameSettings::httpConnectTimeoutMs(), GameSettings::kDefaultHttpConnectTimeoutMs);
  EXPECT_EQ(GameSettings::httpTotalTimeoutMs(), GameSettings::kDefaultHttpTotalTimeoutMs);
  store().setInt(GameSettings::kHttpConnectTimeoutKey, 1234);
  // A text that is no number falls back to the default, and so does the negative number stored
  // further down; neither may reach the client.
  store().setString(GameSettings::kHttpTotalTimeoutKey, "not a number");
  EXPECT_EQ(GameSettings::httpConnectTimeoutMs(), 1234);
  EXPECT_EQ(GameSettings::httpTotalTimeoutMs(), GameSettings::kDefaultHttpTotalTimeoutMs);
  store().setInt(GameSettings::kHttpTotalTimeoutKey, -5);
  EXPECT_EQ(GameSettings::httpTotalTimeoutMs(), GameSettings::kDefaultHttpTotalTimeoutMs);

  auto owned = std::make_unique<TimeoutProbe>();
  // The client takes over the transport, so a plain pointer is kept to read the values. It is
  // valid only as long as the client holds this transport.
  TimeoutProbe* probe = owned.get();
  eng::HttpClient::shared().setTransport(std::move(owned));
  // Hands over the settings as they stand now: 1234 for connecting and the default for the total,
  // because the stored -5 was refused.
  GameSettings::applyHttpTimeouts();
  eng::HttpRequest request;
  request.url = "http://srv:7/time/";
  // No handler is needed, since only the values passed to perform count. Waiting until the client
  // is idle ensures that perform has run before they are read.
  eng::HttpClient::shared().send(request, nullptr);
  eng::HttpClient::shared().waitIdle();
  EXPECT_EQ(probe->connect, 1234);
  EXPECT_EQ(probe->total, GameSettings::kDefaultHttpTotalTimeoutMs);
}

// Two calls give profiles with the same document, which the sender test relies on when it compares
// a sent body with one built from a second sample.
eng::RefPtr<UserProfile> sampleProfile() {
  eng::RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  p->username = "u1";
  p->password = "pw";
  return p;
}

TEST_F(OnlineRequestTest, AnswerSizeCapIsASettingWithADefault) {
  EXPECT_EQ(GameSettings::httpMaxBodyBytes(), GameSettings::kDefaultHttpMaxBodyBytes);
  store().setInt(GameSettings::kHttpMaxBodyBytesKey, 64);
  EXPECT_EQ(GameSettings::httpMaxBodyBytes(), 64);
  installFakeHttp([](const eng::HttpRequest&) {
    eng::HttpResponse r;
    r.responseCode = 200;
    r.succeed = true;
    // 102 bytes of valid JSON with a success code, against a cap of 64: only the size can turn
    // this answer into a failure.
    r.data = "[" + std::string(100, ' ') + "]";
    return r;
  });
  GameSettings::applyHttpTimeouts();
  // Starts as Ok, the one value the check below refuses, so a handler that did not run would fail
  // the test as well.
  OnlineHelper::Answer got = OnlineHelper::Answer::Ok;
  OnlineHelper::httpPost(
      nullptr, [&](const eng::HttpResponse* r) { got = OnlineHelper::readAnswer(r, nullptr); }, 0,
      "find", OnlineHelper::findProfilePayload("u1"));
  eng::HttpClient::shared().waitIdle();
  EXPECT_EQ(deliverAnswers(), 1);
  EXPECT_NE(got, OnlineHelper::Answer::Ok);
  // The client is shared by all tests in the process, so the cap of 64 bytes must not stay in
  // force after this one.
  store().setInt(GameSettings::kHttpMaxBodyBytesKey, 0);
  GameSettings::applyHttpTimeouts();
}

TEST_F(OnlineRequestTest, ServerDocumentNumbersAreHeldToTheLimits) {
  eng::JsonValue doc;
  std::string error;
  // Values beyond a limit are moved to the limit, not dropped. The largest 32-bit int is cut to
  // the highest building level and, as the fourth number after the creature's name, to the highest
  // growth points; a gold of -5 becomes 0.
  ASSERT_TRUE(eng::JsonValue::parse(
      R"({"buildingFlag": 2147483647, "gold": -5,
          "creatureList": "creature1_3_1_1_2147483647_0_0_0;"})",
      doc, error));
  auto p = eng::make<UserProfile>();
  online::readProfileDocument(doc, *p);
  EXPECT_EQ(p->buildingFlag, UserProfile::kMaxBuildingLevel);
  EXPECT_EQ(p->gold, 0);
  ASSERT_EQ(p->creatureList->size(), 1u);
  EXPECT_EQ(p->creatureList->at(0)->addDamage, CreatureLimits::kMaxGrowthPoints);
}

TEST_F(OnlineRequestTest, InsertAndUpdateDifferOnlyInSelectorAndMemberName) {
  eng::RefPtr<UserProfile> p = sampleProfile();
  const std::string insert = OnlineHelper::insertProfile(*p).body;
  const std::string update = OnlineHelper::updateProfile(*p).body;
  EXPECT_EQ(OnlineHelper::insertProfile(*p).url, "http://srv:7/db/insert");
  // Cuts off the opening of the insert and keeps the document with the closing braces after it.
  // The update has to end in exactly these bytes.
  const std::string doc = insert.substr(std::string("{\"data\" :{\"docs\" : ").size());
  ASSERT_EQ(insert.rfind("{\"data\" :{\"docs\" : {\"username\" : \"u1\",\"password\" : \"pw\",", 0),
            0u);
  EXPECT_EQ(update,
            "{\"data\" :{\"selector\" : {\"username\" : \"u1\",\"password\":\"pw\"},"
            "\"document\" : " +
                doc);
}

TEST_F(OnlineRequestTest, ProfileDocumentEdgeCases) {
  eng::RefPtr<UserProfile> p = sampleProfile();
  p->creatureList->clear();
  p->isTutorial = true;
  // The time is sent as a whole number: 12.4 becomes 12.
  p->onlineTime = 12.4;
  // This text and the user name below contain the member name that insert uses and update
  // replaces. Turning one body into the other by search and replace would damage them.
  p->levelTimes = "_docs_";
  p->username = "docs";
  const std::string body = OnlineHelper::updateProfile(*p).body;
  EXPECT_NE(body.find(",\"creatureList\" : \"\","), std::string::npos);  // empty roster: ""
  EXPECT_NE(body.find(",\"isTutorial\" : 1,"), std::string::npos);
  EXPECT_NE(body.find(",\"onlineTime\" : 12,"), std::string::npos);
  // Texts holding "docs" are sent unchanged; only the member name becomes "document".
  EXPECT_NE(body.find("\"document\" : {\"username\" : \"docs\","), std::string::npos);
  EXPECT_NE(body.find(",\"levelTimes\" : \"_docs_\","), std::string::npos);
  EXPECT_EQ(body.find("\"docs\" :"), std::string::npos);
  EXPECT_NE(OnlineHelper::insertProfile(*p).body.find("{\"docs\" : {\"username\" : \"docs\","),
            std::string::npos);

  p->isTutorial = false;
  EXPECT_NE(OnlineHelper::updateProfile(*p).body.find(",\"isTutorial\" : 0,"), std::string::npos);
}

TEST_F(OnlineRequestTest, QuotesInTextsAreEscapedAndCannotChangeTheQuery) {
  // Without escaping, this name would end its own string and add a password condition and a member
  // "u" to the query. The backslash and the newline at the end cover two further escapes.
  const std::string hostile = "x\",\"password\":{\"$ne\":\"\"},\"u\":\"\\\n";
  EXPECT_EQ(OnlineHelper::findProfile("a\"b").body,
            "{\"data\" :{\"query\" : {\"username\" : \"a\\\"b\"}}}");

  eng::RefPtr<UserProfile> p = sampleProfile();
  p->username = hostile;
  p->password = "p\"w";
  for (const eng::HttpRequest& r :
       {OnlineHelper::updateProfile(*p), OnlineHelper::findProfile(hostile),
        OnlineHelper::insertProfile(*p)}) {
    eng::JsonValue parsed;
    std::string error;
    ASSERT_TRUE(eng::JsonValue::parse(r.body, parsed, error)) << r.body << "\n" << error;
    EXPECT_EQ(r.body.find('\n'), std::string::npos);  // control characters are escaped
    eng::JsonValue data = parsed["data"];
    // Each body has just one of these members: the update a selector, the find a query and the
    // insert docs.
    for (const char* member : {"selector", "query", "docs"}) {
      if (!data.has(member)) continue;
      eng::JsonValue q = data[member];
      EXPECT_EQ(q["username"].asString(), hostile) << member;
      std::vector<std::string> keys = q.keys();
      // Only "query" starts with q, and a search by user name has no password key at all. The
      // other two have exactly one, so the name has not added a second.
      EXPECT_EQ(std::count(keys.begin(), keys.end(), "password"), member[0] == 'q' ? 0 : 1);
      EXPECT_EQ(std::count(keys.begin(), keys.end(), "u"), 0) << member;
    }
  }
  // An update carries the password twice, in the selector and in the document, so the quote in it
  // is read back from both places.
  eng::JsonValue update;
  std::string error;
  ASSERT_TRUE(eng::JsonValue::parse(OnlineHelper::updateProfile(*p).body, update, error));
  EXPECT_EQ(update["data"]["selector"]["password"].asString(), "p\"w");
  EXPECT_EQ(update["data"]["document"]["password"].asString(), "p\"w");

  online::PvpDocumentFields r = pvpRecord();
  r.username = hostile;
  eng::JsonValue pvp;
  ASSERT_TRUE(eng::JsonValue::parse(OnlineHelper::updatePvpRecord(r).body, pvp, error));
  EXPECT_EQ(pvp["data"]["selector"]["username"].asString(), hostile);
  // The user name alone selects the record, so a second key could only have come out of the text
  // of the name.
  EXPECT_EQ(pvp["data"]["selector"].keys().size(), 1u);
  EXPECT_NE(OnlineHelper::setRecoverTime(hostile, "energyRecover", 1, 1)
                .body.find("{\"username\" : \"x\\\",\\\"password"),
            std::string::npos);
}

TEST_F(OnlineRequestTest, ProfileDocumentReadsBackIntoAProfile) {
  eng::RefPtr<UserProfile> sent = sampleProfile();
  sent->gold = 12345;
  sent->loginTime = 1400000000;
  sent->isTutorial = true;
  sent->nestCreature = "3_5_";
  // postAllDataFromProfile returns the member "docs" and its value without braces around them, so
  // they are added here to make the text parse.
  const std::string doc = "{" + OnlineHelper::postAllDataFromProfile(*sent) + "}";
  eng::JsonValue parsed;
  std::string error;
  ASSERT_TRUE(eng::JsonValue::parse(doc, parsed, error)) << error;
  auto got = eng::make<UserProfile>();
  online::readProfileDocument(parsed["docs"], *got);
  EXPECT_EQ(got->username, "u1");
  EXPECT_EQ(got->password, "pw");
  EXPECT_EQ(got->gold, 12345);
  EXPECT_EQ(got->loginTime, 1400000000.0);
  EXPECT_TRUE(got->isTutorial);
  EXPECT_EQ(got->nestCreature, "3_5_");
  // The two profiles hold separate creature objects, so the lists are compared in their text form
  // and not by pointer.
  EXPECT_EQ(UserProfileManager::ArrayToString(got->creatureList.get()),
            UserProfileManager::ArrayToString(sent->creatureList.get()));
  // This number has to change together with any member added to or removed from the profile
  // document.
  EXPECT_EQ(online::profileDocumentMembers().size(), 39u);
}

TEST_F(OnlineRequestTest, ReadingADocumentTakesOnlyTheNamedMembers) {
  // Only the number 1 and the literal true switch the flag on. Another number, a text or a missing
  // member gives false and not an error.
  struct Case {
    const char* json;
    bool isTutorial;
  } cases[] = {{"{\"isTutorial\" : 1}", true},      {"{\"isTutorial\" : true}", true},
               {"{\"isTutorial\" : 2}", false},     {"{\"isTutorial\" : 0}", false},
               {"{\"isTutorial\" : \"x\"}", false}, {"{}", false}};
  for (const auto& c : cases) {
    eng::JsonValue v;
    std::string error;
    ASSERT_TRUE(eng::JsonValue::parse(c.json, v, error)) << c.json;
    auto p = eng::make<UserProfile>();
    // Starts from the opposite value, so each row proves that the field was written. For "{}" it
    // goes from true to false: a member that is asked for but missing resets the field.
    p->isTutorial = !c.isTutorial;
    online::readProfileDocument(v, *p, {"isTutorial"});
    EXPECT_EQ(p->isTutorial, c.isTutorial) << c.json;
  }
  eng::JsonValue v;
  std::string error;
  ASSERT_TRUE(eng::JsonValue::parse(
      "{\"gold\" : 9.7, \"cash\" : 3, \"email\" : \"e\", \"loginTime\" : 1400000000.5,"
      "\"creatureList\" : \"creature1_1_2_3_4_5_6_7;\"}",
      v, error));
  auto p = eng::make<UserProfile>();
  p->cash = 50;
  p->username = "kept";
  online::readProfileDocument(v, *p, {"gold", "email", "loginTime", "creatureList", "energy"});
  EXPECT_EQ(p->gold, 9);   // integer conversion truncates
  EXPECT_EQ(p->cash, 50);  // not named: untouched
  EXPECT_EQ(p->username, "kept");
  EXPECT_EQ(p->email, "e");
  EXPECT_EQ(p->loginTime, 1400000000.5);
  EXPECT_EQ(p->energy, 0);  // named but missing
  ASSERT_EQ(p->creatureList->size(), 1u);
  // The numbers 1 to 7 after the name all differ, so a reader that is off by one position would be
  // caught; ex is the last of them.
  EXPECT_EQ(p->creatureList->at(0)->ex, 7);
}

// The log lines every handler writes, for each kind of answer.
TEST_F(OnlineRequestTest, AnswerHandlingLogLines) {
  // Takes the code and the success flag separately, so a row can describe an answer with code 200
  // that failed all the same.
  auto response = [](const char* tag, long code, bool ok, const char* error, const char* data) {
    eng::HttpResponse r;
    r.request.tag = tag;
    r.responseCode = code;
    r.succeed = ok;
    r.errorBuffer = error;
    r.data = data;
    return r;
  };
  using Answer = OnlineHelper::Answer;
  // The lines are expected in exactly this order, and no others. A tag puts "completed" first; a
  // failure has two lines about the error where a success has the dump line. The row with percent
  // signs shows that tag and error text are logged as they are and not used as a format.
  struct Case {
    const char* name;
    eng::HttpResponse response;
    Answer answer;
    std::vector<std::string> lines;
    const char* body;
  } cases[] = {
      {"ok",
       response("POST", 200, true, "", "[{\"a\":1}]"),
       Answer::Ok,
       {"POST completed", "response code: 200", "Http Test, dump data: "},
       "[{\"a\":1}]"},
      {"untagged GET",
       response("", 200, true, "", "1400000000"),
       Answer::Ok,
       {"response code: 200", "Http Test, dump data: "},
       "1400000000"},
      {"server error",
       response("POST", 500, false, "HTTP response code 500", "oops"),
       Answer::Failed,
       {"POST completed", "response code: 500", "response failed",
        "error buffer: HTTP response code 500"},
       ""},
      {"no connection",
       response("POST", 0, false, "Couldn't connect to server", ""),
       Answer::Failed,
       {"POST completed", "response code: 0", "response failed",
        "error buffer: Couldn't connect to server"},
       ""},
      {"percent in texts",
       response("P%sT", 200, false, "50% %s %d", ""),
       Answer::Failed,
       {"P%sT completed", "response code: 200", "response failed", "error buffer: 50% %s %d"},
       ""},
  };
  for (const auto& c : cases) {
    // Made anew for each row, so that the lines of earlier rows are not counted.
    gametest::LogLines log;
    // This marker has to survive a failed answer: readAnswer writes the body only when it returns
    // Ok.
    std::string body = "untouched";
    EXPECT_EQ(OnlineHelper::readAnswer(&c.response, &body), c.answer) << c.name;
    EXPECT_EQ(log.lines, c.lines) << c.name;
    if (c.answer == Answer::Ok) {
      EXPECT_EQ(body, c.body) << c.name;
    } else {
      EXPECT_EQ(body, "untouched") << c.name;
    }
  }
  // A null response is neither Ok nor Failed, and it leaves no trace in the log.
  gametest::LogLines log;
  EXPECT_EQ(OnlineHelper::readAnswer(nullptr), Answer::None);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(OnlineRequestTest, AnswerTexts) {
  // Reading is lenient: a leading space and a trailing newline are accepted, and text without a
  // number gives 0. A caller therefore cannot tell an unreadable answer from a real 0.
  struct Case {
    const char* text;
    double value;
  } numbers[] = {{"1400000000", 1400000000.0},
                 {"1400000000.75", 1400000000.75},
                 {"42\n", 42.0},
                 {" 7", 7.0},
                 {"", 0.0},
                 {"abc", 0.0},
                 {"-3", -3.0},
                 {"1e400", 0.0},  // no count or time can hold it
                 {"-1e400", 0.0}};
  for (const auto& c : numbers) EXPECT_EQ(OnlineHelper::parseNumberAnswer(c.text), c.value);

  eng::JsonValue v;
  EXPECT_TRUE(OnlineHelper::parseJsonAnswer("[]", v));
  EXPECT_TRUE(v.isArray());
  EXPECT_EQ(v.size(), 0u);
  // v still holds the array from the parse above, so the cut-off text must reset it to null and
  // not leave the old content behind.
  EXPECT_FALSE(OnlineHelper::parseJsonAnswer("[{\"username\":", v));
  EXPECT_TRUE(v.isNull());
  EXPECT_EQ(v.size(), 0u);  // an answer without documents
}

// A handler's target stays alive until its answer has been handled.
class Probe : public eng::Ref {
 public:
  // The flag belongs to the caller and has to outlive the probe, because the destructor writes
  // through this pointer.
  explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
  ~Probe() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST_F(OnlineRequestTest, SenderKeepsTheTargetUntilTheAnswerIsHandled) {
  eng::FakeHttpTransport* http = installFakeHttp([](const eng::HttpRequest&) {
    eng::HttpResponse r;
    r.responseCode = 200;
    r.succeed = true;
    r.data = "[]";
    return r;
  });
  bool destroyed = false;
  bool handled = false;
  std::string answer;
  {
    // The end of this block drops the test's own reference. From there on only the pending request
    // can keep the probe alive.
    auto probe = eng::make<Probe>(&destroyed);
    OnlineHelper::httpPost(
        probe.get(),
        [&](const eng::HttpResponse* r) {
          handled = true;
          // The target may be released only after its handler has returned; the check after
          // deliverAnswers shows that it then really is.
          EXPECT_FALSE(destroyed);
          EXPECT_EQ(OnlineHelper::readAnswer(r, &answer), OnlineHelper::Answer::Ok);
        },
        0, "find", OnlineHelper::findProfilePayload("u1"));
  }
  EXPECT_FALSE(destroyed);
  eng::HttpClient::shared().waitIdle();
  EXPECT_FALSE(handled);  // answers come only with the frame's dispatch
  EXPECT_EQ(deliverAnswers(), 1);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(answer, "[]");
  ASSERT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(http->requests()[0].url, "http://srv:7/db/find");
}

TEST_F(OnlineRequestTest, PvpSenderUsesItsCollection) {
  eng::FakeHttpTransport* http = installFakeHttp();
  // Neither target nor handler is given, as only the outgoing requests are examined. The path
  // argument leads to /pvp, while postRequest below goes to /db.
  OnlineHelper::httpPostTo(OnlineHelper::kPvpPath, nullptr, nullptr, "count",
                           OnlineHelper::countPvpAbovePayload(10));
  OnlineHelper::postRequest(nullptr, *sampleProfile());
  deliverAnswers();
  ASSERT_EQ(http->requests().size(), 2u);
  EXPECT_EQ(http->requests()[0].url, "http://srv:7/pvp/count");
  EXPECT_EQ(http->requests()[1].url, "http://srv:7/db/insert");
  // Built again from an equal profile: postRequest must send exactly the body of insertProfile,
  // with nothing added.
  EXPECT_EQ(http->requests()[1].body, OnlineHelper::insertProfile(*sampleProfile()).body);
}

}  // namespace
