// The SQLite store: one connection in WAL mode, held exclusively by this process (so the
// in-memory point counts cannot go stale). Writes are group-committed: concurrent writes queue
// up, one of their threads runs the whole queue as one transaction (each write in its own
// savepoint, so one refused write leaves the others alone) with one fsync, and every write of
// the batch returns only once that commit is durable.

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "server/src/point_counts.h"
#include "server/src/store.h"

namespace longgu::server {

namespace {

// Upgrade steps in order; step i brings the schema from version i to i + 1.
const std::vector<std::vector<const char*>>& migrations() {
  // The stored schema version is an index into this list, so new steps belong at the end: a store
  // at version 1 runs only the second entry, and a change to an entry it has passed would never
  // reach it.
  static const std::vector<std::vector<const char*>> steps = {
      {
          "CREATE TABLE accounts (username TEXT PRIMARY KEY, password_hash TEXT NOT NULL)",
          "CREATE TABLE profiles (username TEXT PRIMARY KEY REFERENCES accounts(username),"
          " document TEXT NOT NULL)",
          "CREATE TABLE pvp (username TEXT PRIMARY KEY, point INTEGER NOT NULL,"
          " document TEXT NOT NULL)",
          "CREATE INDEX pvp_by_point ON pvp (point, username)",
      },
      {
          // Records per point, kept in the same transaction as every PvP write.
          "CREATE TABLE pvp_points (point INTEGER PRIMARY KEY, records INTEGER NOT NULL)",
          "INSERT INTO pvp_points SELECT point, COUNT(*) FROM pvp GROUP BY point",
      },
  };
  return steps;
}

// Owns one prepared statement. bind returns the statement so that calls chain, with parameters
// numbered from 1, while text and integer number columns from 0 and are valid only after step has
// returned true.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // When preparing fails SQLite sets the handle to null, so nothing leaks although the
    // destructor does not run for a constructor that throws.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db) + " in " + sql);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be a temporary, such as the
    // result of edit(old) in editProfile. The explicit length saves a search for a terminator.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // True while a row is there.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
  }
  std::string text(int col) const {
    // The text must be fetched before its byte count, since fetching may convert the value and the
    // count refers to the converted form. SQL NULL becomes an empty string.
    const unsigned char* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  // Makes a cached statement ready for its next use. Clearing the bindings also frees the copies
  // of bound text, which can be whole documents.
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Reads take mutex_ and use the connection directly. Writes hand a body to write, which queues it
// for runBatch, where the thread leading the batch executes it under mutex_. counts_ mirrors the
// pvp_points table: it is loaded at start and moved after each commit, so countPvp needs no SQL.
class SqliteStore : public Store {
 public:
  SqliteStore(const std::string& path, const StoreOptions& options) {
    // NOMUTEX turns off SQLite's own locking of the connection, so once the store is open every
    // use of db_ must hold mutex_.
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open can still yield a handle that holds the error text and has to be closed, so
      // the message is copied first. Closing a null handle does nothing.
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot open the SQLite store " + path + ": " + msg);
    }
    try {
      exec("PRAGMA locking_mode=EXCLUSIVE");
      exec("PRAGMA journal_mode=WAL");
      exec(options.sqliteFullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
      exec("PRAGMA foreign_keys=ON");
      // Taking the write lock now makes a second process on the same file fail at start.
      exec("BEGIN IMMEDIATE");
      // All upgrade steps share this one transaction. If any of them throws, closing the
      // connection rolls everything back, and the file keeps its former schema and version.
      migrate();
      exec("COMMIT");
      loadCounts();
    } catch (const std::exception& e) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw std::runtime_error("cannot open the SQLite store " + path + ": " + e.what());
    }
  }

  ~SqliteStore() override {
    // sqlite3_close refuses to close while prepared statements exist, so the cache must be emptied
    // first.
    statements_.clear();
    if (db_) sqlite3_close(db_);
  }

  std::optional<Account> account(const std::string& username) override {
    std::lock_guard lock(mutex_);
    Statement& s = prepared("SELECT password_hash FROM accounts WHERE username = ?");
    Reset r(s);
    s.bind(1, username);
    if (!s.step()) return std::nullopt;
    // The result is built before r is destroyed, so the column is still readable here; the same
    // holds for the other reads that return text.
    return Account{username, s.text(0)};
  }

  WriteResult insertProfile(const Account& account, const std::string& document) override {
    return write([&](Changes&) {
      Statement& a = prepared(
          "INSERT INTO accounts (username, password_hash) VALUES (?, ?)"
          " ON CONFLICT (username) DO NOTHING");
      Reset ra(a);
      a.bind(1, account.username).bind(2, account.passwordHash).step();
      // DO NOTHING makes a taken name report zero changed rows instead of an error. The count
      // belongs to the latest write statement, so it must be read before another one runs.
      if (sqlite3_changes(db_) == 0) return WriteResult::Conflict;
      // The account row has to exist first, because profiles.username references accounts and
      // foreign keys are enforced.
      Statement& p = prepared("INSERT INTO profiles (username, document) VALUES (?, ?)");
      Reset rp(p);
      p.bind(1, account.username).bind(2, document).step();
      return WriteResult::Ok;
    });
  }

  std::optional<std::string> profile(const std::string& username) override {
    std::lock_guard lock(mutex_);
    Statement& s = prepared("SELECT document FROM profiles WHERE username = ?");
    Reset r(s);
    s.bind(1, username);
    if (!s.step()) return std::nullopt;
    return s.text(0);
  }

  WriteResult replaceProfile(const std::string& username, const std::string& document) override {
    return write([&](Changes&) {
      Statement& s = prepared("UPDATE profiles SET document = ? WHERE username = ?");
      Reset r(s);
      s.bind(1, document).bind(2, username).step();
      // SQLite counts the rows matched by the UPDATE, so storing an identical document still gives
      // Ok.
      return sqlite3_changes(db_) ? WriteResult::Ok : WriteResult::NotFound;
    });
  }

  // Read and rewrite run in one savepoint under mutex_, so no other write can come between them
  // and be lost. edit may run on another writer's thread and must not write to this store: that
  // write would wait for a batch which cannot finish until edit returns. If edit throws, only this
  // write is undone and its caller gets the exception.
  WriteResult editProfile(const std::string& username,
                          const std::function<std::string(const std::string&)>& edit) override {
    return write([&](Changes&) {
      std::string old;
      {
        Statement& s = prepared("SELECT document FROM profiles WHERE username = ?");
        Reset r(s);
        s.bind(1, username);
        if (!s.step()) return WriteResult::NotFound;
        old = s.text(0);
      }
      Statement& u = prepared("UPDATE profiles SET document = ? WHERE username = ?");
      Reset r(u);
      u.bind(1, edit(old)).bind(2, username).step();
      return WriteResult::Ok;
    });
  }

  WriteResult insertPvp(const std::string& username, int point,
                        const std::string& document) override {
    return write([&](Changes& changes) {
      Statement& s = prepared(
          "INSERT INTO pvp (username, point, document) VALUES (?, ?, ?)"
          " ON CONFLICT (username) DO NOTHING");
      Reset r(s);
      s.bind(1, username).bind(2, int64_t{point}).bind(3, document).step();
      if (sqlite3_changes(db_) == 0) return WriteResult::Conflict;
      // countChange updates the table inside the transaction, while the entry in changes is
      // applied to counts_ only after the commit. Both must describe the same move, or the counts
      // would differ after a restart.
      countChange(point, 1);
      changes.emplace_back(point, 1);
      return WriteResult::Ok;
    });
  }

  WriteResult replacePvp(const std::string& username, int point,
                         const std::string& document) override {
    return write([&](Changes& changes) {
      int64_t old = 0;
      {
        // The old point has to be read before the UPDATE overwrites it. The inner block resets the
        // SELECT before the next statement runs.
        Statement& s = prepared("SELECT point FROM pvp WHERE username = ?");
        Reset r(s);
        s.bind(1, username);
        if (!s.step()) return WriteResult::NotFound;
        old = s.integer(0);
      }
      Statement& u = prepared("UPDATE pvp SET point = ?, document = ? WHERE username = ?");
      Reset r(u);
      u.bind(1, int64_t{point}).bind(2, document).bind(3, username).step();
      // Moving a record from 100 to 120 gives {100, -1} and {120, 1}. With an unchanged point the
      // counts stay as they are and only the document is replaced.
      if (old != point) {
        countChange(old, -1);
        countChange(point, 1);
        changes = {{old, -1}, {point, 1}};
      }
      return WriteResult::Ok;
    });
  }

  std::vector<std::string> findPvp(const PvpQuery& q) override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    if (q.username) {
      // The user name is the primary key, so at most one record matches and any skip passes over
      // it. The point range is not used for a query by name.
      if (q.skip > 0) return out;
      Statement& s = prepared("SELECT document FROM pvp WHERE username = ?");
      Reset r(s);
      s.bind(1, *q.username);
      if (s.step()) out.push_back(s.text(0));
      return out;
    }
    // username breaks ties between equal points, so consecutive windows have a definite order:
    // limit 10 with skip 20 returns the 21st to 30th matches. The index on (point, username)
    // serves both directions.
    Statement& s = prepared(q.descending ? "SELECT document FROM pvp WHERE point BETWEEN ? AND ?"
                                           " ORDER BY point DESC, username DESC LIMIT ? OFFSET ?"
                                         : "SELECT document FROM pvp WHERE point BETWEEN ? AND ?"
                                           " ORDER BY point ASC, username ASC LIMIT ? OFFSET ?");
    Reset r(s);
    s.bind(1, q.low).bind(2, q.high).bind(3, q.limit).bind(4, q.skip);
    while (s.step()) out.push_back(s.text(0));
    return out;
  }

  int64_t countPvp(int64_t low, int64_t high) override {
    // Not the connection's lock: counts go on while a batch waits for its fsync.
    std::lock_guard lock(countsMutex_);
    return counts_.count(low, high);
  }

  std::string dump() override {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const char* sql :
         {"SELECT username || ' ' || password_hash FROM accounts ORDER BY 1",
          "SELECT username || ' ' || document FROM profiles ORDER BY 1",
          "SELECT username || ' ' || point || ' ' || document FROM pvp ORDER BY 1",
          "SELECT point || ' ' || records FROM pvp_points ORDER BY point"}) {
      // A local Statement instead of a cached one, finalised before the next table is read. A line
      // of two dashes closes each table, even an empty one.
      Statement s(db_, sql);
      while (s.step()) out += s.text(0) + "\n";
      out += "--\n";
    }
    return out;
  }

  int schemaVersion() override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT version FROM schema_version");
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
  }

 private:
  // Resets a cached statement on every way out of a scope, exceptions included, so that its next
  // user finds it unbound and not in the middle of a result.
  struct Reset {
    explicit Reset(Statement& s) : s_(s) {}
    ~Reset() { s_.reset(); }
    Statement& s_;
  };

  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // SQLite allocates this message, so it is copied before sqlite3_free. The connection's own
      // error text stands in when there is none.
      std::string msg = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      throw std::runtime_error(msg + " (" + sql + ")");
    }
  }

  // Compiles each SQL text once and reuses it. After start-up the caller must hold mutex_, and
  // must let its Reset run before the same text is asked for again, since both callers would share
  // one statement. A text that fails to compile is not cached.
  Statement& prepared(const char* sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end())
      it = statements_.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
    return *it->second;
  }

  void migrate() {
    exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int version = 0;
    {
      Statement s(db_, "SELECT version FROM schema_version");
      if (s.step()) {
        version = static_cast<int>(s.integer(0));
      } else {
        // A new file starts at version 0 and so runs every step, ending at version 2 with the two
        // steps listed above.
        exec("INSERT INTO schema_version VALUES (0)");
      }
    }
    const auto& steps = migrations();
    // Refuses to run on a schema this code has no steps for, rather than writing to tables it may
    // not understand.
    if (version > static_cast<int>(steps.size()))
      throw std::runtime_error("the store's schema version " + std::to_string(version) +
                               " is newer than this server's");
    for (size_t v = static_cast<size_t>(version); v < steps.size(); ++v) {
      for (const char* sql : steps[v]) exec(sql);
      Statement s(db_, "UPDATE schema_version SET version = ?");
      s.bind(1, static_cast<int64_t>(v + 1)).step();
    }
  }

  void loadCounts() {
    Statement s(db_, "SELECT point, records FROM pvp_points");
    while (s.step()) counts_.add(s.integer(0), s.integer(1));
  }

  // Adds delta to the point's row, creating the row when there is none, then removes it if it has
  // reached zero. With one record at point 5, a delta of -1 leaves 0 and the row is deleted, so
  // the table holds just the points in use, as the GROUP BY that first filled it does.
  void countChange(int64_t point, int64_t delta) {
    Statement& up = prepared(
        "INSERT INTO pvp_points (point, records) VALUES (?, ?)"
        " ON CONFLICT (point) DO UPDATE SET records = records + excluded.records");
    Reset r(up);
    up.bind(1, point).bind(2, delta).step();
    Statement& del = prepared("DELETE FROM pvp_points WHERE point = ? AND records = 0");
    Reset rd(del);
    del.bind(1, point).step();
  }

  using Changes = std::vector<std::pair<int64_t, int64_t>>;

  // One write waiting for its batch.
  struct Pending {
    // Points at the caller's function. It and the Pending itself live on the waiting writer's
    // stack, which is sound because write does not return before done is set.
    const std::function<WriteResult(Changes&)>* body = nullptr;
    Changes changes;
    WriteResult result = WriteResult::Ok;
    std::exception_ptr error;
    bool done = false;
  };

  // Queues the write; the first writer to find no batch running commits the queue for all.
  WriteResult write(const std::function<WriteResult(Changes&)>& body) {
    Pending me;
    me.body = &body;
    std::unique_lock queue(queueMutex_);
    queue_.push_back(&me);
    while (!me.done) {
      // If no batch is running and this write is not done, it must still be in queue_, because a
      // leader sets done for its whole batch under the same lock hold that clears committing_. The
      // thread can therefore take the lead knowing its own write is in the batch.
      if (committing_) {
        committed_.wait(queue);
        continue;
      }
      committing_ = true;
      std::deque<Pending*> batch;
      batch.swap(queue_);
      // The queue is unlocked during the commit so that new writers can line up. If B, C and D
      // arrive while A commits, one of them then leads a batch of three with a single commit.
      queue.unlock();
      runBatch(batch);
      queue.lock();
      committing_ = false;
      for (Pending* p : batch) p->done = true;
      // Wakes everyone: writers of this batch leave with their results, and among those queued
      // meanwhile the first to get the lock leads the next batch.
      committed_.notify_all();
    }
    // The failure may have happened on the leader's thread; it is rethrown here so that each
    // writer sees its own error.
    if (me.error) std::rethrow_exception(me.error);
    return me.result;
  }

  // Runs under the store's lock from BEGIN to the durable COMMIT, so no read ever sees a write
  // that is not yet on disk, and the point counts move only with committed rows.
  void runBatch(std::deque<Pending*>& batch) {
    std::lock_guard lock(mutex_);
    try {
      exec("BEGIN IMMEDIATE");
    } catch (...) {
      // Without a transaction no body has run, so the whole batch fails with the same error.
      for (Pending* p : batch) p->error = std::current_exception();
      return;
    }
    for (Pending* p : batch) {
      try {
        exec("SAVEPOINT w");
        p->result = (*p->body)(p->changes);
        // ROLLBACK TO undoes the work but leaves the savepoint open, so a refused write also needs
        // the RELEASE that follows.
        exec(p->result == WriteResult::Ok ? "RELEASE w" : "ROLLBACK TO w");
        if (p->result != WriteResult::Ok) exec("RELEASE w");
      } catch (...) {
        p->error = std::current_exception();
        // Autocommit being on means that no transaction is open any more. The remaining bodies
        // must not run, as each statement would then commit by itself; the check before COMMIT
        // fails them together with the earlier writes.
        if (sqlite3_get_autocommit(db_)) break;  // SQLite gave up the whole transaction
        sqlite3_exec(db_, "ROLLBACK TO w", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "RELEASE w", nullptr, nullptr, nullptr);
      }
    }
    try {
      if (sqlite3_get_autocommit(db_))
        throw std::runtime_error("sqlite: the transaction was rolled back");
      exec("COMMIT");
    } catch (...) {
      // A failed COMMIT can leave the transaction open, and the next BEGIN IMMEDIATE would then
      // fail, so it is rolled back here.
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      // Nothing of the batch is stored: every write of it fails.
      for (Pending* p : batch)
        if (!p->error) p->error = std::current_exception();
      return;
    }
    // Taken while mutex_ is still held, so the lock order is mutex_ and then countsMutex_. One
    // hold covers the whole batch, so countPvp never sees half of a move from one point to
    // another.
    std::lock_guard counts(countsMutex_);
    for (Pending* p : batch)
      if (!p->error && p->result == WriteResult::Ok)
        for (const auto& [point, delta] : p->changes) counts_.add(point, delta);
  }

  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;  // the connection
  std::mutex countsMutex_;      // the counts, which move only once their rows are durable
  std::mutex queueMutex_;       // the queue of writes and whether a batch is running
  std::condition_variable committed_;
  std::deque<Pending*> queue_;
  bool committing_ = false;
  std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
  PointCounts counts_;
};

}  // namespace

// Opening, upgrading and loading the counts all happen in the constructor, so any failure is
// thrown from here and a returned store is ready for use.
std::unique_ptr<Store> openSqliteStore(const std::string& path, const StoreOptions& options) {
  return std::make_unique<SqliteStore>(path, options);
}

}  // namespace longgu::server
