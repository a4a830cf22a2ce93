#include "engine/services/settings_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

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

struct SettingsStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* upsert = nullptr;
  // The file exists but is not a settings database; it is moved aside before the first write.
  bool corrupt = false;

  void close() {
    if (upsert) sqlite3_finalize(upsert);
    upsert = nullptr;
    if (handle) sqlite3_close_v2(handle);
    handle = nullptr;
  }
  ~Db() { close(); }
};

namespace {

std::unique_ptr<SettingsStore>& sharedSlot() {
  static std::unique_ptr<SettingsStore> slot;
  return slot;
}

bool isCorruptCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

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
  const bool plain = a == 0.0 || (a >= 1e-6 && a < 1e15);
  auto res = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                   : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Whether the database holds nothing but what a settings store may hold: no tables at all (a
// new file), or a "settings" table of our shape. `why` says what is foreign otherwise.
int checkOurs(sqlite3* db, bool& ours, std::string& why) {
  ours = true;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt,
                              nullptr);
  bool any = false, haveSettings = false;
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
  for (int i = 1; ::lstat(name.c_str(), &st) == 0; ++i) name = base + "-" + std::to_string(i);
  return name;
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)), db_(new Db) { open(); }

SettingsStore::~SettingsStore() {
  if (!pending_.empty()) {
    log("SettingsStore: %zu unflushed writes to %s dropped", pending_.size(), path_.c_str());
  }
}

bool SettingsStore::open() {
  db_->close();
  db_->corrupt = false;
  const std::filesystem::path file(path_);
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }

  int rc =
      sqlite3_open_v2(path_.c_str(), &db_->handle,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    log("SettingsStore: cannot open %s: %s", path_.c_str(),
        db_->handle ? sqlite3_errmsg(db_->handle) : sqlite3_errstr(rc));
    db_->close();
    return false;
  }
  sqlite3_extended_result_codes(db_->handle, 1);
  sqlite3_busy_timeout(db_->handle, 2000);

  // Read-only checks first: nothing may be written to a file that is not ours.
  std::string check;
  sqlite3_stmt* stmt = nullptr;
  rc = sqlite3_prepare_v2(db_->handle, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(stmt, 0);
      check = text ? reinterpret_cast<const char*>(text) : "";
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK || check != "ok") {
    const bool corrupt = isCorruptCode(rc) || (rc == SQLITE_OK && check != "ok");
    const std::string why = rc != SQLITE_OK ? sqlite3_errmsg(db_->handle) : check;
    db_->close();
    if (corrupt) {
      db_->corrupt = true;
      log("SettingsStore: %s is corrupt (%s); starting empty, the file is kept and will be moved "
          "aside at the next flush",
          path_.c_str(), why.c_str());
    } else {
      log("SettingsStore: cannot read %s: %s", path_.c_str(), why.c_str());
    }
    return false;
  }

  // A sound database of another program is refused before anything is written to it.
  bool ours = true;
  rc = checkOurs(db_->handle, ours, check);
  if (rc != SQLITE_OK || !ours) {
    log("SettingsStore: cannot read %s: %s", path_.c_str(),
        rc != SQLITE_OK ? sqlite3_errmsg(db_->handle) : check.c_str());
    db_->close();
    return false;
  }

  char* err = nullptr;
  rc = sqlite3_exec(db_->handle,
                    "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value)",
                    nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    log("SettingsStore: cannot prepare %s: %s", path_.c_str(), err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    db_->close();
    return false;
  }

  rc = sqlite3_prepare_v2(db_->handle, "SELECT key, value FROM settings", -1, &stmt, nullptr);
  std::map<std::string, Value> loaded;
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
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
    rc = sqlite3_prepare_v2(db_->handle,
                            "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                            -1, &db_->upsert, nullptr);
  }
  if (rc != SQLITE_OK) {
    log("SettingsStore: cannot read %s: %s", path_.c_str(), sqlite3_errmsg(db_->handle));
    db_->close();
    return false;
  }
  values_ = std::move(loaded);
  return true;
}

bool SettingsStore::moveCorruptAside() {
  const std::string aside = asideName(path_);
  if (std::rename(path_.c_str(), aside.c_str()) != 0) {
    log("SettingsStore: cannot move corrupt %s aside: %s; nothing written", path_.c_str(),
        std::strerror(errno));
    return false;
  }
  // Journal files belong to the old content; keep them with it.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::string from = path_ + suffix;
    struct stat st {};
    if (::lstat(from.c_str(), &st) == 0) std::rename(from.c_str(), (aside + suffix).c_str());
  }
  log("SettingsStore: moved corrupt %s to %s", path_.c_str(), aside.c_str());
  db_->corrupt = false;
  return true;
}

const SettingsStore::Value* SettingsStore::find(const std::string& key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return &it->second;
  if (auto it = values_.find(key); it != values_.end()) return &it->second;
  return nullptr;
}

int SettingsStore::getInt(const std::string& key) const {
  const Value* v = find(key);
  if (!v) return 0;
  if (auto* i = std::get_if<long long>(v)) return clampToInt(*i);
  if (auto* d = std::get_if<double>(v)) return clampToInt(*d);
  double d = 0;
  return parseNumber(std::get<std::string>(*v), d) ? clampToInt(d) : 0;
}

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

bool SettingsStore::has(const std::string& key) const { return find(key) != nullptr; }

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
    if (db_->corrupt && !moveCorruptAside()) return false;
    // Keep what is pending: a reopen loads the file's rows under it.
    if (!open()) {
      log("SettingsStore: flush of %s refused, %zu writes kept pending", path_.c_str(),
          pending_.size());
      return false;
    }
  }
  sqlite3* db = db_->handle;
  auto fail = [&](const char* step) {
    log("SettingsStore: flush of %s failed (%s): %s", path_.c_str(), step, sqlite3_errmsg(db));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    log("SettingsStore: flush of %s failed (begin): %s", path_.c_str(), sqlite3_errmsg(db));
    return false;
  }
  sqlite3_stmt* stmt = db_->upsert;
  for (const auto& [key, value] : pending_) {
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
    if (rc != SQLITE_DONE) return fail("write");
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
  for (auto& [key, value] : pending_) values_[key] = std::move(value);
  pending_.clear();
  return true;
}

SettingsStore& SettingsStore::shared() {
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::make_unique<SettingsStore>(FileUtils::shared().writablePath() + "settings.sqlite");
  }
  return *slot;
}

bool SettingsStore::hasShared() { return sharedSlot() != nullptr; }

void SettingsStore::setShared(std::unique_ptr<SettingsStore> store) {
  sharedSlot() = std::move(store);
}

std::unique_ptr<SettingsStore> SettingsStore::exchangeShared(std::unique_ptr<SettingsStore> store) {
  sharedSlot().swap(store);
  return store;
}

}  // namespace eng
