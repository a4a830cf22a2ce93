#pragma once
// The server's storage behind one interface: accounts, profiles and PvP records, with rank
// counts kept by point. Every write is one transaction; a write that returns has been
// committed. Implementations: SQLite (one process per file) and PostgreSQL (any number of
// server processes on one database).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/src/protocol.h"

namespace longgu::server {

enum class WriteResult { Ok, Conflict, NotFound };

struct Account {
  std::string username;
  std::string passwordHash;  // "pbkdf2-sha256$iterations$salt$hash", hex
};

class Store {
 public:
  virtual ~Store() = default;

  virtual std::optional<Account> account(const std::string& username) = 0;
  // Creates the account and its profile together; Conflict when the name is taken.
  virtual WriteResult insertProfile(const Account& account, const std::string& document) = 0;
  virtual std::optional<std::string> profile(const std::string& username) = 0;
  virtual WriteResult replaceProfile(const std::string& username, const std::string& document) = 0;
  // Rewrites the stored document through `edit`, inside the transaction.
  virtual WriteResult editProfile(const std::string& username,
                                  const std::function<std::string(const std::string&)>& edit) = 0;

  virtual WriteResult insertPvp(const std::string& username, int point,
                                const std::string& document) = 0;
  virtual WriteResult replacePvp(const std::string& username, int point,
                                 const std::string& document) = 0;
  // Documents matching `query`, ordered by (point, username), ascending or both descending.
  virtual std::vector<std::string> findPvp(const PvpQuery& query) = 0;
  // Records whose point lies in [low, high].
  virtual int64_t countPvp(int64_t low, int64_t high) = 0;

  // Every row of every table, in a fixed order: tests compare it before and after a request.
  virtual std::string dump() = 0;
  // The schema version the store is at.
  virtual int schemaVersion() = 0;
};

struct StoreOptions {
  bool sqliteFullSync = true;  // fsync every commit (survives power loss, not only a crash)
  int postgresConnections = 4;
};

// "sqlite:PATH" or "postgresql://..." / "postgres://...". Throws std::runtime_error with a
// clear message when the store cannot be opened.
std::unique_ptr<Store> openStore(const std::string& spec, const StoreOptions& options = {});

std::unique_ptr<Store> openSqliteStore(const std::string& path, const StoreOptions& options);
std::unique_ptr<Store> openPostgresStore(const std::string& url, const StoreOptions& options);

}  // namespace longgu::server
