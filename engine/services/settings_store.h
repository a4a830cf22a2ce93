#pragma once
// Typed key-value settings store on SQLite, in the user data folder. Writes are held in
// memory until flush(), which commits them in one transaction: a process killed before a
// flush leaves the last flushed state whole.
//
// After each successful flush the whole store is copied to "<path>.bak" (the last good copy).
// A store file is never replaced silently:
// - damaged (not an SQLite database, failing its integrity check), empty (no bytes, no rows)
//   or missing while a good copy exists: the good copy is put back in its place, the damaged
//   file is kept as "<path>.corrupt-<UTC time>", and recovery() says so.
// - damaged with no usable copy: the store starts empty, both damaged files are kept (the copy
//   as "<path>.bak.corrupt-<UTC time>", the store moved aside at the first flush), and
//   recovery() says the data was lost.
// - unreadable for another reason (permissions, I/O error): the good copy's values are used in
//   memory when there is one; each flush() tries the file again, refusing (false, log line,
//   writes kept pending) while it still cannot.
// - readable but not writable (a read-only file or folder): its values are read; flush()
//   refuses until it can write.
// A refused flush keeps every write pending, so the next flush retries all of it.

#include <functional>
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
  std::string backupPath() const { return path_ + ".bak"; }
  // Why the last flush failed; empty after a successful one.
  const std::string& lastError() const { return lastError_; }
  // Told of every flush that had writes to commit: ok, and the reason when not.
  using FlushListener = std::function<void(bool ok, const std::string& error)>;
  void setFlushListener(FlushListener listener) { listener_ = std::move(listener); }

  // What opening the file found, for the player to be told.
  enum class Recovery {
    kNone,        // read as it was (or a new store)
    kRestored,    // the store was damaged, empty or unreadable: the last good copy is in use
    kLost,        // the store was damaged and no good copy exists: started empty, files kept
    kUnreadable,  // the store cannot be read and no good copy exists: started empty
  };
  Recovery recovery() const { return recovery_; }
  const std::string& recoveryDetail() const { return recoveryDetail_; }

  // The text of KEY as the file holds it now, read through a connection of its own (pending
  // writes are not seen). False, with `error` set, when the file cannot be read.
  bool readOnDisk(const std::string& key, std::string& value, std::string& error) const;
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
  using Rows = std::map<std::string, Value>;
  enum class FileState { kOk, kMissing, kEmpty, kCorrupt, kUnreadable };
  struct Db;
  // Reads every row of a store file without writing to it.
  static FileState readFile(const std::string& file, Rows& rows, std::string& why);
  void open();
  // Opens the file for writing; with `reload`, its rows become the values.
  bool openWritable(bool reload);
  bool moveCorruptAside();
  void saveBackup();
  bool fail(const std::string& why);
  const Value* find(const std::string& key) const;

  std::string path_;
  std::string lastError_;
  FlushListener listener_;
  Recovery recovery_ = Recovery::kNone;
  std::string recoveryDetail_;
  // The values came from the good copy (or the file must be made again): the next write of the
  // file writes every value, not only the pending ones.
  bool fullWrite_ = false;
  std::unique_ptr<Db> db_;
  std::map<std::string, Value> values_;
  std::map<std::string, Value> pending_;
};

}  // namespace eng
