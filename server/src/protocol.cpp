/*
 * Turns the body of a client request into a checked Request, or refuses it with a reason text.
 * parseRequest picks the reader from the collection and operation, checks the {"data" :{...}}
 * envelope and passes its parts to small readers that refuse unknown members. Documents are
 * checked against a member table and rewritten in canonical form, without the password, and that
 * text travels on in the Request. One body shape that is not JSON goes to its own parser before
 * the JSON reader sees it. project and setMember work on document texts: one cuts a record down to
 * the asked fields, the other replaces a single number.
 */
#include "server/src/protocol.h"

#include <climits>

#include "server/src/game_model.h"

namespace longgu::server {

namespace {

// Selects the check readDocument applies to a member. Int, Time and Flag share one branch there
// and differ just in the range their table row gives.
enum class Kind { Username, Password, Text, Int, Time, Flag, Roster };

// One row of a document table. Username, Password and Roster rows may leave min and max at 0,
// because their branches in readDocument use limits of their own and don't read these two.
struct Member {
  const char* key;
  Kind kind;
  int64_t min = 0;
  int64_t max = 0;  // number range, or a text's byte limit
};

constexpr int64_t kInt32Min = INT32_MIN;
constexpr int64_t kInt32Max = INT32_MAX;
// 2^53 = 9007199254740992. Up to this size a double holds each whole number exactly, so a time
// within the limit survives a reader that keeps numbers as doubles.
constexpr int64_t kTimeLimit = int64_t{1} << 53;

Member text(const char* k, int64_t bytes) { return {k, Kind::Text, 0, bytes}; }
Member num(const char* k, int64_t lo = kInt32Min, int64_t hi = kInt32Max) {
  return {k, Kind::Int, lo, hi};
}
Member time(const char* k) { return {k, Kind::Time, -kTimeLimit, kTimeLimit}; }

// The profile document's members in the order the client writes them.
const std::vector<Member>& profileMembers() {
  // Built on the first call and shared by later ones; C++ makes that first initialization
  // thread-safe, so concurrent requests can use it. The row order is also the order of the
  // canonical text, so moving a row changes what is written. A new row makes the member mandatory:
  // documents without it are refused.
  static const std::vector<Member> m = {
      {"username", Kind::Username},
      {"password", Kind::Password},
      text("email", 254),
      num("userCost"),
      num("userLevel"),
      num("userEx"),
      num("userMaxLevel"),
      num("energy"),
      num("energyRecover"),
      num("gameLevel"),
      num("gold"),
      num("cash"),
      num("isMineCanDraw"),
      num("isNestCanDraw"),
      num("stuffGreen"),
      num("stuffBlue"),
      num("stuffPurple"),
      num("stuffRed"),
      num("buildingMine"),
      num("buildingMineRecover"),
      num("buildingFuse"),
      num("buildingCastle"),
      num("buildingFlag"),
      num("buildingNest"),
      num("buildingNestRecover"),
      num("nestOpenBox"),
      num("loginDayNumber"),
      time("onlineTime"),
      time("loginTime"),
      time("createTime"),
      time("modifiTime"),
      num("creatureId"),
      num("maxBox"),
      {"isTutorial", Kind::Flag, 0, 1},
      {"creatureList", Kind::Roster},
      text("nestCreature", 4096),
      text("levelTimes", 65536),
      text("getGift", 4096),
      text("firstLevels", 65536),
  };
  return m;
}

// The PvP document's members. Other players' clients read these records: the flag level
// indexes the building table and the roster the species table, so both are held to the
// values the game has.
const std::vector<Member>& pvpMembers() {
  // The point range has to stay the one PointCounts is sized for: its add() skips a point outside
  // kMinPoint..kMaxPoint, so a record beyond it would be missing from counts. A rating may go up
  // to the int32 maximum, the default upper bound of num().
  static const std::vector<Member> m = {
      {"username", Kind::Username},
      num("rating", 0),
      num("point", kMinPoint, kMaxPoint),
      num("topRating", 0),
      num("energy", 0, 1000000),
      num("maxEnergy", 0, 1000000),
      num("flagLevel", 0, 10),
      {"creatureList", Kind::Roster},
  };
  return m;
}

bool hasControl(std::string_view s) {
  for (char ch : s) {
    // Through unsigned char, UTF-8 bytes from 0x80 up compare as large values. As a signed char
    // they would be negative, fall below 0x20 and make non-ASCII text look like control
    // characters.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A non-negative decimal in canonical form (no sign, no leading zero) within [lo, hi].
bool canonicalNumber(std::string_view s, int64_t lo, int64_t hi) {
  // Ten digits at most, checked before the loop, so v stays at or below 9999999999 and can't
  // overflow int64. A longer limit in a caller's range would have no effect.
  if (s.empty() || s.size() > 10) return false;
  // "0" passes while "007" is refused, which leaves one spelling per number.
  if (s.size() > 1 && s[0] == '0') return false;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return v >= lo && v <= hi;
}

// Empty pieces are kept: "a;;b" gives "a", "" and "b", and an empty text gives one empty piece.
// The pieces are views into `s`, so they are valid just as long as its characters are.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

// A creature list exactly as the game writes it: entries "creatureN_category_level_location_
// addDamage_addHp_addSpeed_ex", each followed by ";", numbers in canonical decimal and within
// what the game can hold, and read back unchanged by the game's own codec.
bool validCreatureList(std::string_view list, std::string& reason) {
  // The comma operator sets `reason` first and then returns false; the refusals below use the same
  // form.
  if (list.size() > kMaxCreatureListBytes) return reason = "creatureList is too long", false;
  // An empty roster is valid. It has to leave here, since back() below needs at least one
  // character.
  if (list.empty()) return true;
  if (list.back() != ';') return reason = "creatureList must end with ';'", false;
  // The last ';' is cut off first, or split would add an empty entry after it. A list of just ";"
  // still yields one empty entry, which then fails the check for 8 fields.
  std::vector<std::string_view> entries = split(list.substr(0, list.size() - 1), ';');
  if (entries.size() > kMaxCreatures) return reason = "creatureList has too many creatures", false;
  const int64_t species = game_model::speciesCount();
  // Ranges for fields 1 to 7 in entry order: category, level, location, addDamage, addHp,
  // addSpeed, ex. Field 0 is the id and is checked apart, hence f[k + 1] below. With 92 species
  // the category may be 0 to 91.
  const int64_t ranges[7][2] = {{0, species - 1}, {0, 1000},    {0, 4},        {0, 1000000},
                                {0, 1000000},     {0, 1000000}, {0, kInt32Max}};
  for (std::string_view entry : entries) {
    std::vector<std::string_view> f = split(entry, '_');
    if (f.size() != 8) return reason = "creatureList entry without 8 fields", false;
    std::string_view id = f[0];
    // The prefix test must come first: an id shorter than 8 characters fails it, so substr(8),
    // which throws past the end, isn't reached. A bare "creature" leaves an empty number and is
    // refused too.
    if (id.substr(0, 8) != "creature" || !canonicalNumber(id.substr(8), 0, 9999999999))
      return reason = "creatureList entry with a bad id", false;
    for (int k = 0; k < 7; ++k)
      if (!canonicalNumber(f[k + 1], ranges[k][0], ranges[k][1]))
        return reason = "creatureList entry with a bad number", false;
  }
  // Comes last, so the codec works on entries whose field count and numbers have already been
  // checked.
  if (!game_model::creatureListRoundTrips(std::string(list)))
    return reason = "creatureList does not decode", false;
  return true;
}

Json number(int64_t v) {
  Json j;
  j.type = Json::Type::Number;
  j.text = std::to_string(v);
  return j;
}

// What readDocument takes out of a checked document. `point` stays 0 and `password` empty when the
// table has no such member, as with a PvP document's password.
struct Document {
  std::string username;
  std::string password;
  int64_t point = 0;
  std::string canonical;
};

// Checks a document against its member table: every member present once, of its kind and
// within its range, nothing else. The canonical form keeps the table's order, leaves out
// "password" and writes numbers in plain decimal.
bool readDocument(const Json& doc, const std::vector<Member>& table, Document& out,
                  std::string& reason) {
  if (!doc.isObject()) return reason = "the document is not an object", false;
  // This pass refuses members outside the table and the next one refuses gaps. As the JSON reader
  // already refuses duplicate names, a document that passes both holds exactly the table's
  // members.
  for (const auto& m : doc.members) {
    bool known = false;
    for (const Member& t : table) known = known || m.first == t.key;
    if (!known) return reason = "unknown member \"" + m.first + "\"", false;
  }
  Json canonical;
  canonical.type = Json::Type::Object;
  for (const Member& t : table) {
    const Json* v = doc.find(t.key);
    const std::string key = t.key;
    if (!v) return reason = "missing member \"" + key + "\"", false;
    switch (t.kind) {
      case Kind::Username:
        if (!v->isString() || !validUsername(v->text))
          return reason = "\"" + key + "\" is not a valid user name", false;
        out.username = v->text;
        canonical.members.emplace_back(key, *v);
        break;
      case Kind::Password:
        if (!v->isString() || v->text.size() > kMaxPasswordBytes)
          return reason = "\"password\" is not a valid password", false;
        // Kept apart and not added to `canonical`, so the password doesn't get into the document
        // text.
        out.password = v->text;
        break;
      case Kind::Text:
        // The limit counts bytes, not characters: a Chinese character usually takes three in
        // UTF-8, so 4096 bytes hold about 1365 of them.
        if (!v->isString() || static_cast<int64_t>(v->text.size()) > t.max || hasControl(v->text))
          return reason = "\"" + key + "\" is not a valid text", false;
        canonical.members.emplace_back(key, *v);
        break;
      case Kind::Roster:
        if (!v->isString()) return reason = "\"creatureList\" is not a text", false;
        if (!validCreatureList(v->text, reason)) return false;
        canonical.members.emplace_back(key, *v);
        break;
      case Kind::Int:
      case Kind::Time:
      case Kind::Flag: {
        int64_t n = 0;
        if (!jsonInteger(*v, n) || n < t.min || n > t.max)
          return reason = "\"" + key + "\" is not an integer in range", false;
        if (key == "point") out.point = n;
        // Written anew from the parsed value instead of copied, so the stored spelling doesn't
        // depend on the client's.
        canonical.members.emplace_back(key, number(n));
        break;
      }
    }
  }
  out.canonical = writeJson(canonical);
  return true;
}

// The members of `object` must all be among `allowed`; `required` ones must be present.
bool onlyMembers(const Json& object, std::initializer_list<const char*> allowed,
                 std::initializer_list<const char*> required, std::string& reason) {
  if (!object.isObject()) return reason = "expected an object", false;
  for (const auto& m : object.members) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || m.first == a;
    if (!ok) return reason = "unexpected member \"" + m.first + "\"", false;
  }
  // `required` is checked separately from `allowed`: a name listed in both is mandatory, one
  // listed just in `allowed` is optional. readOptions passes no required names, so {} is fine
  // there.
  for (const char* r : required)
    if (!object.find(r)) return reason = std::string("missing member \"") + r + "\"", false;
  return true;
}

// Keeping operands within int32 leaves room in int64 for the n + 1 and n - 1 that readQuery
// computes.
bool int32Operand(const Json& v, int64_t& out) {
  return jsonInteger(v, out) && out >= kInt32Min && out <= kInt32Max;
}

// {"username" : "u"}, {"point" : {"$gte"|"$gt"|"$lt": n, ...}} or {}.
bool readQuery(const Json* query, PvpQuery& q, bool allowUsername, std::string& reason) {
  // No query at all leaves `q` at its defaults, the same result as an empty object.
  if (!query) return true;
  if (!onlyMembers(*query, {"username", "point"}, {}, reason)) return false;
  if (query->members.size() > 1) return reason = "query must hold one condition", false;
  if (const Json* u = query->find("username")) {
    // Set for find and clear for count, which can be narrowed by point but not by player.
    if (!allowUsername) return reason = "unexpected member \"username\"", false;
    if (!u->isString() || !validUsername(u->text))
      return reason = "\"username\" is not a valid user name", false;
    q.username = u->text;
  }
  if (const Json* p = query->find("point")) {
    if (!p->isObject() || p->members.empty())
      return reason = "\"point\" needs an operator object", false;
    for (const auto& [op, operand] : p->members) {
      int64_t n = 0;
      if (op != "$gte" && op != "$gt" && op != "$lt")
        return reason = "operator \"" + op + "\" is not supported", false;
      if (!int32Operand(operand, n)) return reason = "\"" + op + "\" needs an integer", false;
      // The operators narrow one inclusive range [low, high], whatever their order. {"$gt": 100,
      // "$lt": 200} gives low = 101 and high = 199; with "$gte": 150 added, low becomes 150.
      // Contradicting bounds are not refused: they leave low above high, a range for which
      // PointCounts::count returns 0.
      if (op == "$gte") q.low = std::max(q.low, n);
      if (op == "$gt") q.low = std::max(q.low, n + 1);
      if (op == "$lt") q.high = std::min(q.high, n - 1);
    }
  }
  return true;
}

// Options left out keep the defaults of `q`. Values are parsed straight into `q`, so after a false
// return it may be partly filled and must be dropped, as parseRequest does.
bool readOptions(const Json* options, PvpQuery& q, std::string& reason) {
  if (!options) return true;
  if (!onlyMembers(*options, {"skip", "limit", "sort", "fields"}, {}, reason)) return false;
  if (const Json* s = options->find("skip")) {
    if (!jsonInteger(*s, q.skip) || q.skip < 0 || q.skip > kMaxSkip)
      return reason = "\"skip\" must be 0 to " + std::to_string(kMaxSkip), false;
  }
  if (const Json* l = options->find("limit")) {
    if (!jsonInteger(*l, q.limit) || q.limit < 1 || q.limit > kMaxLimit)
      return reason = "\"limit\" must be 1 to " + std::to_string(kMaxLimit), false;
  }
  if (const Json* s = options->find("sort")) {
    int64_t dir = 0;
    // Exactly one sort key, "point". Any other shape leaves `p` null and gets the same refusal as
    // a bad direction.
    const Json* p = s->isObject() && s->members.size() == 1 ? s->find("point") : nullptr;
    if (!p || !jsonInteger(*p, dir) || (dir != 1 && dir != -1))
      return reason = "\"sort\" must be {\"point\": 1} or {\"point\": -1}", false;
    q.descending = dir == -1;
  }
  if (const Json* f = options->find("fields")) {
    if (!f->isObject()) return reason = "\"fields\" must be an object", false;
    for (const auto& [name, flag] : f->members) {
      int64_t on = 0;
      bool known = name == "_id";
      for (const Member& m : pvpMembers()) known = known || name == m.key;
      if (!known) return reason = "\"fields\" names an unknown member", false;
      if (!jsonInteger(flag, on) || (on != 0 && on != 1))
        return reason = "\"fields\" values must be 0 or 1", false;
      // "_id": 0 is accepted and ignored, as there is nothing to leave out. Since it skips the
      // lists, {"_id": 0, "username": 1} counts as a pure include and passes the mixing check
      // after the loop.
      if (name == "_id") {
        if (on == 1) return reason = "records have no \"_id\"", false;
        continue;
      }
      (on ? q.include : q.exclude).push_back(name);
    }
    if (!q.include.empty() && !q.exclude.empty())
      return reason = "\"fields\" cannot both include and exclude", false;
  }
  return true;
}

// Profile updates carry the password in the selector, PvP updates don't and are refused if they
// send one. The password is just checked for form and copied here; comparing it with the account
// is not this function's work.
bool readSelector(const Json* selector, bool withPassword, Request& r, std::string& reason) {
  if (!selector) return reason = "missing member \"selector\"", false;
  if (withPassword) {
    if (!onlyMembers(*selector, {"username", "password"}, {"username", "password"}, reason))
      return false;
  } else if (!onlyMembers(*selector, {"username"}, {"username"}, reason)) {
    return false;
  }
  const Json* u = selector->find("username");
  if (!u->isString() || !validUsername(u->text))
    return reason = "\"username\" is not a valid user name", false;
  r.username = u->text;
  if (withPassword) {
    const Json* p = selector->find("password");
    if (!p->isString() || p->text.size() > kMaxPasswordBytes)
      return reason = "\"password\" is not a valid password", false;
    r.password = p->text;
  }
  return true;
}

// The body of setRecoverTime is not JSON; it is accepted in exactly the client's shape:
// {"data" :{[{"selector" : {"username" : "u"},{"document" : {"$set" : {"d" : "t" }}}}]}}
constexpr std::string_view kRecoverHead = "{\"data\" :{[{\"selector\" : {\"username\" : ";
// The spaces are part of the match: a body with the same content but different spacing is refused.
constexpr std::string_view kRecoverMiddle = "},{\"document\" : {\"$set\" : {";
constexpr std::string_view kRecoverColon = " : ";
constexpr std::string_view kRecoverTail = " }}}}]}}";

// Moves `pos` on just when the literal matches, so the calls can be chained. `pos` must not be
// past the end, or substr throws; at the very end it gives an empty text, which simply doesn't
// match.
bool literalAt(std::string_view body, size_t& pos, std::string_view lit) {
  if (body.substr(pos, lit.size()) != lit) return false;
  pos += lit.size();
  return true;
}

// Reads literal, string, literal and so on from left to right, with `pos` carrying the place
// between calls. `error` from the string reader is dropped in favour of one general reason.
std::optional<Request> parseSetRecoverTime(std::string_view body, std::string& reason) {
  size_t pos = 0;
  std::string user, key, value, error;
  const char* shape = "not the setRecoverTime shape";
  if (!literalAt(body, pos, kRecoverHead)) return reason = shape, std::nullopt;
  if (!parseJsonString(body, pos, user, error)) return reason = shape, std::nullopt;
  if (!literalAt(body, pos, kRecoverMiddle)) return reason = shape, std::nullopt;
  if (!parseJsonString(body, pos, key, error)) return reason = shape, std::nullopt;
  if (!literalAt(body, pos, kRecoverColon)) return reason = shape, std::nullopt;
  if (!parseJsonString(body, pos, value, error)) return reason = shape, std::nullopt;
  // The tail must end the body too, so trailing bytes are refused.
  if (!literalAt(body, pos, kRecoverTail) || pos != body.size())
    return reason = shape, std::nullopt;
  if (!validUsername(user)) return reason = "\"username\" is not a valid user name", std::nullopt;
  // These three are number members of the profile table, and the time's range below lies within
  // theirs, so the new value keeps a stored profile valid.
  if (key != "energyRecover" && key != "buildingMineRecover" && key != "buildingNestRecover")
    return reason = "\"$set\" may only set a recover time", std::nullopt;
  // "%.2f" of a non-negative time: digits, a point, two digits.
  size_t dot = value.find('.');
  // "12.75" has its dot at 2 and size 5, so it passes. The size test comes before the substr calls
  // and guarantees both decimals exist. They are checked one by one because canonicalNumber
  // refuses a leading zero: "05" as a pair would fail, though "12.05" is a fine time.
  if (dot == std::string::npos || dot == 0 || dot > 10 || value.size() != dot + 3 ||
      !canonicalNumber(value.substr(0, dot), 0, kInt32Max) ||
      !canonicalNumber(value.substr(dot + 1, 1), 0, 9) ||
      !canonicalNumber(value.substr(dot + 2, 1), 0, 9))
    return reason = "the recover time is not a number with two decimals", std::nullopt;
  Request r;
  r.op = Operation::SetRecoverTime;
  r.username = user;
  r.recoverKey = key;
  // The decimals are dropped, not rounded: "12.75" is kept as 12. stoll can't throw here, as the
  // digits and the range were checked above.
  r.recoverValue = std::stoll(value.substr(0, dot));
  return r;
}

}  // namespace

// Used for names in documents, queries and selectors alike, so a name that can be stored can also
// be asked for. Non-ASCII letters are allowed; the length limit counts their bytes.
bool validUsername(std::string_view name) {
  if (name.empty() || name.size() > kMaxUsernameBytes || !validUtf8(name) || hasControl(name))
    return false;
  // The colon has to stay out: Basic authorization joins user and password with one, and the first
  // colon ends the user name.
  return name.find_first_of(" \"'\\:;`<>") == std::string_view::npos;
}

std::optional<Request> parseRequest(std::string_view collection, std::string_view operation,
                                    std::string_view body, std::string& reason) {
  const bool profiles = collection == "db";
  // Must run before parseJson, which would refuse this body. No valid JSON envelope is caught by
  // it, because '[' can't follow '{' in JSON; an ordinary profile update therefore goes on below.
  if (profiles && operation == "update" && body.substr(0, 11) == "{\"data\" :{[")
    return parseSetRecoverTime(body, reason);

  Json envelope;
  std::string error;
  if (!parseJson(body, envelope, error)) return reason = "malformed JSON: " + error, std::nullopt;
  // Exactly one member, "data", and it must be an object; the readers below rely on that when they
  // look up its parts.
  if (!envelope.isObject() || envelope.members.size() != 1 || !envelope.find("data") ||
      !envelope.find("data")->isObject())
    return reason = "the body must be {\"data\" :{...}}", std::nullopt;
  const Json& data = *envelope.find("data");

  Request r;
  Document doc;
  if (profiles && operation == "find") {
    if (!onlyMembers(data, {"query"}, {"query"}, reason)) return std::nullopt;
    const Json& q = *data.find("query");
    if (!onlyMembers(q, {"username"}, {"username"}, reason)) return std::nullopt;
    const Json& u = *q.find("username");
    if (!u.isString() || !validUsername(u.text))
      return reason = "\"username\" is not a valid user name", std::nullopt;
    r.op = Operation::FindProfile;
    r.username = u.text;
    return r;
  }
  if (profiles && operation == "insert") {
    if (!onlyMembers(data, {"docs"}, {"docs"}, reason)) return std::nullopt;
    if (!readDocument(*data.find("docs"), profileMembers(), doc, reason)) return std::nullopt;
    r.op = Operation::InsertProfile;
    r.username = doc.username;
    // On insert the password comes from the document, on update from the selector. Either way it
    // travels in the Request, beside a document text without it.
    r.password = doc.password;
    r.document = doc.canonical;
    return r;
  }
  if (profiles && operation == "update") {
    if (!onlyMembers(data, {"selector", "document"}, {"selector", "document"}, reason))
      return std::nullopt;
    if (!readSelector(data.find("selector"), true, r, reason)) return std::nullopt;
    if (!readDocument(*data.find("document"), profileMembers(), doc, reason)) return std::nullopt;
    // Without this check a document naming one player could be written under the name of another.
    if (doc.username != r.username)
      return reason = "the document's user name differs from the selector's", std::nullopt;
    r.op = Operation::UpdateProfile;
    r.document = doc.canonical;
    return r;
  }
  // Profile operations other than find, insert and update also end here, so a count on "db" is an
  // unknown operation.
  if (collection != "pvp") return reason = "unknown operation", std::nullopt;
  if (operation == "find" || operation == "count") {
    const bool find = operation == "find";
    // A find may leave out both parts and then uses the defaults; a count must send "query", even
    // if it is {}.
    if (find ? !onlyMembers(data, {"query", "options"}, {}, reason)
             : !onlyMembers(data, {"query"}, {"query"}, reason))
      return std::nullopt;
    if (!readQuery(data.find("query"), r.query, find, reason)) return std::nullopt;
    if (find && !readOptions(data.find("options"), r.query, reason)) return std::nullopt;
    r.op = find ? Operation::FindPvp : Operation::CountPvp;
    // Set just for a query by name; a query by point leaves the request's user name as it was
    // created.
    if (r.query.username) r.username = *r.query.username;
    return r;
  }
  if (operation == "insert") {
    if (!onlyMembers(data, {"docs"}, {"docs"}, reason)) return std::nullopt;
    if (!readDocument(*data.find("docs"), pvpMembers(), doc, reason)) return std::nullopt;
    r.op = Operation::InsertPvp;
  } else if (operation == "update") {
    if (!onlyMembers(data, {"selector", "document"}, {"selector", "document"}, reason))
      return std::nullopt;
    if (!readSelector(data.find("selector"), false, r, reason)) return std::nullopt;
    if (!readDocument(*data.find("document"), pvpMembers(), doc, reason)) return std::nullopt;
    if (doc.username != r.username)
      return reason = "the document's user name differs from the selector's", std::nullopt;
    r.op = Operation::UpdatePvp;
  } else {
    return reason = "unknown operation", std::nullopt;
  }
  // Shared by insert and update. For an update this is the same name the selector gave, as checked
  // above.
  r.username = doc.username;
  r.document = doc.canonical;
  r.point = static_cast<int>(doc.point);
  return r;
}

std::optional<std::string> project(const std::string& document, const PvpQuery& query) {
  Json doc, out;
  std::string error;
  // Parsed even when no fields were asked for, so a text that isn't a JSON object gives nothing
  // instead of being passed on unchanged.
  if (!parseJson(document, doc, error) || !doc.isObject()) return std::nullopt;
  if (query.include.empty() && query.exclude.empty()) return document;
  out.type = Json::Type::Object;
  for (const auto& m : doc.members) {
    bool listed = false;
    for (const auto& name : query.include.empty() ? query.exclude : query.include)
      listed = listed || name == m.first;
    // With an include list the listed members stay, with an exclude list the others do. Excluding
    // "creatureList" makes `listed` false for "point", which equals the false on the right, so
    // "point" is kept. The members keep the document's order, not that of the request's fields.
    if (listed == !query.include.empty()) out.members.push_back(m);
  }
  return writeJson(out);
}

// Replaces the value in place, so the member order stays the same. A document that can't be parsed
// comes back unchanged, with no sign of failure to the caller.
std::string setMember(const std::string& document, const std::string& key, int64_t value) {
  Json doc;
  std::string error;
  if (!parseJson(document, doc, error)) return document;
  for (auto& m : doc.members) {
    if (m.first == key) {
      m.second = number(value);
      return writeJson(doc);
    }
  }
  // A missing key is added at the end, not refused, so callers must check the name first, as
  // parseSetRecoverTime does for its keys.
  doc.members.emplace_back(key, number(value));
  return writeJson(doc);
}

}  // namespace longgu::server
