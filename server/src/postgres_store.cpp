// The PostgreSQL store: a small pool of connections, every write one transaction that also
// keeps the records-per-point table, so rank counts are sums over distinct points and stay
// right with any number of server processes on one database.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <pqxx/pqxx>
#include <stdexcept>
#include <type_traits>

#include "server/src/store.h"

namespace longgu::server {

namespace {

// Schema steps by version: the step at index i takes a store from version i to i + 1. A store
// records how many steps it has run, so an edited or reordered step would not reach stores past
// it; new schema work goes in a new step at the end. The second step fills pvp_points from the
// records that a version 1 store already holds.
const std::vector<std::vector<const char*>>& migrations() {
  static const std::vector<std::vector<const char*>> steps = {
      {
          "CREATE TABLE accounts (username TEXT COLLATE \"C\" PRIMARY KEY,"
          " password_hash TEXT NOT NULL)",
          "CREATE TABLE profiles (username TEXT COLLATE \"C\" PRIMARY KEY"
          " REFERENCES accounts(username), document TEXT NOT NULL)",
          "CREATE TABLE pvp (username TEXT COLLATE \"C\" PRIMARY KEY, point INTEGER NOT NULL,"
          " document TEXT NOT NULL)",
          "CREATE INDEX pvp_by_point ON pvp (point, username)",
      },
      {
          "CREATE TABLE pvp_points (point INTEGER PRIMARY KEY, records BIGINT NOT NULL)",
          "INSERT INTO pvp_points SELECT point, COUNT(*) FROM pvp GROUP BY point",
      },
  };
  return steps;
}

// Any fixed number: it serialises schema upgrades of processes starting together.
constexpr long kMigrationLock = 7160442;

// Prepared statements belong to one connection, so each pooled connection, and each one that
// replaces a broken one, needs this call. The statements name tables that migrate() creates, so
// the schema must be up to date first.
void prepareAll(pqxx::connection& c) {
  c.prepare("account", "SELECT password_hash FROM accounts WHERE username = $1");
  c.prepare("insert_account",
            "INSERT INTO accounts (username, password_hash) VALUES ($1, $2)"
            " ON CONFLICT (username) DO NOTHING");
  c.prepare("insert_profile", "INSERT INTO profiles (username, document) VALUES ($1, $2)");
  c.prepare("profile", "SELECT document FROM profiles WHERE username = $1");
  c.prepare("profile_for_update", "SELECT document FROM profiles WHERE username = $1 FOR UPDATE");
  c.prepare("replace_profile", "UPDATE profiles SET document = $2 WHERE username = $1");
  c.prepare("insert_pvp",
            "INSERT INTO pvp (username, point, document) VALUES ($1, $2, $3)"
            " ON CONFLICT (username) DO NOTHING");
  c.prepare("pvp_point_for_update", "SELECT point FROM pvp WHERE username = $1 FOR UPDATE");
  c.prepare("replace_pvp", "UPDATE pvp SET point = $2, document = $3 WHERE username = $1");
  // The database does the addition under the row's lock, so parallel changes add up. With 3
  // records at a point, a change of -1 conflicts on the point and leaves 3 + -1 = 2; a change of 1
  // at a point without a row inserts 1.
  c.prepare("count_change",
            "INSERT INTO pvp_points (point, records) VALUES ($1, $2) ON CONFLICT (point)"
            " DO UPDATE SET records = pvp_points.records + excluded.records");
  c.prepare("count_drop", "DELETE FROM pvp_points WHERE point = $1 AND records = 0");
  c.prepare("pvp_by_name", "SELECT document FROM pvp WHERE username = $1");
  // The user name breaks ties between equal points. Without it their order could differ from one
  // query to the next, and OFFSET pages could repeat or miss records.
  c.prepare("pvp_ascending",
            "SELECT document FROM pvp WHERE point BETWEEN $1 AND $2"
            " ORDER BY point ASC, username ASC LIMIT $3 OFFSET $4");
  c.prepare("pvp_descending",
            "SELECT document FROM pvp WHERE point BETWEEN $1 AND $2"
            " ORDER BY point DESC, username DESC LIMIT $3 OFFSET $4");
  // SUM over no rows is NULL; COALESCE makes it 0, so countPvp() has a number to convert.
  c.prepare("count",
            "SELECT COALESCE(SUM(records), 0) FROM pvp_points WHERE point BETWEEN $1 AND $2");
}

// Public methods hand run() a body that works on one transaction. A body that returns without
// tx.commit() has its transaction rolled back when the pqxx::work is destroyed: the reads end that
// way, and so do the early Conflict and NotFound returns. A new write must commit before it
// returns Ok.
class PostgresStore : public Store {
 public:
  PostgresStore(const std::string& url, const StoreOptions& options) : url_(url) {
    try {
      {
        // This connection only upgrades the schema and closes at the end of the block, before
        // connect() prepares statements against the new tables.
        pqxx::connection c(url_);
        migrate(c);
      }
      // A setting of 0 or less still gives one connection, because take() would wait for ever on a
      // pool that never had any.
      for (int i = 0; i < std::max(1, options.postgresConnections); ++i) idle_.push_back(connect());
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("cannot open the PostgreSQL store: ") + e.what());
    }
  }

  std::optional<Account> account(const std::string& username) override {
    return run([&](pqxx::work& tx) -> std::optional<Account> {
      pqxx::result r = tx.exec_prepared("account", username);
      if (r.empty()) return std::nullopt;
      return Account{username, r[0][0].as<std::string>()};
    });
  }

  WriteResult insertProfile(const Account& account, const std::string& document) override {
    return run([&](pqxx::work& tx) {
      // A taken name shows up as zero affected rows instead of a unique-key error, so it can be
      // reported as Conflict without an exception.
      if (tx.exec_prepared("insert_account", account.username, account.passwordHash)
              .affected_rows() == 0)
        return WriteResult::Conflict;
      // The profile row references the account row, so the account goes in first. One commit
      // covers both, and a failure here leaves no account without a profile.
      tx.exec_prepared("insert_profile", account.username, document);
      tx.commit();
      return WriteResult::Ok;
    });
  }

  std::optional<std::string> profile(const std::string& username) override {
    return run([&](pqxx::work& tx) -> std::optional<std::string> {
      pqxx::result r = tx.exec_prepared("profile", username);
      if (r.empty()) return std::nullopt;
      return r[0][0].as<std::string>();
    });
  }

  WriteResult replaceProfile(const std::string& username, const std::string& document) override {
    return run([&](pqxx::work& tx) {
      if (tx.exec_prepared("replace_profile", username, document).affected_rows() == 0)
        return WriteResult::NotFound;
      tx.commit();
      return WriteResult::Ok;
    });
  }

  // Reads and rewrites the document under a row lock held until the commit, so two edits of one
  // profile follow each other and neither is lost. `edit` runs while the lock and a pooled
  // connection are held, and runs again if run() retries, so it should be quick and free of side
  // effects. If it throws, nothing is written.
  WriteResult editProfile(const std::string& username,
                          const std::function<std::string(const std::string&)>& edit) override {
    return run([&](pqxx::work& tx) {
      pqxx::result r = tx.exec_prepared("profile_for_update", username);
      if (r.empty()) return WriteResult::NotFound;
      tx.exec_prepared("replace_profile", username, edit(r[0][0].as<std::string>()));
      tx.commit();
      return WriteResult::Ok;
    });
  }

  WriteResult insertPvp(const std::string& username, int point,
                        const std::string& document) override {
    return run([&](pqxx::work& tx) {
      if (tx.exec_prepared("insert_pvp", username, point, document).affected_rows() == 0)
        return WriteResult::Conflict;
      countChange(tx, point, 1);
      tx.commit();
      return WriteResult::Ok;
    });
  }

  WriteResult replacePvp(const std::string& username, int point,
                         const std::string& document) override {
    return run([&](pqxx::work& tx) {
      // The row lock keeps the old point valid until the commit; otherwise two parallel moves
      // could both subtract from the same old count. A move from 100 to 250 takes 1 from 100 and
      // then adds 1 to 250. An unchanged point replaces the document and leaves the counts alone.
      pqxx::result r = tx.exec_prepared("pvp_point_for_update", username);
      if (r.empty()) return WriteResult::NotFound;
      const int old = r[0][0].as<int>();
      tx.exec_prepared("replace_pvp", username, point, document);
      // The two count rows are locked in ascending point order, so concurrent moves between
      // the same two points cannot deadlock.
      if (old < point) {
        countChange(tx, old, -1);
        countChange(tx, point, 1);
      } else if (old > point) {
        countChange(tx, point, 1);
        countChange(tx, old, -1);
      }
      tx.commit();
      return WriteResult::Ok;
    });
  }

  std::vector<std::string> findPvp(const PvpQuery& q) override {
    return run([&](pqxx::work& tx) {
      std::vector<std::string> out;
      pqxx::result r;
      if (q.username) {
        // A name matches at most one record, so skipping even one leaves nothing.
        if (q.skip > 0) return out;
        r = tx.exec_prepared("pvp_by_name", *q.username);
      } else {
        r = tx.exec_prepared(q.descending ? "pvp_descending" : "pvp_ascending", clamp(q.low),
                             clamp(q.high), q.limit, q.skip);
      }
      for (const auto& row : r) out.push_back(row[0].as<std::string>());
      return out;
    });
  }

  int64_t countPvp(int64_t low, int64_t high) override {
    return run([&](pqxx::work& tx) {
      return tx.exec_prepared("count", clamp(low), clamp(high))[0][0].as<int64_t>();
    });
  }

  std::string dump() override {
    return run([&](pqxx::work& tx) {
      std::string out;
      for (const char* sql :
           {"SELECT username || ' ' || password_hash FROM accounts ORDER BY 1",
            "SELECT username || ' ' || document FROM profiles ORDER BY 1",
            "SELECT username || ' ' || point || ' ' || document FROM pvp ORDER BY 1",
            "SELECT point || ' ' || records FROM pvp_points ORDER BY point"}) {
        for (const auto& row : tx.exec(sql)) out += row[0].as<std::string>() + "\n";
        out += "--\n";
      }
      return out;
    });
  }

  int schemaVersion() override {
    return run([&](pqxx::work& tx) {
      return tx.exec("SELECT version FROM schema_version")[0][0].as<int>();
    });
  }

 private:
  // Brings a bound down to a small range without changing which records match: one step outside
  // the allowed points at either end is enough to keep an empty range empty. A low bound far above
  // kMaxPoint becomes kMaxPoint + 1, which still matches no record.
  static int64_t clamp(int64_t v) {
    return std::max<int64_t>(kMinPoint - 1, std::min<int64_t>(kMaxPoint + 1, v));
  }

  // Must run in the transaction that changes the pvp row, so that records and counts commit
  // together. A decrease that reaches 0 deletes the row, so pvp_points holds only points in use.
  static void countChange(pqxx::work& tx, int point, int delta) {
    tx.exec_prepared("count_change", point, delta);
    if (delta < 0) tx.exec_prepared("count_drop", point);
  }

  std::unique_ptr<pqxx::connection> connect() {
    auto c = std::make_unique<pqxx::connection>(url_);
    prepareAll(*c);
    return c;
  }

  // Everything here is one transaction: if a step fails, the tables and the version number stay as
  // they were.
  void migrate(pqxx::connection& c) {
    pqxx::work tx(c);
    // The lock lasts until this transaction ends. A second process starting meanwhile waits here,
    // then reads the version the first one committed and finds no steps left.
    tx.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")");
    tx.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    pqxx::result r = tx.exec("SELECT version FROM schema_version");
    int version = 0;
    if (r.empty())
      tx.exec("INSERT INTO schema_version VALUES (0)");
    else
      version = r[0][0].as<int>();
    const auto& steps = migrations();
    if (version > static_cast<int>(steps.size()))
      throw std::runtime_error("the store's schema version " + std::to_string(version) +
                               " is newer than this server's");
    // Version 0 runs both steps, version 1 only the second, and version 2 none.
    for (size_t v = static_cast<size_t>(version); v < steps.size(); ++v) {
      for (const char* sql : steps[v]) tx.exec(sql);
      tx.exec("UPDATE schema_version SET version = " + std::to_string(v + 1));
    }
    tx.commit();
  }

  // Runs `body` in a transaction on a pooled connection; retries a transaction that the
  // database rolled back for a deadlock or a serialisation conflict, and replaces a broken
  // connection.
  template <typename F>
  std::invoke_result_t<F, pqxx::work&> run(F body) {
    std::unique_ptr<pqxx::connection> c = take();
    for (int attempt = 0;; ++attempt) {
      try {
        if (!c) c = connect();
        std::optional<std::invoke_result_t<F, pqxx::work&>> result;
        {
          // The transaction ends (commit or abort) before its connection goes back.
          pqxx::work tx(*c);
          // The result is kept outside the block because the transaction must be gone before the
          // connection can be given back.
          result.emplace(body(tx));
        }
        give(std::move(c));
        return std::move(*result);
      } catch (const pqxx::transaction_rollback&) {
        // The connection itself still works after a rollback, so it is reused, for six tries in
        // all. The body starts from the beginning each time.
        if (attempt >= 5) {
          give(std::move(c));
          throw;
        }
      } catch (const pqxx::broken_connection&) {
        c.reset();
        // Reconnects once. A second failure, or a break after an earlier retry, goes to the
        // caller, but the slot is returned empty so the pool keeps its size.
        if (attempt >= 1) {
          give(nullptr);
          throw;
        }
      } catch (...) {
        // Any other error, including one thrown by the body, is not retried. `c` is null here if
        // connect() failed, which give() accepts.
        give(std::move(c));
        throw;
      }
    }
  }

  std::unique_ptr<pqxx::connection> take() {
    std::unique_lock lock(mutex_);
    // Blocks without a time limit until a slot is free. A body that called another store method
    // would hold one slot while waiting for a second, and could wait for ever on a pool of one.
    available_.wait(lock, [&] { return !idle_.empty(); });
    auto c = std::move(idle_.back());
    idle_.pop_back();
    return c;
  }

  // A null connection is put back as a free slot, reconnected on its next use.
  void give(std::unique_ptr<pqxx::connection> c) {
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(std::move(c));
    }
    available_.notify_one();
  }

  std::string url_;
  std::mutex mutex_;
  std::condition_variable available_;
  // Slots not in use, guarded by mutex_. The constructor fills it without the lock, as no other
  // thread can see the store yet.
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url, const StoreOptions& options) {
  return std::make_unique<PostgresStore>(url, options);
}

std::unique_ptr<Store> openStore(const std::string& spec, const StoreOptions& options) {
  // rfind with position 0 tests only the start of the text, so this means "begins with". The
  // prefix is 7 characters long, which is where the path starts.
  if (spec.rfind("sqlite:", 0) == 0) {
    std::string path = spec.substr(7);
    if (path.empty()) throw std::runtime_error("the store \"sqlite:\" needs a file path");
    return openSqliteStore(path, options);
  }
  // The whole spec is passed on, scheme included, since libpq reads both forms as a connection
  // URL.
  if (spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0)
    return openPostgresStore(spec, options);
  throw std::runtime_error("unknown store \"" + spec + "\": use sqlite:PATH or postgresql://...");
}

}  // namespace longgu::server
