#pragma once
// Typed key-value settings store on SQLite, in the user data folder. Writes are held in
// memory until flush(), which commits them in one transaction: a process killed before a
// flush leaves the last flushed state whole.
//
// A file that cannot be used is never overwritten silently:
// - corrupt (not an SQLite database, or failing its integrity check): logged at open; the store
//   starts empty in memory and the file stays as it is. The first flush() with pending writes
//   renames it (and any journal files) to "<path>.corrupt-<UTC time>" with a log line, then
//   writes a new store; when the rename fails the flush is refused and the writes stay pending.
// - unreadable for another reason (permissions, locked, I/O error): logged; the store starts
//   empty in memory and each flush() tries to open the file again, refusing (false, log line,
//   writes kept pending) while it still cannot.

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace eng {

class SettingsStore {
 public:
  // Opens (creating the file and its folder when needed) the store file.
  explicit SettingsStore(std::string path);
  // Writes not flushed are dropped (with a log line): only flush() changes the file.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Missing keys read as 0 / false / 0.0 / empty; a key stored with another type is converted
  // (numbers between int and double, truncated and clamped to int; numbers to decimal text;
  // a text holding a number to that number, "true" to true; any other text to 0 / false).
  // Reads see pending writes at once.
  int getInt(const std::string& key) const;
  bool getBool(const std::string& key) const;
  double getDouble(const std::string& key) const;
  std::string getString(const std::string& key) const;
  bool has(const std::string& key) const;

  // A bool is stored as the integer 0 or 1.
  void setInt(const std::string& key, int value);
  void setBool(const std::string& key, bool value);
  void setDouble(const std::string& key, double value);
  void setString(const std::string& key, const std::string& value);

  // Commits every pending write in one transaction. Returns false (and logs) on failure;
  // pending writes then stay pending. Nothing pending: true without touching the file.
  bool flush();
  const std::string& path() const { return path_; }
  // Writes not yet flushed.
  size_t pendingCount() const { return pending_.size(); }

  // The process-wide store the game uses; set by the application or the test driver. When none
  // is set, shared() opens "settings.sqlite" in FileUtils::shared().writablePath().
  static SettingsStore& shared();
  static bool hasShared();
  // Replaces (nullptr: drops) the shared store; the old one is destroyed.
  static void setShared(std::unique_ptr<SettingsStore> store);
  // Puts `store` in place and hands back the one it replaces (null when none), untouched.
  static std::unique_ptr<SettingsStore> exchangeShared(std::unique_ptr<SettingsStore> store);

 private:
  using Value = std::variant<long long, double, std::string>;
  struct Db;
  bool open();
  bool moveCorruptAside();
  const Value* find(const std::string& key) const;

  std::string path_;
  std::unique_ptr<Db> db_;
  std::map<std::string, Value> values_;
  std::map<std::string, Value> pending_;
};

}  // namespace eng
