// Load program for the game server (not run in CI). Two measurements, side by side in one run:
//  1. requests per second and p50/p99 latency of a mix of profile finds, profile updates and
//     PvP counts from 64 keep-alive loopback connections, against a bare Beast server that
//     answers "200 OK", each server pinned to one core;
//  2. rank counts at 10,000, 100,000 and 1,000,000 PvP records on SQLite and (when
//     LONGGU_BENCH_PG names a database URL) PostgreSQL.
// Usage: bench_server_load [seconds per load run, default 5] [workers, default 32]
// SQLite group-commits concurrent writes, so the workers (threads that wait on the store, all
// on the server's one core) bound how many writes share one fsync.
#include <pthread.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <pqxx/pqxx>
#include <random>
#include <thread>
#include <utility>
// After <utility>: Boost 1.74 asio uses std::exchange without including it.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "server/src/auth.h"
#include "server/src/http_server.h"
#include "server/src/service.h"
#include "server/src/store.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace longgu::server;

namespace {

// Pins the calling thread only. The number wraps at the core count, so on four cores pinTo(5)
// means core 1; the max guards against hardware_concurrency() returning 0, which it may do when
// the count is unknown.
void pinTo(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu % std::max(1u, std::thread::hardware_concurrency()), &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// The bare server: one thread, reads a request, answers "200 OK", keeps the connection.
class BareServer {
 public:
  // Port 0 lets the system choose a free port, which port() then reports. The socket is already
  // listening when the constructor returns, so clients may connect at once. The first accept is
  // queued before the thread starts, because run() returns immediately when it has no work.
  BareServer() : acceptor_(ioc_, {asio::ip::make_address("127.0.0.1"), 0}) {
    accept();
    thread_ = std::thread([this] {
      pinTo(0);
      ioc_.run();
    });
  }
  ~BareServer() {
    // Stopping makes run() return even with connections open. The join must follow before the
    // members are destroyed, since the thread uses them.
    ioc_.stop();
    thread_.join();
  }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  // A connection owns itself: each pending handler holds a shared pointer to it, and when an error
  // ends the chain the last pointer goes and the socket closes. It must therefore be created
  // through make_shared.
  struct Conn : std::enable_shared_from_this<Conn> {
    explicit Conn(tcp::socket s) : stream(std::move(s)) {}
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    http::request<http::string_body> req;
    http::response<http::string_body> res;
    void read() {
      // Beast expects an empty message to read into, so the last request is cleared. The buffer is
      // kept, as it may already hold bytes of the next request.
      req = {};
      http::async_read(
          stream, buffer, req, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return;
            // The response is a member because async_write only refers to it and needs it alive
            // until the write completes.
            self->res = http::response<http::string_body>(http::status::ok, 11);
            self->res.body() = "200 OK";
            self->res.keep_alive(true);
            // Sets Content-Length, here 6, so the client knows where the body ends on a connection
            // that stays open.
            self->res.prepare_payload();
            http::async_write(self->stream, self->res, [self](beast::error_code ec2, size_t) {
              // The next read starts only after the write has finished, so req and res serve one
              // exchange at a time.
              if (!ec2) self->read();
            });
          });
    }
  };
  void accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket s) {
      if (!ec) {
        s.set_option(tcp::no_delay(true));
        std::make_shared<Conn>(std::move(s))->read();
      }
      // Accepting goes on after a failed accept too; otherwise a single error would end listening.
      accept();
    });
  }
  // The context is declared first because the acceptor is built from it, and so it is also
  // destroyed last of the two.
  asio::io_context ioc_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// Latencies are in milliseconds. A reply with a status other than 200 counts as an error and still
// enters the rate and the percentiles; a transport error gives no sample.
struct Result {
  double rps = 0, p50 = 0, p99 = 0;
  long errors = 0;
};

// The name is pasted in without JSON escaping, so it must be plain, like "load7".
std::string findBody(const std::string& u) {
  return "{\"data\" :{\"query\" : {\"username\" : \"" + u + "\"}}}";
}

// The text has no opening brace but does end with the closing one, so callers write "{" in front
// of it. All numeric fields are 1 except gold, which lets a caller make each document different.
std::string profileDoc(const std::string& u, int gold) {
  std::string d = "\"username\" : \"" + u + "\",\"password\" : \"pw\",\"email\" : \"e\"";
  for (const char* k :
       {"userCost",      "userLevel",           "userEx",       "userMaxLevel",   "energy",
        "energyRecover", "gameLevel",           "gold",         "cash",           "isMineCanDraw",
        "isNestCanDraw", "stuffGreen",          "stuffBlue",    "stuffPurple",    "stuffRed",
        "buildingMine",  "buildingMineRecover", "buildingFuse", "buildingCastle", "buildingFlag",
        "buildingNest",  "buildingNestRecover", "nestOpenBox",  "loginDayNumber", "onlineTime",
        "loginTime",     "createTime",          "modifiTime",   "creatureId",     "maxBox",
        "isTutorial"})
    d += std::string(",\"") + k + "\" : " + (std::string(k) == "gold" ? std::to_string(gold) : "1");
  d +=
      ",\"creatureList\" : \"creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_200;\","
      "\"nestCreature\" : \"0_\",\"levelTimes\" : \"_\",\"getGift\" : \"\",\"firstLevels\" : \"\"}";
  return d;
}

// 64 keep-alive connections, one thread each, for `seconds`. `mix` false: plain GETs.
Result load(uint16_t port, bool mix, double seconds) {
  // main() inserts the users load0 to load63 for these connections, so the two counts must agree.
  constexpr int kConnections = 64;
  // Each thread appends only to its own vector, so no lock is needed; they are merged after the
  // joins.
  std::vector<std::vector<double>> lat(kConnections);
  std::atomic<long> errors{0};
  std::atomic<bool> go{false}, stop{false};
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kConnections; ++t) {
    threads.emplace_back([&, t] {
      // Clients use cores 1 to 7 and leave core 0 to the server. With fewer than eight cores the
      // numbers wrap, and some clients share core 0.
      pinTo(1 + t % 7);
      asio::io_context ioc;
      beast::tcp_stream stream(ioc);
      stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
      stream.socket().set_option(tcp::no_delay(true));
      beast::flat_buffer buffer;
      const std::string user = "load" + std::to_string(t);
      const std::string auth = "Basic " + base64Encode(user + ":pw");
      if (mix) {
        // Steady state: the first use of a credential costs its slow hash once per process.
        http::request<http::string_body> warm(http::verb::post, "/db/find", 11);
        warm.set(http::field::host, "x");
        warm.set(http::field::authorization, auth);
        warm.body() = findBody(user);
        warm.prepare_payload();
        http::response<http::string_body> res;
        http::write(stream, warm);
        http::read(stream, buffer, res);
      }
      // Counted only after connecting and warming up, so the measured time starts with all
      // connections ready.
      ++ready;
      while (!go) std::this_thread::yield();
      // The stop flag is looked at between requests, so one already sent is still answered and
      // counted.
      for (int i = 0; !stop; ++i) {
        http::request<http::string_body> req(mix ? http::verb::post : http::verb::get, "/", 11);
        req.set(http::field::host, "x");
        if (mix) {
          // One third each of finds, updates and PvP counts, in a fixed rotation. The plain GET
          // run skips this and sends an empty request to "/".
          switch (i % 3) {
            case 0:
              req.target("/db/find");
              req.body() = findBody(user);
              req.set(http::field::authorization, auth);
              break;
            case 1:
              req.target("/db/update");
              // The loop counter becomes the gold value, so successive updates by a user never
              // write the same document.
              req.body() = "{\"data\" :{\"selector\" : {\"username\" : \"" + user +
                           "\",\"password\":\"pw\"},\"document\" : {" + profileDoc(user, i) + "}}";
              req.set(http::field::authorization, auth);
              break;
            default:
              req.target("/pvp/count");
              // The lower bound moves through 900 to 1099, near the middle of the ratings, so the
              // same count is not asked each time.
              req.body() =
                  "{\"data\" :{\"query\" : {\"point\" :{\"$gte\":" + std::to_string(900 + i % 200) +
                  "}}}}";
          }
        }
        req.prepare_payload();
        // The clock starts after the request is built, so the sample holds only the exchange
        // itself.
        auto t0 = Clock::now();
        http::response<http::string_body> res;
        beast::error_code ec;
        // The error-code overloads are used because an exception leaving a thread would terminate
        // the program.
        http::write(stream, req, ec);
        if (!ec) http::read(stream, buffer, res, ec);
        if (ec || res.result_int() != 200) {
          // The increment returns the old value, so exactly one thread sees 0 and prints, however
          // many fail together.
          if (errors++ == 0)
            std::fprintf(stderr, "first error: %s %u %s\n", ec.message().c_str(), res.result_int(),
                         res.body().c_str());
          // A broken connection ends this thread and the others carry on; a bad status alone does
          // not stop it.
          if (ec) return;
        }
        lat[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
    });
  }
  while (ready < kConnections) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  go = true;
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  // Read before the joins, so winding the threads down does not lengthen the measured time.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& th : threads) th.join();
  std::vector<double> all;
  for (auto& l : lat) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Result r;
  r.errors = errors;
  // With no samples the percentile indexes below would be out of range; the rates stay 0 and the
  // error count is still returned.
  if (all.empty()) return r;
  r.rps = static_cast<double>(all.size()) / elapsed;
  r.p50 = all[all.size() / 2];
  // With 1000 samples this is index 990. The integer division stays below the size even for a
  // single sample.
  r.p99 = all[all.size() * 99 / 100];
  return r;
}

// Fills the PvP tables directly (a million HTTP inserts would take minutes), points spread
// like ratings: normal around 1000.
void fillSqlite(const std::string& path, int n) {
  { auto s = openSqliteStore(path, {}); }  // creates the schema
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // One transaction around all the rows avoids a commit for each insert.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO pvp VALUES (?, ?, '{}')", -1, &st, nullptr);
  // A fixed seed gives the same points on each run.
  std::mt19937 rng(1);
  std::normal_distribution<double> d(1000, 200);
  for (int i = 0; i < n; ++i) {
    std::string u = "r" + std::to_string(i);
    // The string dies at the end of the iteration, so SQLite is told to take its own copy.
    sqlite3_bind_text(st, 1, u.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, std::clamp(static_cast<int>(d(rng)), 0, 3000));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  // sqlite3_close() refuses to close while a statement is still open, so this comes first.
  sqlite3_finalize(st);
  // The rows went in behind the store's back, so the per-point totals are rebuilt here: three
  // records at 1000 points become one row (1000, 3). The same transaction commits both tables
  // together.
  sqlite3_exec(db,
               "DELETE FROM pvp_points; INSERT INTO pvp_points SELECT point, COUNT(*) FROM pvp "
               "GROUP BY point; COMMIT",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void fillPostgres(const std::string& url, int n) {
  { auto s = openPostgresStore(url, {}); }
  pqxx::connection c(url);
  pqxx::work tx(c);
  // All three sizes share one database, unlike the SQLite files, so the tables are emptied first.
  // Any PvP records in the database that the URL names are lost, and the last fill stays there
  // after the run.
  tx.exec("TRUNCATE pvp, pvp_points");
  // The Box-Muller formula turns two uniform numbers into a normal one, scaled to mean 1000 and
  // deviation 200 and held within 0 to 3000 as in fillSqlite(). It is not seeded, so the points
  // differ from run to run.
  tx.exec(
      "INSERT INTO pvp SELECT 'r' || i, LEAST(3000, GREATEST(0, (1000 + 200 * sqrt(-2 * "
      "ln(random())) * cos(2 * pi() * random()))::int)), '{}' FROM generate_series(1, " +
      std::to_string(n) + ") i");
  tx.exec("INSERT INTO pvp_points SELECT point, COUNT(*) FROM pvp GROUP BY point");
  tx.commit();
  // Refreshes the planner's statistics, which would otherwise not reflect the bulk load; it runs
  // after the commit so that it sees the new rows.
  pqxx::nontransaction(c).exec("ANALYZE");
}

void rankCounts(const char* name, Store& store, int n) {
  for (int i = 0; i < 200; ++i) store.countPvp(900 + i, INT64_MAX);  // warm caches and plans
  std::vector<double> us;
  // The same seed for each store and size means they all answer the same questions.
  std::mt19937 rng(2);
  for (int i = 0; i < 2000; ++i) {
    const int64_t low = 600 + static_cast<int64_t>(rng() % 800);
    auto t0 = Clock::now();
    // Odd rounds count everything from a bound upwards, even ones a narrow band: a low of 700
    // gives 701 to 719. The percentiles cover both kinds together. The volatile keeps the result
    // from being optimised away.
    volatile int64_t c =
        (i % 2) ? store.countPvp(low, INT64_MAX) : store.countPvp(low + 1, low + 19);
    (void)c;
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::sort(us.begin(), us.end());
  // The closing count is a check on the data: with ratings centred on 1000 it should be near half
  // of n.
  std::printf("rank count  %-10s %9d records  p50 %7.1f us  p99 %7.1f us  (above %lld)\n", name, n,
              us[us.size() / 2], us[us.size() * 99 / 100],
              static_cast<long long>(store.countPvp(1000, INT64_MAX)));
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  // Text that is not a number reads as 0 and is raised to one worker.
  const int workers = argc > 2 ? std::max(1, std::atoi(argv[2])) : 32;
  // The process id in the name keeps runs at the same time out of each other's files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("longgu_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);

  {
    BareServer bare;
    // This rate is the yardstick that both SQLite runs below are divided by.
    Result b = load(bare.port(), false, seconds);
    std::printf("bare Beast   1 core  %8.0f req/s  p50 %6.3f ms  p99 %6.3f ms  errors %ld\n", b.rps,
                b.p50, b.p99, b.errors);

    for (bool fullSync : {true, false}) {
      // Each sync mode gets its own file, so the second run does not start with the first one's
      // data.
      const std::string path =
          (dir / (fullSync ? "load_full.sqlite" : "load_normal.sqlite")).string();
      StoreOptions so;
      so.sqliteFullSync = fullSync;
      auto store = openSqliteStore(path, so);
      ServerClock clock;
      AuthOptions auth;
      // All 64 users sign up from one address within moments, so the limit is raised far above
      // that.
      auth.signupsPerAddressPerMinute = 1000000;
      Service service(*store, clock, auth);
      for (int t = 0; t < 64; ++t) {
        const std::string u = "load" + std::to_string(t);
        // Users are created by calling the service directly, before any server exists. Names and
        // password must match those load() signs in with.
        service.handle("POST", "/db/insert", "Basic " + base64Encode(u + ":pw"),
                       "{\"data\" :{\"docs\" : {" + profileDoc(u, 0) + "}}", "127.0.0.1");
      }
      ServerOptions options;
      // The system picks a free port, read back with port() once the server has started.
      options.port = 0;
      options.ioThreads = 1;
      options.workers = workers;
      // Connections wait idle while the others warm up; keep them.
      options.requestTimeout = std::chrono::seconds(120);
      // The server's threads inherit the core of the thread that makes them: core 0.
      cpu_set_t all;
      // Saves the main thread's core mask so that it can be put back once the server's threads
      // have been made.
      pthread_getaffinity_np(pthread_self(), sizeof all, &all);
      pinTo(0);
      HttpServer server(service, options);
      server.start();
      pthread_setaffinity_np(pthread_self(), sizeof all, &all);
      Result s = load(server.port(), true, seconds);
      server.stop();
      std::printf(
          "longgu SQLite %-6s %2d workers %8.0f req/s  p50 %6.3f ms  p99 %6.3f ms  errors %ld  "
          "(%.2f of bare)\n",
          fullSync ? "full" : "normal", workers, s.rps, s.p50, s.p99, s.errors, s.rps / b.rps);
    }
  }

  for (int n : {10000, 100000, 1000000}) {
    const std::string path = (dir / ("rank" + std::to_string(n) + ".sqlite")).string();
    fillSqlite(path, n);
    // The store is opened after the fill has closed its own handle, so the counts run on the
    // finished file.
    auto store = openSqliteStore(path, {});
    rankCounts("SQLite", *store, n);
  }
  if (const char* pg = std::getenv("LONGGU_BENCH_PG")) {
    for (int n : {10000, 100000, 1000000}) {
      fillPostgres(pg, n);
      auto store = openPostgresStore(pg, {});
      rankCounts("PostgreSQL", *store, n);
    }
  }
  // Comes last, when the stores opened on these files have gone out of scope.
  std::filesystem::remove_all(dir);
  return 0;
}
