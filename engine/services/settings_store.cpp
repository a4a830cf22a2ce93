/*
 * Keeps settings in two maps over an SQLite file: setters put values in pending_, getters look
 * there before values_, and a flush commits pending_ to the file and merges it into values_.
 * Opening first reads the file through a separate read-only connection, and the state found there
 * decides whether to open it for writing, restore the ".bak" copy or start empty. A null
 * db_->handle means the file is not open for writing; each flush with pending writes then tries to
 * open it again, guided by db_->corrupt and fullWrite_. After a commit the whole database is
 * copied to the ".bak" file. Nothing here locks, and the connections are opened without SQLite's
 * own mutex, so a store must not be used by two threads at once.
 */
#include "engine/services/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/services/file_utils.h"
#include "engine/services/log.h"

namespace eng {

// The writing connection and its one prepared statement. Both are set together by openWritable(),
// so a non-null handle means that the table exists and upsert is ready.
struct SettingsStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* upsert = nullptr;
  // The file exists but is not a settings database; it is moved aside before the first write.
  bool corrupt = false;

  // Finalizes the statement before its connection and nulls both, so it can be called repeatedly.
  // The corrupt flag is left alone: it describes the file, not the connection.
  void close() {
    if (upsert) sqlite3_finalize(upsert);
    upsert = nullptr;
    if (handle) sqlite3_close_v2(handle);
    handle = nullptr;
  }
  ~Db() { close(); }
};

namespace {

// Made on first use, so it does not depend on the initialization order of other globals. A store
// still in the slot is destroyed at normal process exit.
std::unique_ptr<SettingsStore>& sharedSlot() {
  static std::unique_ptr<SettingsStore> slot;
  return slot;
}

// Extended result codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and
// 267 & 0xff is 11, SQLITE_CORRUPT. Comparing the full code would miss such variants.
bool isCorruptCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Accepts the text only when strtod consumes it up to the terminator: "7.9" passes, while "",
// "12px" and "inf" do not. "1e999" overflows to infinity and is refused as well. `out` is
// untouched on failure.
bool parseNumber(const std::string& text, double& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(begin, &end);
  if (end == begin || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

int clampToInt(long long v) {
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Truncates toward zero, so -7.9 gives -7. NaN and the limits are handled before the cast, because
// converting a double outside the range of int is undefined behaviour.
int clampToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Plain decimal text where it stays short ("1000000000000", "-7.9"), the shortest exact form
// otherwise ("1e+300"); both read back to the same double.
std::string doubleText(double v) {
  char buf[400];
  const double a = std::fabs(v);
  // The bounds keep the fixed form short: 1e12 is written with its 13 digits, while 1e15 falls
  // outside and becomes "1e+15". Zero is named apart because it lies below the lower bound.
  const bool plain = a == 0.0 || (a >= 1e-6 && a < 1e15);
  auto res = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                   : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Whether the database holds nothing but what a settings store may hold: no tables at all (a
// new file), or a "settings" table of our shape. `why` says what is foreign otherwise.
int checkOurs(sqlite3* db, bool& ours, std::string& why) {
  // Starts true and stays true when a query fails, so callers must look at the returned code
  // before they trust `ours`.
  ours = true;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt,
                              nullptr);
  bool any = false, haveSettings = false;
  // Each row sets rc back to SQLITE_OK to keep the loop going; SQLITE_DONE ends it and is turned
  // into SQLITE_OK below, which leaves only real errors in rc. If the prepare failed, the loop is
  // skipped and finalizing the null statement does nothing.
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    any = true;
    if (t && std::strcmp(t, "settings") == 0) haveSettings = true;
    rc = SQLITE_OK;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK || !any) return rc;
  if (!haveSettings) {
    ours = false;
    why = "not a settings store (no \"settings\" table)";
    return SQLITE_OK;
  }
  // Columns in order: key TEXT primary key, value.
  rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &stmt, nullptr);
  std::string shape;
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    // One "name:declared type:primary key position;" group per column. The table made by
    // openWritable() gives "key:TEXT:1;" and then "value::0;", since value has no declared type.
    // An added, renamed or reordered column changes the string, so a change to CREATE TABLE must
    // be matched in the comparison below.
    shape += std::string(n ? n : "") + ":" + (t ? t : "") + ":" +
             std::to_string(sqlite3_column_int(stmt, 5)) + ";";
    rc = SQLITE_OK;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(stmt);
  if (rc == SQLITE_OK && shape != "key:TEXT:1;value::0;") {
    ours = false;
    why = "not a settings store (its \"settings\" table has other columns)";
  }
  return rc;
}

// A free name next to the store for a file that is moved out of the way.
std::string asideName(const std::string& path) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = path + ".corrupt-" + stamp;
  std::string name = base;
  struct stat st {};
  // Uses lstat so that a dangling symbolic link also counts as a taken name. A second file moved
  // within the same second gets "-1", the next one "-2".
  for (int i = 1; ::lstat(name.c_str(), &st) == 0; ++i) name = base + "-" + std::to_string(i);
  return name;
}

}  // namespace

namespace {

// Stores in memory have no file to inspect, restore or copy, so open(), saveBackup() and
// readOnDisk() branch on this.
bool isMemoryPath(const std::string& path) {
  return path == ":memory:" || path.rfind("file::memory:", 0) == 0;
}

// A read-only URI for a file name (the characters URIs give a meaning escaped).
std::string readOnlyUri(const std::string& file, bool immutable) {
  std::string uri = "file:";
  for (char c : file) {
    // Unescaped, a '?' in a file name would start the URI's parameters and a '#' its fragment. For
    // example "a#1.sqlite" becomes "file:a%231.sqlite?mode=ro".
    if (c == '%' || c == '?' || c == '#') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      uri += buf;
    } else {
      uri += c;
    }
  }
  return uri + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

// Moves the database first and gives up if that fails, leaving the journals with it and errno set
// for the caller's log line. The journals must follow, because SQLite finds them by name and a
// "-wal" left behind would sit beside the next file made at the old path.
bool moveWithJournals(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::string j = from + suffix;
    struct stat st {};
    if (::lstat(j.c_str(), &st) == 0) std::rename(j.c_str(), (to + suffix).c_str());
  }
  return true;
}

}  // namespace

// Opening happens in the body, once every member is initialized, since open() may set any of them.
// A store that cannot be opened is still usable: reads work from memory and flush() tries the file
// again.
SettingsStore::SettingsStore(std::string path) : path_(std::move(path)), db_(new Db) { open(); }

SettingsStore::~SettingsStore() {
  if (!pending_.empty()) {
    log("SettingsStore: %zu unflushed writes to %s dropped", pending_.size(), path_.c_str());
  }
}

// Static, so it can serve the store, its good copy and readOnDisk() without touching the object's
// state. Rows come back only with kOk; every other state leaves them empty. `why` is not set for
// kMissing.
SettingsStore::FileState SettingsStore::readFile(const std::string& file, Rows& rows,
                                                 std::string& why) {
  rows.clear();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return FileState::kMissing;
    why = std::strerror(errno);
    return FileState::kUnreadable;
  }
  // Tested before SQLite sees the file, because SQLite takes a file of zero bytes for a valid new
  // database.
  if (st.st_size == 0) {
    why = "the file is empty";
    return FileState::kEmpty;
  }
  // A read-only connection to a write-ahead-log store makes its "-wal" and "-shm" files and
  // cannot remove them: ones it made and left empty go again after the read.
  struct stat js {};
  // Noted before the first open, so that finish() can tell journal files this read created from
  // ones that were already there.
  const bool hadWal = ::lstat((file + "-wal").c_str(), &js) == 0;
  const bool hadShm = ::lstat((file + "-shm").c_str(), &js) == 0;
  sqlite3* db = nullptr;
  // Read-only; in a folder where the journal files cannot be made, as an unchanging file.
  int rc = SQLITE_CANTOPEN;
  // The second pass runs only when the first failed for a reason other than corruption. The
  // connection of the last pass stays in db, even after an error, so that its message can be read;
  // finish() closes it.
  for (bool immutable : {false, true}) {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    rc = sqlite3_open_v2(readOnlyUri(file, immutable).c_str(), &db,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, 2000);
      // sqlite3_open_v2 does not read the file yet. This query does, so a file that is no database
      // shows up here and not at the open.
      rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK || isCorruptCode(rc)) break;
  }
  // Every exit after the open goes through here, with statements already finalized. The reason
  // arrives as a std::string, copied from SQLite's message before the connection that owns the
  // message is closed. A "-wal" with content is kept, since it may hold commits of another
  // connection.
  auto finish = [&](FileState state, const std::string& reason) {
    if (!reason.empty()) why = reason;
    if (db) sqlite3_close_v2(db);
    struct stat wal {};
    if (!hadWal && ::lstat((file + "-wal").c_str(), &wal) == 0 && wal.st_size == 0) {
      std::remove((file + "-wal").c_str());
      if (!hadShm) std::remove((file + "-shm").c_str());
    }
    if (state != FileState::kOk) rows.clear();
    return state;
  };
  if (rc != SQLITE_OK) {
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return finish(isCorruptCode(rc) ? FileState::kCorrupt : FileState::kUnreadable, reason);
  }
  sqlite3_stmt* stmt = nullptr;
  std::string check;
  // quick_check gives a single row "ok" for a sound file and otherwise rows describing problems,
  // of which the first is enough. It skips the comparison of indexes with their tables that
  // integrity_check makes, which keeps opening quicker.
  rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt, 0);
    check = text ? reinterpret_cast<const char*>(text) : "";
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK || check != "ok") {
    // A check that ran but did not say "ok" is damage too. Other errors, such as a lock held
    // beyond the timeout, count as unreadable, so the file is not moved aside for them.
    const bool corrupt = isCorruptCode(rc) || rc == SQLITE_OK;
    return finish(corrupt ? FileState::kCorrupt : FileState::kUnreadable,
                  rc != SQLITE_OK ? sqlite3_errmsg(db) : "integrity check: " + check);
  }
  bool ours = true;
  rc = checkOurs(db, ours, check);
  if (rc != SQLITE_OK) return finish(FileState::kUnreadable, sqlite3_errmsg(db));
  // A sound database of another program is never written to or replaced.
  if (!ours) return finish(FileState::kUnreadable, check);
  rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    // No "settings" table: a database with no tables at all.
    sqlite3_finalize(stmt);
    return finish(FileState::kEmpty, "the store holds nothing");
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The length comes from SQLite and not from a terminator, so keys with embedded zero bytes
    // stay whole. The byte count is asked after the text, as SQLite may convert the value while
    // fetching it.
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_INTEGER:
        rows[key] = static_cast<long long>(sqlite3_column_int64(stmt, 1));
        break;
      case SQLITE_FLOAT:
        rows[key] = sqlite3_column_double(stmt, 1);
        break;
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        const auto* v = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
        rows[key] = std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
        break;
      }
      // A NULL value is skipped, so its key reads as missing.
      default:
        break;
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE)
    return finish(isCorruptCode(rc) ? FileState::kCorrupt : FileState::kUnreadable,
                  sqlite3_errmsg(db));
  // A table without usable rows counts as empty, which lets open() prefer the good copy over it.
  if (rows.empty()) return finish(FileState::kEmpty, "the store holds nothing");
  return finish(FileState::kOk, "");
}

// Settles what the store starts with. Only a file read as kOk is used directly; for all other
// states the good copy is tried next, and without one the store starts empty or new. Paths that
// return without a writable handle leave the rest to flush().
void SettingsStore::open() {
  db_->close();
  db_->corrupt = false;
  if (isMemoryPath(path_)) {
    openWritable(true);
    return;
  }
  const std::filesystem::path file(path_);
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }

  Rows rows;
  std::string why;
  const FileState state = readFile(path_, rows, why);
  if (state == FileState::kOk) {
    // The rows are already in memory, so openWritable() is told not to load them again. They stay
    // readable even if that open fails.
    values_ = std::move(rows);
    if (!openWritable(false))
      log("SettingsStore: %s is read but cannot be written; saves are refused until it can",
          path_.c_str());
    return;
  }

  // Damaged, empty, missing or unreadable: the last good copy, when there is one.
  Rows saved;
  std::string whySaved;
  const FileState backup = readFile(backupPath(), saved, whySaved);
  if (backup == FileState::kOk) {
    recovery_ = Recovery::kRestored;
    recoveryDetail_ = state == FileState::kMissing ? "the store file is missing" : why;
    values_ = std::move(saved);
    log("SettingsStore: %s cannot be used (%s); the last good copy %s is restored", path_.c_str(),
        recoveryDetail_.c_str(), backupPath().c_str());
    if (state == FileState::kUnreadable) {
      // Not ours to move: its values are used until the file can be written again.
      fullWrite_ = true;
      return;
    }
    if (state != FileState::kMissing) {
      // The damaged file has to leave its name before the good copy is written there. If it
      // cannot, corrupt makes flush() try the move again, and fullWrite_ makes it write the
      // restored values as well as the pending ones.
      const std::string aside = asideName(path_);
      if (!moveWithJournals(path_, aside)) {
        log("SettingsStore: cannot move %s aside: %s", path_.c_str(), std::strerror(errno));
        db_->corrupt = true;
        fullWrite_ = true;
        return;
      }
      log("SettingsStore: the damaged store is kept as %s", aside.c_str());
    }
    std::error_code ec;
    // The good copy is copied, not moved, so it still exists if this step or a later write fails.
    std::filesystem::copy_file(backupPath(), path_,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec || !openWritable(false)) {
      log("SettingsStore: cannot put the good copy back in %s (%s); saves will write it whole",
          path_.c_str(), ec ? ec.message().c_str() : "open");
      // With the handle closed, the next flush opens the file again; fullWrite_ then tells it not
      // to load the file's rows over the restored ones.
      db_->close();
      fullWrite_ = true;
    }
    return;
  }
  if (backup != FileState::kMissing) {
    // Kept for whoever can mend it; the next good flush writes a new copy.
    const std::string aside = asideName(backupPath());
    if (moveWithJournals(backupPath(), aside))
      log("SettingsStore: the last good copy was damaged too (%s); kept as %s", whySaved.c_str(),
          aside.c_str());
  }
  switch (state) {
    case FileState::kCorrupt:
      recovery_ = Recovery::kLost;
      recoveryDetail_ = why;
      // No connection is opened here, so the null handle sends the next flush with writes through
      // moveCorruptAside() first.
      db_->corrupt = true;
      log("SettingsStore: %s is corrupt (%s); starting empty, the file is kept and will be moved "
          "aside at the next flush",
          path_.c_str(), why.c_str());
      return;
    case FileState::kUnreadable:
      recovery_ = Recovery::kUnreadable;
      recoveryDetail_ = why;
      log("SettingsStore: cannot read %s: %s", path_.c_str(), why.c_str());
      return;
    case FileState::kEmpty:
      // An empty store beside an unusable copy has held data before, so this is reported as a
      // loss. With no copy at all it is an ordinary new store.
      if (backup != FileState::kMissing) {
        recovery_ = Recovery::kLost;
        recoveryDetail_ = why;
      }
      [[fallthrough]];
    default:
      // A new store (or one that never held anything).
      if (!openWritable(true)) log("SettingsStore: %s cannot be written", path_.c_str());
      return;
  }
}

// Opens in steps that each close the handle again on failure and leave the reason in lastError_,
// so the caller never meets a half-prepared connection. pending_ is not touched, and values_
// changes only at the very end.
bool SettingsStore::openWritable(bool reload) {
  db_->close();
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_->handle,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    lastError_ = db_->handle ? sqlite3_errmsg(db_->handle) : sqlite3_errstr(rc);
    log("SettingsStore: cannot open %s: %s", path_.c_str(), lastError_.c_str());
    db_->close();
    return false;
  }
  sqlite3_extended_result_codes(db_->handle, 1);
  sqlite3_busy_timeout(db_->handle, 2000);
  // SQLite may open a write-protected file read-only although writing was asked for, and still
  // report success. Without this test the problem would surface only at a later write.
  if (sqlite3_db_readonly(db_->handle, "main") == 1) {
    lastError_ = "the store file is read-only";
    db_->close();
    return false;
  }
  // Nothing is written to a database of another program, not even a journal mode.
  bool ours = true;
  std::string notOurs;
  rc = checkOurs(db_->handle, ours, notOurs);
  if (rc != SQLITE_OK || !ours) {
    lastError_ = rc != SQLITE_OK ? sqlite3_errmsg(db_->handle) : notOurs;
    log("SettingsStore: cannot read %s: %s", path_.c_str(), lastError_.c_str());
    db_->close();
    return false;
  }
  char* err = nullptr;
  // Runs after checkOurs() because WAL mode is recorded in the file itself. The primary key is
  // what ON CONFLICT in the upsert relies on. The value column has no type, so SQLite keeps each
  // value as it was bound: the text "12" stays text and does not become a number.
  rc = sqlite3_exec(db_->handle,
                    "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value)",
                    nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    lastError_ = err ? err : sqlite3_errstr(rc);
    log("SettingsStore: cannot prepare %s: %s", path_.c_str(), lastError_.c_str());
    sqlite3_free(err);
    db_->close();
    return false;
  }
  // Collected apart from values_, so an error halfway leaves the current values as they were.
  // Without `reload` stmt stays null and the loop is skipped.
  Rows loaded;
  sqlite3_stmt* stmt = nullptr;
  rc = reload
           ? sqlite3_prepare_v2(db_->handle, "SELECT key, value FROM settings", -1, &stmt, nullptr)
           : SQLITE_OK;
  while (stmt && rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_INTEGER:
        loaded[key] = static_cast<long long>(sqlite3_column_int64(stmt, 1));
        break;
      case SQLITE_FLOAT:
        loaded[key] = sqlite3_column_double(stmt, 1);
        break;
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        const auto* v = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
        loaded[key] = std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
        break;
      }
      default:
        break;
    }
    rc = SQLITE_OK;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(stmt);
  if (rc == SQLITE_OK) {
    // Prepared once per connection and reused for every row; a key that exists has its value
    // replaced.
    rc = sqlite3_prepare_v2(db_->handle,
                            "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                            -1, &db_->upsert, nullptr);
  }
  if (rc != SQLITE_OK) {
    lastError_ = sqlite3_errmsg(db_->handle);
    log("SettingsStore: cannot read %s: %s", path_.c_str(), lastError_.c_str());
    db_->close();
    return false;
  }
  if (reload) values_ = std::move(loaded);
  return true;
}

// Called by flush() before it opens the path, which is then free for a new file. On failure
// corrupt stays set, so the next flush tries again.
bool SettingsStore::moveCorruptAside() {
  const std::string aside = asideName(path_);
  if (!moveWithJournals(path_, aside)) {
    log("SettingsStore: cannot move corrupt %s aside: %s; nothing written", path_.c_str(),
        std::strerror(errno));
    return false;
  }
  log("SettingsStore: moved corrupt %s to %s", path_.c_str(), aside.c_str());
  db_->corrupt = false;
  // The new file starts without rows, so values already in memory must be written along with the
  // pending ones.
  fullWrite_ = fullWrite_ || !values_.empty();
  return true;
}

// Runs after a commit. A failure is only logged and does not turn the flush into a failed one; the
// previous copy stays in place, because the new one is built under a "-new" name.
void SettingsStore::saveBackup() {
  if (isMemoryPath(path_) || !db_->handle) return;
  // The committed pages as one image, marked as a rollback-journal database (header bytes 18
  // and 19 are 2 for a write-ahead log) so the copy reads alone, with no journal files. Written
  // beside in one write, synced once and renamed over: the copy on disk is always a whole one,
  // for one sync instead of the several of a database written page by page.
  sqlite3_int64 size = 0;
  unsigned char* image = sqlite3_serialize(db_->handle, "main", &size, 0);
  const std::string fresh = backupPath() + "-new";
  std::string why;
  // An empty `why` is the success flag for all the steps below: the first failure fills it and the
  // later steps are skipped, apart from closing the descriptor.
  auto failed = [&why](const char* step) {
    why = std::string(step) + ": " + (errno ? std::strerror(errno) : "nothing written");
  };
  if (!image || size < 100) {
    why = image ? "the store's image is too short" : sqlite3_errmsg(db_->handle);
  } else {
    image[18] = 1;
    image[19] = 1;
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) failed("open");
    for (sqlite3_int64 done = 0; why.empty() && done < size;) {
      // Cleared because a write that returns 0 need not set errno; failed() then reports "nothing
      // written" and not a stale error. A short write continues where it stopped: with 8192 bytes
      // to write and 4096 taken, the next call starts at image + 4096. EINTR just repeats the
      // call.
      errno = 0;
      const ssize_t n = ::write(fd, image + done, static_cast<size_t>(size - done));
      if (n > 0)
        done += n;
      else if (errno != EINTR)
        failed("write");
    }
    // Synced before the rename, so that the final name cannot come to refer to contents that never
    // reached the disk.
    if (why.empty() && ::fdatasync(fd) != 0) failed("sync");
    if (fd >= 0 && ::close(fd) != 0 && why.empty()) failed("close");
    if (why.empty() && std::rename(fresh.c_str(), backupPath().c_str()) != 0) failed("rename");
  }
  sqlite3_free(image);
  if (!why.empty()) {
    log("SettingsStore: the last good copy %s could not be written: %s", backupPath().c_str(),
        why.c_str());
    std::remove(fresh.c_str());
  }
}

// The common end of a refused flush; it returns false so that callers can return its result.
// pending_ is kept for the retry, and the listener is called last, when the state is settled.
bool SettingsStore::fail(const std::string& why) {
  lastError_ = why;
  // A retry opens the file afresh: a handle that could not write may be a read-only one.
  db_->close();
  if (listener_) listener_(false, lastError_);
  return false;
}

// Returns true with an empty value when the key, the rows or the whole file are missing. `error`
// may hold a note even then, as for an empty file, so callers should go by the return value.
bool SettingsStore::readOnDisk(const std::string& key, std::string& value,
                               std::string& error) const {
  Rows rows;
  const FileState state =
      isMemoryPath(path_) ? FileState::kUnreadable : readFile(path_, rows, error);
  if (state == FileState::kMissing || state == FileState::kEmpty) rows.clear();
  if (state == FileState::kCorrupt || state == FileState::kUnreadable) {
    if (error.empty()) error = "the store is not on disk";
    return false;
  }
  value.clear();
  auto it = rows.find(key);
  if (it == rows.end()) return true;
  if (auto* i = std::get_if<long long>(&it->second))
    value = std::to_string(*i);
  else if (auto* d = std::get_if<double>(&it->second))
    value = doubleText(*d);
  else
    value = std::get<std::string>(it->second);
  return true;
}

// Looks in pending_ first, which makes a new value visible before it is flushed. The pointer leads
// into the maps and is for immediate use: flush() empties pending_.
const SettingsStore::Value* SettingsStore::find(const std::string& key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return &it->second;
  if (auto it = values_.find(key); it != values_.end()) return &it->second;
  return nullptr;
}

// A stored 5000000000 gives 2147483647, the text "7.9" gives 7, and the text "abc" gives 0.
int SettingsStore::getInt(const std::string& key) const {
  const Value* v = find(key);
  if (!v) return 0;
  if (auto* i = std::get_if<long long>(v)) return clampToInt(*i);
  if (auto* d = std::get_if<double>(v)) return clampToInt(*d);
  double d = 0;
  return parseNumber(std::get<std::string>(*v), d) ? clampToInt(d) : 0;
}

// Only the exact text "true" or a text holding a nonzero number is true, so "TRUE" and "yes" are
// false. A stored 0.5 is true here although getInt() gives 0 for it.
bool SettingsStore::getBool(const std::string& key) const {
  const Value* v = find(key);
  if (!v) return false;
  if (auto* i = std::get_if<long long>(v)) return *i != 0;
  if (auto* d = std::get_if<double>(v)) return *d != 0.0;
  const auto& s = std::get<std::string>(*v);
  double d = 0;
  return s == "true" || (parseNumber(s, d) && d != 0.0);
}

double SettingsStore::getDouble(const std::string& key) const {
  const Value* v = find(key);
  if (!v) return 0.0;
  if (auto* i = std::get_if<long long>(v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(v)) return *d;
  double d = 0;
  return parseNumber(std::get<std::string>(*v), d) ? d : 0.0;
}

std::string SettingsStore::getString(const std::string& key) const {
  const Value* v = find(key);
  if (!v) return {};
  if (auto* i = std::get_if<long long>(v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(v)) return doubleText(*d);
  return std::get<std::string>(*v);
}

// Tells a stored 0 or empty text from a missing key, which the getters cannot do.
bool SettingsStore::has(const std::string& key) const { return find(key) != nullptr; }

// Like the other setters, this only changes pending_. Setting a key twice before a flush keeps the
// last value, whatever the type of the first.
void SettingsStore::setInt(const std::string& key, int value) {
  pending_[key] = static_cast<long long>(value);
}
void SettingsStore::setBool(const std::string& key, bool value) {
  pending_[key] = static_cast<long long>(value ? 1 : 0);
}
void SettingsStore::setDouble(const std::string& key, double value) { pending_[key] = value; }
void SettingsStore::setString(const std::string& key, const std::string& value) {
  pending_[key] = value;
}

bool SettingsStore::flush() {
  if (pending_.empty()) return true;
  if (!db_->handle) {
    // The damaged file must be out of the way first, since opening it for writing would fail.
    if (db_->corrupt && !moveCorruptAside()) return fail("the damaged store cannot be moved aside");
    // Keep what is pending: a reopen loads the file's rows under it (unless the values came
    // from the good copy, which are written whole instead).
    if (!openWritable(!fullWrite_)) {
      log("SettingsStore: flush of %s refused, %zu writes kept pending", path_.c_str(),
          pending_.size());
      return fail(lastError_.empty() ? "the store cannot be opened" : lastError_);
    }
  }
  sqlite3* db = db_->handle;
  // The message is copied before ROLLBACK, which would replace it, and before fail() closes the
  // connection. When BEGIN itself failed there is nothing to roll back, and the result of that
  // call is ignored.
  auto failed = [&](const char* step) {
    const std::string why = std::string(step) + ": " + sqlite3_errmsg(db);
    log("SettingsStore: flush of %s failed (%s)", path_.c_str(), why.c_str());
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(why);
  };
  // IMMEDIATE takes the write lock at the start, so another writer is met here, after waiting up
  // to the 2000 ms busy timeout, and not halfway through the rows.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return failed("begin");
  sqlite3_stmt* stmt = db_->upsert;
  // SQLITE_STATIC makes SQLite use the strings without copying them, so they must outlive the
  // step; they sit in the maps, and the bindings are cleared straight after. The statement must be
  // reset before it can be bound again.
  auto write = [&](const std::string& key, const Value& value) {
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (auto* i = std::get_if<long long>(&value)) {
      sqlite3_bind_int64(stmt, 2, *i);
    } else if (auto* d = std::get_if<double>(&value)) {
      sqlite3_bind_double(stmt, 2, *d);
    } else {
      const auto& s = std::get<std::string>(value);
      sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
  };
  // Keys that are also pending are left to the next loop. With a=1 and b=2 in values_ and b=3
  // pending, a=1 is written here and b=3 below.
  if (fullWrite_)
    for (const auto& [key, value] : values_)
      if (!pending_.count(key) && !write(key, value)) return failed("write");
  for (const auto& [key, value] : pending_)
    if (!write(key, value)) return failed("write");
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("commit");
  // Merged only after COMMIT succeeded: until then each failure leaves pending_ complete for the
  // next try.
  for (auto& [key, value] : pending_) values_[key] = std::move(value);
  pending_.clear();
  fullWrite_ = false;
  lastError_.clear();
  saveBackup();
  if (listener_) listener_(true, "");
  return true;
}

// The first call without a store in place opens one. The reference is good only until setShared()
// or exchangeShared() replaces the store. The file name is appended directly, so writablePath()
// has to end with a separator.
SettingsStore& SettingsStore::shared() {
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::make_unique<SettingsStore>(FileUtils::shared().writablePath() + "settings.sqlite");
  }
  return *slot;
}

// Looks at the slot without opening a store, unlike shared().
bool SettingsStore::hasShared() { return sharedSlot() != nullptr; }

// Destroying the old store drops its unflushed writes, so flush it first if they matter.
void SettingsStore::setShared(std::unique_ptr<SettingsStore> store) {
  sharedSlot() = std::move(store);
}

// After the swap the parameter holds the former store, which the caller now owns, pending writes
// included, and can put back later.
std::unique_ptr<SettingsStore> SettingsStore::exchangeShared(std::unique_ptr<SettingsStore> store) {
  sharedSlot().swap(store);
  return store;
}

}  // namespace eng
