/*
 * Turns one request into one Answer, passing from routing through parsing and credentials to the
 * store. handle settles the clock and health paths itself and hands a known collection operation
 * to post. There the body becomes a Request, and its operation picks the case that calls the
 * store. Profile operations and PvP writes go through the authorise lambda first, while PvP find
 * and count run without it. A refusal returns at once, so the store is written only after every
 * check of its case has passed.
 */
#include "server/src/service.h"

#include <chrono>
#include <cmath>

#include "server/src/protocol.h"

namespace longgu::server {

namespace {

Answer plain(int status, std::string text) {
  Answer a;
  a.status = status;
  a.body = std::move(text);
  return a;
}

Answer empty() { return plain(200, ""); }

// Joins the documents as they stand, without parsing or escaping, so each must already be valid
// JSON: {"a":1} and {"b":2} give [{"a":1},{"b":2}], and no documents give [].
Answer documents(const std::vector<std::string>& docs) {
  Answer a;
  a.contentType = "application/json; charset=utf-8";
  a.body = "[";
  for (size_t i = 0; i < docs.size(); ++i) {
    if (i) a.body += ',';
    a.body += docs[i];
  }
  a.body += "]";
  return a;
}

Answer fromWrite(WriteResult r, const char* conflict, const char* missing) {
  switch (r) {
    case WriteResult::Ok:
      return empty();
    case WriteResult::Conflict:
      return plain(409, conflict);
    case WriteResult::NotFound:
      return plain(404, missing);
  }
  return plain(500, "internal error");
}

}  // namespace

double ServerClock::now() const {
  using namespace std::chrono;
  // The system time is cut to whole milliseconds, then divided into seconds that keep the
  // fraction. An offset of 86400 moves the result one day ahead.
  double system = static_cast<double>(
                      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) /
                  1000.0;
  return system + offset();
}

// The store and the clock are held by reference and must outlive the service.
Service::Service(Store& store, ServerClock& clock, AuthOptions auth)
    : store_(store), clock_(clock), auth_(auth) {}

Answer Service::handle(std::string_view method, std::string_view path,
                       std::string_view authorization, std::string_view body,
                       const std::string& address) {
  if (path == "/time/" || path == "/health") {
    if (method != "GET") return plain(405, "use GET");
    if (path == "/health") return plain(200, "ok");
    // Floor rounds down even below zero, where a plain cast would round toward it: -0.5 gives -1,
    // not 0.
    return plain(200, std::to_string(static_cast<int64_t>(std::floor(clock_.now()))));
  }
  for (std::string_view collection : {"db", "pvp"}) {
    std::string prefix = "/" + std::string(collection) + "/";
    // substr shortens its count when the path is shorter than the prefix, so a short path just
    // fails to match. The prefix ends in a slash, which keeps "/dbx/find" out of "db".
    if (path.substr(0, prefix.size()) != prefix) continue;
    std::string_view operation = path.substr(prefix.size());
    const bool known = operation == "find" || operation == "insert" || operation == "update" ||
                       (collection == "pvp" && operation == "count");
    // The name is tested before the method: GET on an unknown operation answers 404, GET on "find"
    // answers 405.
    if (!known) return plain(404, "unknown operation");
    if (method != "POST") return plain(405, "use POST");
    return post(collection, operation, authorization, body, address);
  }
  return plain(404, "unknown path");
}

Answer Service::post(std::string_view collection, std::string_view operation,
                     std::string_view authorization, std::string_view body,
                     const std::string& address) {
  std::string reason;
  std::optional<Request> parsed = parseRequest(collection, operation, body, reason);
  if (!parsed) return plain(400, reason);
  Request& r = *parsed;

  std::optional<Credentials> creds;
  if (!authorization.empty()) {
    // A header that is present must parse, even for operations that need no credentials. Without a
    // header creds stays empty and each case decides.
    creds = parseBasicAuthorization(authorization);
    if (!creds) {
      Answer a = plain(401, "malformed credentials");
      a.askCredentials = true;
      return a;
    }
  }
  // The request's user must be the one whose credentials it carries, and they must be right.
  // Returns an answer when the request may not go on.
  auto authorise = [&](bool signup) -> std::optional<Answer> {
    if (!creds) {
      Answer a = plain(401, "credentials required");
      a.askCredentials = true;
      return a;
    }
    if (creds->username != r.username) return plain(403, "not your record");
    // A signup has no account to check a password against, so matching names are enough. Otherwise
    // a hit in known skips both the account lookup and verify.
    if (signup || auth_.known(creds->username, creds->password)) return std::nullopt;
    std::optional<Account> account = store_.account(creds->username);
    // A missing account counts as a wrong password and gets the same 401.
    Authenticator::Verdict v =
        account ? auth_.verify(*account, creds->password, address) : Authenticator::Verdict::Wrong;
    if (v == Authenticator::Verdict::Limited) return plain(429, "too many failed attempts");
    if (v == Authenticator::Verdict::Wrong) {
      Answer a = plain(401, "wrong credentials");
      a.askCredentials = true;
      return a;
    }
    return std::nullopt;
  };

  Answer answer;
  switch (r.op) {
    case Operation::FindProfile: {
      // A name without an account answers no document, so the login can tell a new account.
      const bool verified =
          creds && creds->username == r.username && auth_.known(creds->username, creds->password);
      // This must precede authorise, which would answer 401 for a name without an account. The
      // verified test spares known credentials the lookup.
      if (!verified && !store_.account(r.username)) return documents({});
      if (auto refused = authorise(false)) return *refused;
      std::optional<std::string> doc = store_.profile(r.username);
      answer = documents(doc ? std::vector<std::string>{*doc} : std::vector<std::string>{});
      break;
    }
    case Operation::InsertProfile: {
      if (auto refused = authorise(true)) return *refused;
      // A taken name is refused before allowSignup is asked or an account is made. The lookup
      // reserves nothing: two signups for one name can both pass it, and the Conflict from
      // insertProfile then gives the loser the same 409.
      if (store_.account(r.username)) return plain(409, "the user name is taken");
      if (!auth_.allowSignup(address)) return plain(429, "too many new accounts");
      answer = fromWrite(
          store_.insertProfile(auth_.makeAccount(r.username, creds->password), r.document),
          "the user name is taken", "");
      break;
    }
    case Operation::UpdateProfile: {
      if (auto refused = authorise(false)) return *refused;
      // Must follow authorise, which guarantees that creds is set.
      if (r.password != creds->password) return plain(403, "the selector's password is wrong");
      answer = fromWrite(store_.replaceProfile(r.username, r.document), "", "no such profile");
      break;
    }
    case Operation::SetRecoverTime: {
      if (auto refused = authorise(false)) return *refused;
      const std::string key = r.recoverKey;
      const int64_t value = r.recoverValue;
      // Reading the profile and replacing it in separate calls could overwrite an update made
      // between them. The lambda borrows key and value, so it must not outlive this case.
      answer = fromWrite(
          store_.editProfile(r.username,
                             [&](const std::string& doc) { return setMember(doc, key, value); }),
          "", "no such profile");
      break;
    }
    case Operation::FindPvp: {
      std::vector<std::string> docs;
      // A document that project rejects is left out, so the answer may hold fewer documents than
      // the store returned.
      for (const std::string& stored : store_.findPvp(r.query))
        if (std::optional<std::string> d = project(stored, r.query)) docs.push_back(*d);
      answer = documents(docs);
      break;
    }
    case Operation::InsertPvp:
      if (auto refused = authorise(false)) return *refused;
      answer =
          fromWrite(store_.insertPvp(r.username, r.point, r.document), "the record exists", "");
      break;
    case Operation::UpdatePvp:
      if (auto refused = authorise(false)) return *refused;
      answer = fromWrite(store_.replacePvp(r.username, r.point, r.document), "", "no such record");
      break;
    case Operation::CountPvp:
      // Only the point bounds reach the store; the defaults in PvpQuery span the whole int64_t
      // range.
      answer = plain(200, std::to_string(store_.countPvp(r.query.low, r.query.high)));
      break;
  }
  if (creds && answer.status < 400) answer.user = creds->username;
  return answer;
}

}  // namespace longgu::server
