// Many clients at once, a server killed in the middle of writes, slow clients, and two
// servers on one PostgreSQL database.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
// After <utility>: Boost 1.74 asio uses std::exchange without including it.
#include <boost/asio.hpp>

#include "engine/services/json.h"
#include "tests/server/server_test_env.h"

// Puts load, sudden death and slow connections on the server, then checks the stored data against
// what the clients were told. The shared idea is a ledger: client threads note a value only after
// a 200, and once they are joined the main thread compares the notes with what a server returns.
// The load and slow-client tests run the server through TestServer, while those that need signals
// or two processes start the real binary through ServerProcess, which hands environ on to it.
// Threads must be joined before their plain results are read.
extern char** environ;

namespace servertest {
namespace {

using namespace std::chrono_literals;

class ConcurrencyTest : public StoreTest {};

std::string findBody(const std::string& user) {
  return "{\"data\" :{\"query\" : {\"username\" : \"" + user + "\"}}}";
}

// Returns -1 for anything but a 200 with exactly one document. No test here writes -1 as gold, so
// a failed read cannot pass for a stored value. The password "pw" is the one the tests here give
// their users.
int storedGold(Client& c, const std::string& user) {
  Reply r = c.post("/db/find", findBody(user), basic(user, "pw"));
  eng::JsonValue v;
  std::string error;
  if (r.status != 200 || !eng::JsonValue::parse(r.body, v, error) || v.size() != 1) return -1;
  return v[0]["gold"].asInt();
}

int storedPoint(Client& c, const std::string& user) {
  Reply r = c.post("/pvp/find", findBody(user));
  eng::JsonValue v;
  std::string error;
  if (r.status != 200 || !eng::JsonValue::parse(r.body, v, error) || v.size() != 1) return -1;
  return v[0]["point"].asInt();
}

// Updates per client: the full thousand unless LONGGU_TEST_UPDATES says otherwise.
int updatesPerClient() {
  const char* n = std::getenv("LONGGU_TEST_UPDATES");
  // atoi gives 0 for text that is not a number; max turns that, and a negative value, into one
  // update.
  return n ? std::max(1, std::atoi(n)) : 1000;
}

TEST_P(ConcurrencyTest, ClientsUpdatingTheirOwnRecordsLoseNoAcknowledgedWrite) {
  longgu::server::ServerOptions options;
  // A worker per client, so SQLite can commit their writes together (durably, one fsync each
  // batch).
  options.workers = 32;
  TestServer server(*testStore, options);
  constexpr int kClients = 32;
  const int updates = updatesPerClient();
  // Each thread writes only its own slot, and the slots are read after the join, so these vectors
  // need no lock. -1 means no write of that kind was acknowledged.
  std::vector<int> lastGold(kClients, -1), lastPoint(kClients, -1);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kClients; ++t) {
    threads.emplace_back([&, t] {
      const std::string user = "user" + std::to_string(t);
      Client c(server.port());
      if (c.post("/db/insert", profileInsertBody(user, "pw"), basic(user, "pw")).status != 200 ||
          c.post("/pvp/insert", pvpInsertBody(user, 1000), basic(user, "pw")).status != 200) {
        ++failures;
        return;
      }
      for (int i = 0; i < updates; ++i) {
        // Half profile replacements, half PvP moves across a few points.
        if (i % 2 == 0) {
          if (c.post("/db/update", profileUpdateBody(user, "pw", i), basic(user, "pw")).status ==
              200)
            lastGold[t] = i;
          else
            ++failures;
        } else {
          // Points stay in 1000 to 1049. For client 0 at i = 999, 6993 % 50 = 43 gives 1043. The
          // narrow range makes clients keep crossing the 1025 limit that is counted at the end.
          const int point = 1000 + (i * 7 + t) % 50;
          if (c.post("/pvp/update", pvpUpdateBody(user, point), basic(user, "pw")).status == 200)
            lastPoint[t] = point;
          else
            ++failures;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);

  Client c(server.port());
  int above = 0;
  for (int t = 0; t < kClients; ++t) {
    const std::string user = "user" + std::to_string(t);
    EXPECT_EQ(storedGold(c, user), lastGold[t]) << user;
    if (lastPoint[t] >= 0) {
      EXPECT_EQ(storedPoint(c, user), lastPoint[t]) << user;
    }
    above += lastPoint[t] >= 1025 ? 1 : 0;
  }
  EXPECT_EQ(c.post("/pvp/count", "{\"data\" :{\"query\" : {\"point\" :{\"$gte\":1025}}}}").body,
            std::to_string(above));
  EXPECT_EQ(c.post("/pvp/count", "{\"data\" :{\"query\" : {}}}").body, std::to_string(kClients));
}

// The real command, for the kill, signal and two-process cases. `extra` flags come last and
// win over the ones before.
class ServerProcess {
 public:
  // Returns once the server has printed its address, so port() can be used straight away. Port 0
  // asks the system for a free port, which is why the number has to be read back from the child's
  // standard output through a pipe.
  explicit ServerProcess(const std::string& store, const std::vector<std::string>& extra = {}) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string binary = std::string(LONGGU_BINARY_DIR) + "/server/longgu-server";
    std::vector<std::string> args = {binary,    "--listen",     "127.0.0.1:0",
                                     "--store", store,          "--pbkdf2-iterations",
                                     "1000",    "--access-log", "off"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so args must be complete before this loop; a
    // later insert could move them. The null entry marks the end for the spawned program.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the read loop would never see the end of
    // input and would hang if the server died before printing a line.
    close(out[1]);
    // "longgu-server listening on http://127.0.0.1:PORT"
    std::string line;
    char ch;
    while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(out[0]);
    size_t colon = line.rfind(':');
    port_ =
        colon == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
    EXPECT_NE(port_, 0) << "no listening line: " << line;
  }
  ~ServerProcess() {
    // kill9() and terminate() set pid_ to -1 once the process is reaped. The condition matters
    // because kill with -1 signals every process the user is allowed to signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  uint16_t port() const { return port_; }
  void kill9() {
    // SIGKILL cannot be caught, so the server gets no chance to flush or finish. Waiting here
    // means it is gone before the store is opened again.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // The exit status after SIGTERM.
  int terminate() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

TEST_P(ConcurrencyTest, KillNineInTheMiddleOfWritesKeepsEveryAcknowledgedWrite) {
  constexpr int kWriters = 8;
  std::vector<int> acked(kWriters, -1);
  {
    ServerProcess server(testStore->spec());
    ASSERT_NE(server.port(), 0);
    std::atomic<bool> go{true};
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriters; ++t) {
      writers.emplace_back([&, t] {
        const std::string user = "w" + std::to_string(t);
        Client c(server.port());
        if (c.post("/db/insert", profileInsertBody(user, "pw"), basic(user, "pw")).status != 200)
          return;
        for (int i = 1; go; ++i) {
          // A writer sends one update at a time and leaves at the first failure, which is how it
          // notices the kill. At most one update is therefore in flight, and i is recorded only
          // after its 200.
          if (c.post("/db/update", profileUpdateBody(user, "pw", i), basic(user, "pw")).status !=
              200)
            return;
          // The main thread polls this slot while the writer runs, so the plain int is accessed
          // atomically on both sides.
          std::atomic_ref<int>(acked[t]).store(i);
        }
      });
    }
    // Kill only once every writer has had a write acknowledged (a loaded machine may take a
    // while), then let them race on a little so the kill lands mid-write.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    auto allAcked = [&] {
      for (int t = 0; t < kWriters; ++t)
        if (std::atomic_ref<int>(acked[t]).load() <= 0) return false;
      return true;
    };
    while (!allAcked() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(200ms);
    // The kill comes before go is cleared; the other way round, the writers could stop first and
    // the server would die idle.
    server.kill9();
    go = false;
    for (auto& w : writers) w.join();
  }
  ServerProcess restarted(testStore->spec());
  Client c(restarted.port());
  for (int t = 0; t < kWriters; ++t) {
    ASSERT_GT(acked[t], 0) << "writer " << t << " got nothing acknowledged";
    // If 57 was acknowledged, 58 may have been stored with its answer lost, so 57 and 58 both
    // pass, while 56 would be a lost write.
    const int gold = storedGold(c, "w" + std::to_string(t));
    // The acknowledged value, or the one in flight when the server died.
    EXPECT_TRUE(gold == acked[t] || gold == acked[t] + 1) << gold << " vs " << acked[t];
  }
  EXPECT_EQ(restarted.terminate(), 0) << "SIGTERM stops cleanly";
}

TEST_P(ConcurrencyTest, SlowClientsDoNotHoldUpOthers) {
  longgu::server::ServerOptions options;
  options.workers = 2;
  options.ioThreads = 2;
  options.requestTimeout = 1500ms;
  TestServer server(*testStore, options);
  {
    Client c(server.port());
    ASSERT_EQ(c.post("/db/insert", profileInsertBody("fast", "pw"), basic("fast", "pw")).status,
              200);
  }
  // Twice as many slow clients as workers, each sending a byte every half second.
  std::atomic<int> dropped{0};
  std::vector<std::thread> slow;
  for (int i = 0; i < 2 * options.workers; ++i) {
    slow.emplace_back([&] {
      namespace asio = boost::asio;
      asio::io_context ioc;
      asio::ip::tcp::socket s(ioc);
      boost::system::error_code ec;
      s.connect({asio::ip::make_address("127.0.0.1"), server.port()}, ec);
      // The header is 55 bytes long; at one byte per half second only three or four are out when
      // the 1.5 s time-out falls, so the server never gets a whole request.
      const std::string request = "POST /db/find HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n";
      // Trickles on until the server cuts it off (or well past the time-out).
      const auto giveUp = std::chrono::steady_clock::now() + options.requestTimeout + 4s;
      for (size_t k = 0; !ec && std::chrono::steady_clock::now() < giveUp; ++k) {
        asio::write(s, asio::buffer(&request[k % request.size()], 1), ec);
        std::this_thread::sleep_for(500ms);
      }
      if (ec) ++dropped;
    });
  }
  std::vector<double> ms;
  Client c(server.port());
  const auto end = std::chrono::steady_clock::now() + 2500ms;
  while (std::chrono::steady_clock::now() < end) {
    auto t0 = std::chrono::steady_clock::now();
    Reply r = c.post("/db/find", findBody("fast"), basic("fast", "pw"));
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    EXPECT_EQ(r.status, 200);
    if (r.status != 200) break;
    std::this_thread::sleep_for(5ms);
  }
  for (auto& s : slow) s.join();
  std::sort(ms.begin(), ms.end());
  ASSERT_FALSE(ms.empty());
  // The 99th percentile: with 200 samples the index is 198, the second largest, and with up to 100
  // samples it is the largest. The check for an empty list above keeps the index valid.
  EXPECT_LT(ms[ms.size() * 99 / 100], 1000.0);
  EXPECT_EQ(dropped.load(), 2 * options.workers) << "slow clients are cut at the time-out";
}

INSTANTIATE_TEST_SUITE_P(Stores, ConcurrencyTest,
                         testing::Values(StoreKind::Sqlite, StoreKind::Postgres), kindName);

TEST(SignalTest, RequestInFlightAtSigtermGetsItsWholeAnswerThenTheServerExitsZero) {
  TestStore store(StoreKind::Sqlite);
  // A slow password hash keeps the signup busy in a worker for a while.
  ServerProcess server(store.spec(), {"--pbkdf2-iterations", "1500000"});
  ASSERT_NE(server.port(), 0);
  Client c(server.port());
  Reply reply;
  std::chrono::steady_clock::time_point answered;
  std::thread request([&] {
    reply = c.post("/db/insert", profileInsertBody("late", "pw"), basic("late", "pw"));
    answered = std::chrono::steady_clock::now();
  });
  std::this_thread::sleep_for(150ms);
  const auto signalled = std::chrono::steady_clock::now();
  const int status = server.terminate();
  // reply and answered are plain variables written by the request thread, so they are read only
  // after this join.
  request.join();
  EXPECT_GT(answered, signalled) << "the request was not in flight at the signal";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.body, "");
  // The write it answered for is stored.
  auto reopened = store.open();
  auto doc = reopened->profile("late");
  ASSERT_TRUE(doc.has_value());
  EXPECT_NE(doc->find("\"gold\":80000"), std::string::npos) << *doc;
}

// Several processes on one PostgreSQL keep counts in the database, so each sees the same.
TEST(TwoServersTest, SameCountsAndTopFiveAsOne) {
  TestStore store(StoreKind::Postgres);
  if (store.spec().empty()) GTEST_SKIP() << "LONGGU_TEST_PG is not set: no PostgreSQL cluster";
  constexpr int kUsers = 24;
  std::vector<int> points(kUsers);
  {
    // Two real server processes on the same database, every user writing through both.
    ServerProcess a(store.spec()), b(store.spec());
    ASSERT_NE(a.port(), 0);
    ASSERT_NE(b.port(), 0);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int u = 0; u < kUsers; ++u) {
      threads.emplace_back([&, u] {
        const std::string user = "p" + std::to_string(u);
        Client ca(a.port()), cb(b.port());
        // The account is made through server a and its pvp record through b, so b has to see at
        // once what a stored.
        if (ca.post("/db/insert", profileInsertBody(user, "pw"), basic(user, "pw")).status != 200 ||
            cb.post("/pvp/insert", pvpInsertBody(user, 1000), basic(user, "pw")).status != 200) {
          ++failures;
          return;
        }
        for (int i = 0; i < 40; ++i) {
          Client& c = i % 2 ? ca : cb;
          // Points lie in 900 to 1099. The last round, i = 39, gives user 0 the value 900 + 429 %
          // 200 = 929 and user 1 the value 966. As 37 shares no factor with 200, all 24 final
          // points differ and the top five have a single order.
          const int point = 900 + (u * 37 + i * 11) % 200;
          if (c.post("/pvp/update", pvpUpdateBody(user, point), basic(user, "pw")).status != 200)
            ++failures;
          else
            points[u] = point;
        }
      });
    }
    for (auto& t : threads) t.join();
    ASSERT_EQ(failures.load(), 0);
  }
  const std::string top5 =
      "{\"data\" :{\"options\" : {\"sort\": {\"point\": -1},\"limit\":5,"
      "\"fields\":{\"point\":1,\"username\":1,\"_id\":0}}}}";
  auto countBody = [](int n) {
    return "{\"data\" :{\"query\" : {\"point\" :{\"$gte\":" + std::to_string(n) + "}}}}";
  };
  const std::vector<int> thresholds = {900, 950, 1000, 1050, 1099};
  // What two processes answer, then what one answers on the same database afterwards.
  std::vector<std::vector<std::string>> answers;
  {
    ServerProcess a(store.spec()), b(store.spec());
    // answers[0] and answers[1] come from the two servers and answers[2] from the single one; each
    // holds the counts in threshold order with the top five last.
    for (uint16_t port : {a.port(), b.port()}) {
      Client c(port);
      std::vector<std::string> got;
      for (int n : thresholds) got.push_back(c.post("/pvp/count", countBody(n)).body);
      got.push_back(c.post("/pvp/find", top5).body);
      answers.push_back(got);
    }
  }
  {
    ServerProcess one(store.spec());
    Client c(one.port());
    std::vector<std::string> got;
    for (int n : thresholds) got.push_back(c.post("/pvp/count", countBody(n)).body);
    got.push_back(c.post("/pvp/find", top5).body);
    answers.push_back(got);
  }
  EXPECT_EQ(answers[0], answers[2]);
  EXPECT_EQ(answers[1], answers[2]);
  for (size_t k = 0; k < thresholds.size(); ++k) {
    const auto expected =
        std::count_if(points.begin(), points.end(), [&](int p) { return p >= thresholds[k]; });
    EXPECT_EQ(answers[2][k], std::to_string(expected)) << "points >= " << thresholds[k];
  }
  std::vector<int> sorted = points;
  std::sort(sorted.rbegin(), sorted.rend());
  eng::JsonValue docs;
  std::string error;
  ASSERT_TRUE(eng::JsonValue::parse(answers[2].back(), docs, error)) << answers[2].back();
  ASSERT_EQ(docs.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(docs[i]["point"].asInt(), sorted[i]);
}

}  // namespace
}  // namespace servertest
