#pragma once
// Accounts' credentials: "Authorization: Basic" parsing, salted PBKDF2 password hashes, a
// per-process cache of verified credentials (so a request costs a hash only the first time),
// and limits on failed attempts per account and per address and on sign-ups per address.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/src/store.h"

namespace longgu::server {

struct Credentials {
  std::string username;
  std::string password;
};

// The user and password of an "Authorization: Basic ..." value; nothing when it is malformed.
std::optional<Credentials> parseBasicAuthorization(std::string_view value);

std::string base64Encode(std::string_view bytes);
bool base64Decode(std::string_view text, std::string& out);

struct AuthOptions {
  int pbkdf2Iterations = 100000;
  int failuresPerAccountPerMinute = 10;
  int failuresPerAddressPerMinute = 100;
  int signupsPerAddressPerMinute = 60;
};

class Authenticator {
 public:
  explicit Authenticator(AuthOptions options);

  enum class Verdict { Ok, Wrong, Limited };

  // A new account record for `password`, with a fresh random salt.
  Account makeAccount(const std::string& username, const std::string& password) const;
  // Checks `password` against the account; `address` is the client's, for the limits.
  Verdict verify(const Account& account, const std::string& password, const std::string& address);
  // True when these credentials were verified before (no store read, no hash).
  bool known(const std::string& username, const std::string& password);
  // False when `address` made too many accounts in the last minute (counts this one).
  bool allowSignup(const std::string& address);

  // The hash text of `password` with `salt` (hex) and `iterations`.
  static std::string hashPassword(const std::string& password, const std::string& saltHex,
                                  int iterations);

 private:
  struct Window {
    std::chrono::steady_clock::time_point start;
    int count = 0;
  };
  bool overLimit(std::unordered_map<std::string, Window>& map, const std::string& key, int limit,
                 bool add);
  std::string cacheDigest(const std::string& username, const std::string& password) const;

  AuthOptions options_;
  std::string cacheKey_;  // random per process
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> verified_;  // username -> digest
  std::unordered_map<std::string, Window> accountFailures_, addressFailures_, signups_;
};

}  // namespace longgu::server
