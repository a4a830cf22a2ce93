#pragma once
// Typed key-value settings store on SQLite, in the user data folder. Writes are held in
// memory until flush(), which commits them in one transaction: a process killed before a
// flush leaves the last flushed state whole.

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace eng {

class SettingsStore {
 public:
  // Opens (creating when needed) the store file. An unreadable or corrupt file is reported in
  // the log and the store starts empty in memory (nothing is overwritten until a flush).
  explicit SettingsStore(std::string path);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Missing keys read as 0 / false / 0.0 / empty; a key stored with another type is converted.
  int getInt(const std::string& key) const;
  bool getBool(const std::string& key) const;
  double getDouble(const std::string& key) const;
  std::string getString(const std::string& key) const;
  bool has(const std::string& key) const;

  void setInt(const std::string& key, int value);
  void setBool(const std::string& key, bool value);
  void setDouble(const std::string& key, double value);
  void setString(const std::string& key, const std::string& value);

  // Commits every pending write in one transaction. Returns false (and logs) on failure;
  // pending writes then stay pending.
  bool flush();
  const std::string& path() const { return path_; }

  // The process-wide store the game uses; set by the application or the test driver.
  static SettingsStore& shared();
  static bool hasShared();
  static void setShared(std::unique_ptr<SettingsStore> store);

 private:
  using Value = std::variant<long long, double, std::string>;
  struct Db;
  std::string path_;
  std::unique_ptr<Db> db_;
  std::map<std::string, Value> values_;
  std::map<std::string, Value> pending_;
};

}  // namespace eng
