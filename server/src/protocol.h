#pragma once
// The requests the game sends, read from their bodies: the envelope {"data" :{ payload }},
// the payload of each operation, and the validation of documents before they are stored.
// Anything that is not one of these shapes is refused with a short reason.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/src/json.h"

namespace longgu::server {

// Limits on what a document may hold (documented in the README).
constexpr int kMinPoint = -100000;
constexpr int kMaxPoint = 100000;
constexpr size_t kMaxUsernameBytes = 64;
constexpr size_t kMaxPasswordBytes = 256;
constexpr size_t kMaxCreatureListBytes = 65536;
constexpr size_t kMaxCreatures = 1000;
constexpr int64_t kMaxSkip = 10000;
constexpr int64_t kMaxLimit = 100;

enum class Operation {
  FindProfile,
  InsertProfile,
  UpdateProfile,
  SetRecoverTime,
  FindPvp,
  InsertPvp,
  UpdatePvp,
  CountPvp,
};

// A query on the PvP records: one user name, or a point range (bounds inclusive), with the
// order, window and projection of a find.
struct PvpQuery {
  std::optional<std::string> username;
  int64_t low = INT64_MIN;
  int64_t high = INT64_MAX;
  bool descending = false;  // order: (point, username) ascending, or both descending
  int64_t skip = 0;
  int64_t limit = kMaxLimit;
  std::vector<std::string> include;  // projection: only these members (empty: all)
  std::vector<std::string> exclude;  // projection: all but these
};

struct Request {
  Operation op = Operation::FindProfile;
  std::string username;      // whose record the request reads or writes
  std::string password;      // the selector's password (profile update)
  std::string document;      // the document to store, canonical, without "password"
  int point = 0;             // a PvP document's point
  std::string recoverKey;    // setRecoverTime: the member set
  int64_t recoverValue = 0;  // setRecoverTime: its new value, in whole seconds
  PvpQuery query;
};

// Reads the body of POST /<collection>/<operation> ("db" or "pvp"). On refusal `reason` says
// why (the answer is 400) and nothing is returned.
std::optional<Request> parseRequest(std::string_view collection, std::string_view operation,
                                    std::string_view body, std::string& reason);

// A user name: 1 to 64 bytes of UTF-8 with no control character, space or any of " ' \ : ; `
// < > (the name travels in Basic credentials, where ':' ends it).
bool validUsername(std::string_view name);

// Applies a find's projection to a stored document; nothing when the stored text is not a JSON
// object (a damaged row), which would spoil the whole answer it is part of.
std::optional<std::string> project(const std::string& document, const PvpQuery& query);

// Sets `key` to `value` in a stored profile document (the member is added when missing).
std::string setMember(const std::string& document, const std::string& key, int64_t value);

}  // namespace longgu::server
