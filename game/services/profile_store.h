#pragma once
// Where the player's profile lives: a key-value store with typed keys and an atomic flush.
// The game's store is the engine's settings store; a test may put in one that fails.

#include <string>

namespace eng {
class SettingsStore;
}

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;

  virtual bool getBool(const std::string& key) const = 0;
  virtual int getInt(const std::string& key) const = 0;
  virtual double getDouble(const std::string& key) const = 0;
  virtual std::string getString(const std::string& key) const = 0;
  virtual void setBool(const std::string& key, bool value) = 0;
  virtual void setInt(const std::string& key, int value) = 0;
  virtual void setDouble(const std::string& key, double value) = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  // Commits every pending write at once; false when nothing could be written.
  virtual bool flush() = 0;
  // Why the last flush failed (empty after a good one), and whether writes wait for a flush.
  virtual std::string lastError() const { return {}; }
  virtual bool hasPending() const { return false; }
};

// The engine's settings store. With no store given, the engine's shared store at each call, so a
// store the host or a test installs later is the one used.
class SettingsProfileStore : public ProfileStore {
 public:
  explicit SettingsProfileStore(eng::SettingsStore* store = nullptr) : store_(store) {}

  bool getBool(const std::string& key) const override;
  int getInt(const std::string& key) const override;
  double getDouble(const std::string& key) const override;
  std::string getString(const std::string& key) const override;
  void setBool(const std::string& key, bool value) override;
  void setInt(const std::string& key, int value) override;
  void setDouble(const std::string& key, double value) override;
  void setString(const std::string& key, const std::string& value) override;
  bool flush() override;
  std::string lastError() const override;
  bool hasPending() const override;

 private:
  eng::SettingsStore& store() const;
  eng::SettingsStore* store_;
};
