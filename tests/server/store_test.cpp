// The stores against a plain model, their schema upgrades, credentials and limits, the
// embedded form, and the health, metrics and access-log outputs.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <pqxx/pqxx>
#include <random>

#include "server/embedded_server.h"
#include "tests/server/server_test_env.h"

namespace servertest {
namespace {

using namespace longgu::server;

class StoreModelTest : public StoreTest {};

// Nothing is escaped, so user has to be a plain name. findPvp must return this text unchanged.
std::string doc(const std::string& user, int point) {
  return "{\"username\":\"" + user + "\",\"point\":" + std::to_string(point) + "}";
}

// A std::map of user to point receives the same writes as the store, and the expected answers are
// worked out from it by brute force.
TEST_P(StoreModelTest, CountsAndFindsMatchAPlainModel) {
  std::unique_ptr<Store> store = testStore->open(false);
  std::map<std::string, int> model;
  std::mt19937 rng(7);
  for (int i = 0; i < 400; ++i) {
    // At most 60 of the 400 writes can be inserts, so at least 340 replace a row and have to move
    // its old point out of the counts. The seed is fixed, so a failure repeats.
    const std::string user = "u" + std::to_string(rng() % 60);
    const int point = 950 + static_cast<int>(rng() % 100);
    WriteResult r = model.count(user) ? store->replacePvp(user, point, doc(user, point))
                                      : store->insertPvp(user, point, doc(user, point));
    ASSERT_EQ(r, WriteResult::Ok);
    model[user] = point;
  }
  // Refused writes must change nothing: a stray row or a point moved to 1 would upset the
  // comparisons that follow.
  EXPECT_EQ(store->insertPvp(model.begin()->first, 1, "{}"), WriteResult::Conflict);
  EXPECT_EQ(store->replacePvp("nobody", 1, "{}"), WriteResult::NotFound);
  for (int i = 0; i < 100; ++i) {
    // low runs from 940 to 1059 and high from 0 to 59 above it, so windows can overhang or miss
    // the stored points, 950 to 1049, and can be a single point wide.
    const int64_t low = 940 + static_cast<int64_t>(rng() % 120), high = low + rng() % 60;
    int64_t expected = 0;
    for (auto& [u, p] : model) expected += p >= low && p <= high;
    ASSERT_EQ(store->countPvp(low, high), expected) << low << ".." << high;
  }
  // The extreme bounds catch arithmetic such as high + 1, which would overflow.
  EXPECT_EQ(store->countPvp(INT64_MIN, INT64_MAX), static_cast<int64_t>(model.size()));
  // An inverted range is empty, not an error.
  EXPECT_EQ(store->countPvp(5, 4), 0);

  // Order: (point, username) ascending, or both descending; skip and limit after ordering.
  std::vector<std::pair<int, std::string>> sorted;
  for (auto& [u, p] : model) sorted.emplace_back(p, u);
  std::sort(sorted.begin(), sorted.end());
  for (bool descending : {false, true}) {
    PvpQuery q;
    q.low = 970;
    q.high = 1030;
    q.descending = descending;
    q.skip = 3;
    q.limit = 7;
    std::vector<std::string> expected;
    auto in = [&](const auto& e) { return e.first >= q.low && e.first <= q.high; };
    std::vector<std::pair<int, std::string>> window;
    std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(window), in);
    if (descending) std::reverse(window.begin(), window.end());
    // Mirrors skip 3 and limit 7: a window of 20 gives elements 3 to 9, one of 5 gives 3 and 4.
    // Since the whole window was reversed, ties on point have their names descending too.
    for (size_t k = 3; k < window.size() && expected.size() < 7; ++k)
      expected.push_back(doc(window[k].second, window[k].first));
    EXPECT_EQ(store->findPvp(q), expected) << (descending ? "descending" : "ascending");
  }

  // A reopened store has the same counts (SQLite rebuilds its tree from the count table).
  store.reset();
  // The assignment alone would open the new store before destroying the old one, hence the reset
  // above it.
  store = testStore->open(false);
  EXPECT_EQ(store->countPvp(1000, INT64_MAX),
            std::count_if(model.begin(), model.end(), [](auto& e) { return e.second >= 1000; }));
  EXPECT_EQ(store->schemaVersion(), 2);
}

// A store made by the first schema is brought up to date, its counts filled from its rows;
// a store from a newer server is refused.
TEST_P(StoreModelTest, OlderSchemasAreUpgradedAndNewerOnesRefused) {
  // This schema has no table of counts. Two rows at 10 and one at 30 mean the upgrade has to
  // arrive at 2 for 10 to 10 and 1 for 11 to 100.
  const std::string v1[] = {
      "CREATE TABLE schema_version (version INTEGER NOT NULL)",
      "INSERT INTO schema_version VALUES (1)",
      "CREATE TABLE accounts (username TEXT PRIMARY KEY, password_hash TEXT NOT NULL)",
      "CREATE TABLE profiles (username TEXT PRIMARY KEY, document TEXT NOT NULL)",
      "CREATE TABLE pvp (username TEXT PRIMARY KEY, point INTEGER NOT NULL, document TEXT "
      "NOT NULL)",
      "CREATE INDEX pvp_by_point ON pvp (point, username)",
      "INSERT INTO pvp VALUES ('a', 10, '{}'), ('b', 10, '{}'), ('c', 30, '{}')",
  };
  auto execAll = [&](const std::vector<std::string>& sqls) {
    if (GetParam() == StoreKind::Sqlite) {
      sqlite3* db = nullptr;
      // substr(7) drops "sqlite:" and leaves the file path.
      ASSERT_EQ(sqlite3_open(testStore->spec().substr(7).c_str(), &db), SQLITE_OK);
      for (const auto& sql : sqls)
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
      sqlite3_close(db);
    } else {
      pqxx::connection c(testStore->spec());
      // Needs the commit below; pqxx rolls back a work that is destroyed without one.
      pqxx::work tx(c);
      for (const auto& sql : sqls) tx.exec(sql);
      tx.commit();
    }
  };
  execAll(std::vector<std::string>(std::begin(v1), std::end(v1)));
  {
    // Opening is what runs the upgrade. The block closes the store before the version is changed
    // behind its back.
    std::unique_ptr<Store> store = testStore->open(false);
    EXPECT_EQ(store->schemaVersion(), 2);
    EXPECT_EQ(store->countPvp(10, 10), 2);
    EXPECT_EQ(store->countPvp(11, 100), 1);
  }
  execAll({"UPDATE schema_version SET version = 99"});
  try {
    testStore->open(false);
    ADD_FAILURE() << "a newer schema was opened";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreModelTest,
                         testing::Values(StoreKind::Sqlite, StoreKind::Postgres), kindName);

std::string findBody(const std::string& user) {
  return "{\"data\" :{\"query\" : {\"username\" : \"" + user + "\"}}}";
}

TEST(ServerSecurityTest, PasswordsAreHashedAndGuessingAndSignupsAreLimited) {
  TestStore store(StoreKind::Sqlite);
  AuthOptions auth = testAuth();
  // The per-address failure limit stays at testAuth's 100000, so the refusals below come from
  // these two.
  auth.failuresPerAccountPerMinute = 3;
  auth.signupsPerAddressPerMinute = 2;
  TestServer server(store, {}, auth);
  Client c(server.port());
  ASSERT_EQ(
      c.post("/db/insert", profileInsertBody("alice", "s3cret-pw"), basic("alice", "s3cret-pw"))
          .status,
      200);
  const std::string dump = server.store().dump();
  EXPECT_EQ(dump.find("s3cret-pw"), std::string::npos) << "no password in the store";
  // 1000 is the iteration count from testAuth, so the two have to change together.
  EXPECT_NE(dump.find("pbkdf2-sha256$1000$"), std::string::npos) << dump;

  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(c.post("/db/find", findBody("alice"), basic("alice", "guess")).status, 401);
  // Further attempts are refused before any hash, even with the right password.
  EXPECT_EQ(c.post("/db/find", findBody("alice"), basic("alice", "s3cret-pw")).status, 429);

  // alice used the first of the two sign-ups and bob takes the second, so carol is over the limit.
  // The equal dumps show that her attempt left nothing behind.
  ASSERT_EQ(c.post("/db/insert", profileInsertBody("bob", "p"), basic("bob", "p")).status, 200);
  const std::string before = server.store().dump();
  EXPECT_EQ(c.post("/db/insert", profileInsertBody("carol", "p"), basic("carol", "p")).status, 429);
  EXPECT_EQ(server.store().dump(), before);
  // A found profile never carries a password.
  Reply bob = c.post("/db/find", findBody("bob"), basic("bob", "p"));
  EXPECT_EQ(bob.status, 200);
  EXPECT_EQ(bob.body.find("password"), std::string::npos) << bob.body;
  // A name with no account is an empty answer, with or without (anyone's) credentials.
  EXPECT_EQ(c.post("/db/find", findBody("zed")).body, "[]");
  EXPECT_EQ(c.post("/db/find", findBody("zed"), basic("bob", "p")).body, "[]");
}

TEST(ServerOutputsTest, HealthMetricsAndOneAccessLogLinePerRequest) {
  TestStore store(StoreKind::Sqlite);
  std::mutex m;
  std::vector<std::string> lines;
  ServerOptions options;
  // The lock is needed because the server may call this while the test thread runs. m and lines
  // are declared before the server, so they outlive it.
  options.accessLog = [&](const std::string& line) {
    std::lock_guard lock(m);
    lines.push_back(line);
  };
  TestServer server(store, options);
  Client c(server.port());
  EXPECT_EQ(c.get("/health").body, "ok");
  ASSERT_EQ(c.post("/db/insert", profileInsertBody("alice", "pw"), basic("alice", "pw")).status,
            200);
  EXPECT_EQ(c.post("/pvp/count", "{\"data\" :{\"query\" : {\"$x\" : 1}}}").status, 400);
  Reply metrics = c.get("/metrics");
  // Three requests were finished before /metrics, whose own request is not yet counted in its
  // answer; c is the one open connection.
  for (const char* name :
       {"longgu_requests_total 3", "longgu_request_errors_total{class=\"4xx\"} 1",
        "longgu_request_duration_seconds_bucket{le=\"+Inf\"} 3", "longgu_open_connections 1"})
    EXPECT_NE(metrics.body.find(name), std::string::npos) << name << "\n" << metrics.body;
  std::lock_guard lock(m);
  // The fourth line is the /metrics request itself, so a line has to be logged before the client
  // has its answer.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[1].find("POST /db/insert 200 0 "), std::string::npos) << lines[1];
  // The user name from the credentials follows the time; the /pvp/count request sent none, so its
  // line ends in a dash.
  EXPECT_NE(lines[1].find("ms alice"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("POST /pvp/count 400 "), std::string::npos) << lines[2];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 2), " -") << lines[2];
}

TEST(EmbeddedServerTest, StartsOnAFreeLoopbackPortWithASettableClockAndKeepsItsData) {
  TestStore store(StoreKind::Sqlite);
  const std::string path = store.spec().substr(7);
  {
    // The end of this block destroys both servers before the same file is opened again.
    EmbeddedServer server(path);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
    Client c(server.port());
    const long long before = std::stoll(c.get("/time/").body);
    server.setClockOffset(7 * 86400.0);
    const long long after = std::stoll(c.get("/time/").body);
    // Seven days are 604800 seconds; the tolerance covers whole-second answers and the time
    // between the two calls.
    EXPECT_NEAR(static_cast<double>(after - before), 7 * 86400.0, 2.0);
    // The default hashes are slow on purpose; one sign-up is enough here.
    ASSERT_EQ(c.post("/db/insert", profileInsertBody("me", "pw"), basic("me", "pw")).status, 200);

    // The store belongs to one process: a second server on the file does not start.
    EmbeddedServer second(path);
    EXPECT_FALSE(second.start(&error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    server.stop();
    EXPECT_FALSE(server.running());
  }
  // A new object on the same file: the account, its password hash and the profile must all have
  // been saved for this find to succeed.
  EmbeddedServer again(path);
  ASSERT_TRUE(again.start());
  Client c(again.port());
  Reply r = c.post("/db/find", findBody("me"), basic("me", "pw"));
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("\"username\":\"me\""), std::string::npos) << r.body;
}

}  // namespace
}  // namespace servertest
