// Requests the server must refuse: each gets a 4xx and leaves every table as it was.
#include <string>
#include <vector>

#include "tests/server/server_test_env.h"

namespace servertest {
namespace {

// Sends a running server a table of faulty requests, then a table of raw byte streams, and checks
// that each is refused with the right status while the stored data stays as it was. Setup writes
// two users and dumps the store; both tables then run against that same server, and one dump at
// the end is compared with the first. Many bodies start from an update document and have one piece
// swapped by replaced(), so a refusal can be traced to that piece. The snapshot has to come after
// the last setup write and before the first faulty request.
class BadRequestTest : public StoreTest {};

// Swaps only the first match. A missing piece is recorded as a test failure, since the unchanged
// body would no longer test what the case's name says. EXPECT is used because ASSERT returns
// without a value, which a function returning a string does not allow.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " not in " << text;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The result looks like JSON but is not: the array inside the data object has no member name, nor
// has the object holding "document". The server must still accept it for energyRecover with
// 1400000300.00, as setup shows. Spaces count, because the case that turns "},{" into "}, {"
// expects a 400. The arguments go between the quotes without any escaping.
std::string recoverBody(const std::string& user, const std::string& key, const std::string& v) {
  return "{\"data\" :{[{\"selector\" : {\"username\" : \"" + user +
         "\"},{\"document\" : {\"$set\" : {\"" + key + "\" : \"" + v + "\" }}}}]}}";
}

// The payload is the inside of the data object, put in as it stands, so an empty payload gives an
// empty object. The wrapper serves count requests as well as finds.
std::string find(const std::string& payload) { return "{\"data\" :{" + payload + "}}"; }

TEST_P(BadRequestTest, RefusedWithA4xxAndNothingChanges) {
  TestServer server(*testStore);
  const std::string alice = basic("alice", "pw-alice"), bob = basic("bob", "pw-bob");
  {
    // Setup uses ASSERT because the cases depend on these rows: the duplicate inserts need alice
    // to exist, the 403 cases need bob to be a genuine second user, and the final count needs both
    // pvp records.
    Client c(server.port());
    ASSERT_EQ(c.post("/db/insert", profileInsertBody("alice", "pw-alice"), alice).status, 200);
    ASSERT_EQ(c.post("/db/insert", profileInsertBody("bob", "pw-bob"), bob).status, 200);
    ASSERT_EQ(c.post("/pvp/insert", pvpInsertBody("alice", 1000), alice).status, 200);
    ASSERT_EQ(c.post("/pvp/insert", pvpInsertBody("bob", 1200), bob).status, 200);
    // A proper recovery update has to succeed once, or the lookalikes among the cases could all be
    // refused simply because the form is not supported.
    ASSERT_EQ(
        c.post("/db/update", recoverBody("alice", "energyRecover", "1400000300.00"), alice).status,
        200);
  }
  // Taken after the last accepted write, so a difference at the end comes from a request that
  // should have been refused.
  const std::string before = server.store().dump();

  // The point of 1010 differs from the stored 1000, so an update let through by mistake would show
  // up in the dump.
  const std::string pvpUpdate = pvpUpdateBody("alice", 1010);
  const std::string profileUpdate = profileUpdateBody("alice", "pw-alice", 5);
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    std::string auth;
    int status;  // 0: any 4xx
  };
  // The statuses follow a pattern: 400 for a body or field that cannot be accepted, 401 when the
  // credentials prove no user, 403 when the user is proven but the selector or record is not
  // theirs, 404 for a path or operation that does not exist, 409 for a record already there. A
  // case should break one thing only, so that no other check answers first: the SQL name is sent
  // with credentials for that very name, which leaves the name as the reason for the 400.
  // 4294967296 is 2 to the power 32, the first value past an unsigned 32-bit range.
  const std::vector<Case> cases = {
      // Envelopes and JSON.
      {"empty body", "/pvp/count", "", "", 400},
      {"no data member", "/pvp/count", "{}", "", 400},
      {"unclosed", "/pvp/count", "{\"data\" :{\"query\" : {\"point\" :{\"$gte\":300}}}", "", 400},
      {"trailing bytes", "/pvp/count", find("\"query\" : {\"point\" :{\"$gte\":300}}") + "x", "",
       400},
      {"second top member", "/pvp/count",
       "{\"data\" :{\"query\" : {\"point\" :{\"$gte\":1}}},\"x\":1}", "", 400},
      {"data not an object", "/pvp/count", "{\"data\" :[1]}", "", 400},
      {"duplicate member", "/pvp/find",
       find("\"query\" : {\"username\" : \"alice\",\"username\" : \"bob\"}"), "", 400},
      {"nested too deeply", "/pvp/find",
       find("\"query\" : {\"point\" :{\"$gte\":" + std::string(20, '[') + std::string(20, ']') +
            "}}"),
       "", 400},
      {"single quotes", "/pvp/find", "{'data' :{}}", "", 400},
      // setRecoverTime lookalikes.
      {"recover: other key", "/db/update", recoverBody("alice", "gold", "999.00"), alice, 400},
      {"recover: extra space", "/db/update",
       replaced(recoverBody("alice", "energyRecover", "1.00"), "},{", "}, {"), alice, 400},
      {"recover: not a number", "/db/update", recoverBody("alice", "energyRecover", "abc"), alice,
       400},
      {"recover: exponent", "/db/update", recoverBody("alice", "energyRecover", "1e9"), alice, 400},
      {"recover: negative", "/db/update", recoverBody("alice", "energyRecover", "-5.00"), alice,
       400},
      {"recover: one decimal", "/db/update", recoverBody("alice", "energyRecover", "5.0"), alice,
       400},
      {"recover: too large", "/db/update", recoverBody("alice", "energyRecover", "99999999999.00"),
       alice, 400},
      {"recover: trailing space", "/db/update", recoverBody("alice", "energyRecover", "5.00") + " ",
       alice, 400},
      {"recover: on pvp", "/pvp/update", recoverBody("alice", "energyRecover", "5.00"), alice, 400},
      // Paths and operations.
      {"unknown operation", "/db/delete", find("\"query\" : {\"username\" : \"alice\"}"), alice,
       404},
      {"count on profiles", "/db/count", find("\"query\" : {}"), "", 404},
      {"unknown path", "/admin", "", "", 404},
      {"dotted path", "/db/../pvp/find", find(""), "", 404},
      {"path with a query", "/pvp/find?x=1", find(""), "", 404},
      // Operators and shapes.
      {"$where", "/pvp/find", find("\"query\" : {\"point\" :{\"$where\":\"1\"}}"), "", 400},
      {"$regex", "/pvp/find", find("\"query\" : {\"username\" : {\"$regex\":\".*\"}}"), "", 400},
      {"$ne", "/pvp/count", find("\"query\" : {\"point\" :{\"$ne\":1}}"), "", 400},
      {"$or", "/pvp/find", find("\"query\" : {\"$or\" : []}"), "", 400},
      {"two conditions", "/pvp/find",
       find("\"query\" : {\"username\" : \"alice\",\"point\" :{\"$gt\":1}}"), "", 400},
      {"profile find by point", "/db/find", find("\"query\" : {\"point\" :{\"$gt\":1}}"), "", 400},
      {"sort by another member", "/pvp/find", find("\"options\" : {\"sort\": {\"rating\": -1}}"),
       "", 400},
      {"projection of an unknown member", "/pvp/find",
       find("\"options\" : {\"fields\":{\"password\":1}}"), "", 400},
      // Injection texts.
      {"quote in a user name", "/db/find", find("\"query\" : {\"username\" : \"a' OR '1'='1\"}"),
       "", 400},
      {"SQL in an inserted name", "/db/insert", profileInsertBody("x\\\"; DROP TABLE pvp;--", "p"),
       basic("x\"; DROP TABLE pvp;--", "p"), 400},
      {"operand as SQL text", "/pvp/count",
       find("\"query\" : {\"point\" :{\"$gte\":\"0 OR 1=1\"}}"), "", 400},
      {"member name as SQL", "/pvp/count", find("\"query\" : {\"point; DROP TABLE pvp\" : 1}"), "",
       400},
      // Texts that are not valid UTF-8 or JSON strings.
      {"invalid UTF-8", "/pvp/find", find("\"query\" : {\"username\" : \"\xff\xfe\"}"), "", 400},
      {"overlong UTF-8", "/pvp/find", find("\"query\" : {\"username\" : \"\xc0\xaf\"}"), "", 400},
      {"lone surrogate", "/pvp/find", find("\"query\" : {\"username\" : \"\\ud800\"}"), "", 400},
      {"control character", "/pvp/find", find("\"query\" : {\"username\" : \"a\x01\"}"), "", 400},
      // Windows.
      {"negative skip", "/pvp/find", find("\"options\" : {\"skip\":-1,\"limit\":2}"), "", 400},
      {"huge skip", "/pvp/find", find("\"options\" : {\"skip\":1000000000000,\"limit\":2}"), "",
       400},
      {"zero limit", "/pvp/find", find("\"options\" : {\"limit\":0}"), "", 400},
      {"negative limit", "/pvp/find", find("\"options\" : {\"limit\":-5}"), "", 400},
      {"huge limit", "/pvp/find", find("\"options\" : {\"limit\":1000000}"), "", 400},
      {"limit as text", "/pvp/find", find("\"options\" : {\"limit\":\"2\"}"), "", 400},
      {"fractional limit", "/pvp/find", find("\"options\" : {\"limit\":2.5}"), "", 400},
      {"operand past 32 bits", "/pvp/count", find("\"query\" : {\"point\" :{\"$gte\":4294967296}}"),
       "", 400},
      // Credentials.
      {"update without credentials", "/db/update", profileUpdate, "", 401},
      {"update with a wrong password", "/db/update", profileUpdate, basic("alice", "nope"), 401},
      {"update with another user's", "/db/update", profileUpdate, bob, 403},
      {"malformed credentials", "/db/update", profileUpdate, "Basic !!!", 401},
      {"another scheme", "/db/update", profileUpdate, "Bearer abc", 401},
      {"selector password differs", "/db/update",
       replaced(profileUpdate, "\"password\":\"pw-alice\"", "\"password\":\"other\""), alice, 403},
      {"find of a profile without credentials", "/db/find",
       find("\"query\" : {\"username\" : \"alice\"}"), "", 401},
      {"find of another's profile", "/db/find", find("\"query\" : {\"username\" : \"alice\"}"), bob,
       403},
      {"recover of another's profile", "/db/update", recoverBody("alice", "energyRecover", "5.00"),
       bob, 403},
      {"pvp update by another", "/pvp/update", pvpUpdate, bob, 403},
      {"pvp update without credentials", "/pvp/update", pvpUpdate, "", 401},
      {"pvp insert without an account", "/pvp/insert", pvpInsertBody("carol", 1),
       basic("carol", "x"), 401},
      {"profile insert for another name", "/db/insert", profileInsertBody("dave", "p"), alice, 403},
      // Duplicates.
      {"duplicate profile insert", "/db/insert", profileInsertBody("alice", "pw-alice"), alice,
       409},
      {"duplicate profile insert, other password", "/db/insert",
       profileInsertBody("alice", "guess"), basic("alice", "guess"), 409},
      {"duplicate pvp insert", "/pvp/insert", pvpInsertBody("alice", 5), alice, 409},
      // Documents.
      {"short creature entry", "/pvp/update",
       replaced(pvpUpdate, "creature1_12_1_1_0_0_0_0;", "creature1_12_1;"), alice, 400},
      {"creature id not the game's", "/pvp/update",
       replaced(pvpUpdate, "creature1_12_1_1_0_0_0_0;", "x_12_1_1_0_0_0_0;"), alice, 400},
      {"unknown species", "/pvp/update",
       replaced(pvpUpdate, "creature1_12_1_1_0_0_0_0;", "creature1_92_1_1_0_0_0_0;"), alice, 400},
      {"number with a leading zero", "/pvp/update",
       replaced(pvpUpdate, "creature1_12_1_1_0_0_0_0;", "creature1_012_1_1_0_0_0_0;"), alice, 400},
      {"markup in a creature list", "/pvp/update",
       replaced(pvpUpdate, "creature1_12_1_1_0_0_0_0;", "<script>;"), alice, 400},
      {"team slot 5", "/pvp/update",
       replaced(pvpUpdate, "creature1_12_1_1_0_0_0_0;", "creature1_12_1_5_0_0_0_0;"), alice, 400},
      {"no final separator", "/pvp/update", replaced(pvpUpdate, "0_200;\"", "0_200\""), alice, 400},
      {"flag level past the table", "/pvp/update",
       replaced(pvpUpdate, "\"flagLevel\" : 0", "\"flagLevel\" : 11"), alice, 400},
      {"point out of range", "/pvp/update",
       replaced(pvpUpdate, "\"point\" : 1010", "\"point\" : 1000000000"), alice, 400},
      {"point as text", "/pvp/update",
       replaced(pvpUpdate, "\"point\" : 1010", "\"point\" : \"1010\""), alice, 400},
      {"extra member", "/pvp/update",
       replaced(pvpUpdate, "\"flagLevel\" : 0", "\"flagLevel\" : 0,\"admin\" : 1"), alice, 400},
      {"missing member", "/pvp/update", replaced(pvpUpdate, "\"flagLevel\" : 0,", ""), alice, 400},
      {"document of another user", "/pvp/update",
       replaced(pvpUpdate, "{\"username\" : \"alice\",\"rating\"",
                "{\"username\" : \"bob\",\"rating\""),
       alice, 400},
      {"tutorial flag 2", "/db/update",
       replaced(profileUpdate, "\"isTutorial\" : 0", "\"isTutorial\" : 2"), alice, 400},
      {"control character in a text", "/db/update",
       replaced(profileUpdate, "\"levelTimes\" : \"_\"", "\"levelTimes\" : \"_\\u0000\""), alice,
       400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new connection for each case keeps them apart: a refusal may end its connection, and that
    // must not affect the next request.
    Client client(server.port());
    Reply r = client.post(c.path, c.body, c.auth);
    if (c.status)
      EXPECT_EQ(r.status, c.status) << r.body;
    else
      EXPECT_TRUE(r.status >= 400 && r.status < 500) << r.status << " " << r.body;
    EXPECT_FALSE(r.body.empty()) << "a refusal says why";
  }

  // Transport-level faults.
  const std::string head = "POST /pvp/count HTTP/1.1\r\nHost: x\r\n";
  struct Raw {
    const char* name;
    std::string bytes;
    bool halfClose;
    int status;
  };
  // Two of these streams stop early on purpose. The oversize body declares 2000000 bytes and sends
  // 1000, so the 413 has to follow from the declared length. The short body declares 100 and sends
  // 21; it alone sets halfClose, because the end of input is what shows that the other 79 will not
  // come. The request with two Authorization headers carries alice's own update and her
  // credentials, so the second header is what earns the 400.
  const std::vector<Raw> raws = {
      {"oversize header", head + "X-Big: " + std::string(20000, 'a') + "\r\n\r\n", false, 431},
      {"oversize body", head + "Content-Length: 2000000\r\n\r\n" + std::string(1000, '{'), false,
       413},
      {"body shorter than its Content-Length",
       head + "Content-Length: 100\r\n\r\n{\"data\" :{\"query\" : {", true, 400},
      {"not HTTP", "HELLO\r\n\r\n", false, 400},
      {"two Authorization headers",
       "POST /pvp/update HTTP/1.1\r\nHost: x\r\nAuthorization: " + alice + "\r\nAuthorization: " +
           bob + "\r\nContent-Length: " + std::to_string(pvpUpdate.size()) + "\r\n\r\n" + pvpUpdate,
       false, 400},
      {"GET of a write", "GET /db/update HTTP/1.1\r\nHost: x\r\n\r\n", false, 405},
  };
  for (const Raw& raw : raws) {
    SCOPED_TRACE(raw.name);
    Reply r = rawExchange(server.port(), raw.bytes, raw.halfClose);
    EXPECT_EQ(r.status, raw.status) << r.body;
  }

  // One comparison covers both tables. The traces have gone out of scope by now, so a mismatch
  // here does not name the case; the statuses reported above are the place to look.
  EXPECT_EQ(server.store().dump(), before);
  // And the server still answers.
  Client after(server.port());
  // alice at 1000 and bob at 1200 both count, as $gte includes the limit. The answer is the bare
  // number as text.
  EXPECT_EQ(after.post("/pvp/count", find("\"query\" : {\"point\" :{\"$gte\":1000}}")).body, "2");
}

INSTANTIATE_TEST_SUITE_P(Stores, BadRequestTest,
                         testing::Values(StoreKind::Sqlite, StoreKind::Postgres), kindName);

}  // namespace
}  // namespace servertest
