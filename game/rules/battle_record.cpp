/*
 * Converts a battle setup and its timed player inputs to JSON text and back, so that a battle can
 * be stored and replayed. The reader accepts a record only when its format and rules versions
 * match this build's, since other rules could give another outcome from the same inputs. A second,
 * shorter text form describes one input at a time and is held to the same frame limit and speed
 * range as the JSON form. The log hash is computed separately from the battle's event lines; the
 * record only carries it as text, next to the outcome. Nothing here runs a battle, and the
 * functions keep no state between calls.
 */
#include "game/rules/battle_record.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/services/json.h"

namespace {

// Indexed by the numeric value of BattleInput::Kind, so the order must follow the enum. A new kind
// needs a name here and a higher loop bound in kindFromName.
const char* kKindNames[] = {"speed", "surrender", "revive"};

bool kindFromName(const std::string& name, BattleInput::Kind& out) {
  for (int i = 0; i < 3; ++i) {
    if (name == kKindNames[i]) {
      out = static_cast<BattleInput::Kind>(i);
      return true;
    }
  }
  return false;
}

constexpr uint64_t kMaxFrameNumber = BattleInput::kMaxFrame;

// Digits are checked first because strtoull would also take leading spaces and a sign. The largest
// 64-bit value, 18446744073709551615, has 20 digits, so longer texts are refused outright; a
// 20-digit text can still overflow, as 99999999999999999999 does, and only ERANGE reveals that.
bool readUnsigned(const std::string& text, uint64_t& out) {
  if (text.empty() || text.size() > 20 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  // strtoull leaves errno alone on success, so an old ERANGE would make a good number look out of
  // range.
  errno = 0;
  out = std::strtoull(text.c_str(), nullptr, 10);
  return errno != ERANGE;
}

bool validSpeed(int v) { return v >= 1 && v <= 3; }

}  // namespace

const char* battleInputKindName(BattleInput::Kind kind) {
  return kKindNames[static_cast<int>(kind)];
}

// The seed goes out in quotes because the reader accepts it only as a text. Some members appear
// only when they mean something: a value for speed inputs, the PvP pair when pvp is set, the
// outcome and hash when not empty.
std::string writeBattleRecord(const BattleSetup& s) {
  std::ostringstream o;
  o << "{\n  \"format\": " << BattleSetup::kFormatVersion
    << ",\n  \"rules\": " << BattleSetup::kRulesVersion << ",\n  \"seed\": \"" << s.seed
    << "\",\n  \"stage\": " << s.stage << ",\n  \"enemies\": \"" << eng::jsonEscape(s.enemies)
    << "\",\n  \"team\": [";
  for (size_t i = 0; i < s.team.size(); ++i)
    o << (i ? ", " : "") << '"' << eng::jsonEscape(s.team[i]) << '"';
  o << "],\n  \"flag\": " << s.flagLevel << ",\n  \"castle\": " << s.castleLevel
    << ",\n  \"speed\": " << s.speed << ",\n  \"autoRevives\": " << s.autoRevives
    << ",\n  \"inputs\": [";
  for (size_t i = 0; i < s.inputs.size(); ++i) {
    const BattleInput& in = s.inputs[i];
    o << (i ? ",\n    " : "\n    ") << "{\"frame\": " << in.frame << ", \"kind\": \""
      << battleInputKindName(in.kind) << '"';
    if (in.kind == BattleInput::Kind::kSpeed) o << ", \"value\": " << in.value;
    o << '}';
  }
  o << (s.inputs.empty() ? "]" : "\n  ]");
  // The reader sets pvp from the mere presence of "pvpTeam", so the member is written even when
  // the team text is empty.
  if (s.pvp)
    o << ",\n  \"pvpTeam\": \"" << eng::jsonEscape(s.pvpTeam)
      << "\",\n  \"pvpFlag\": " << s.pvpFlagLevel;
  if (!s.outcome.empty()) o << ",\n  \"outcome\": \"" << eng::jsonEscape(s.outcome) << '"';
  if (!s.logHash.empty()) o << ",\n  \"logHash\": \"" << eng::jsonEscape(s.logHash) << '"';
  o << "\n}\n";
  return o.str();
}

// Everything is collected in a local setup and moved to `out` at the very end, so a refused record
// leaves the caller's setup untouched.
bool readBattleRecord(const std::string& text, BattleSetup& out, std::string& error) {
  eng::JsonValue doc;
  if (!eng::JsonValue::parse(text, doc, error)) return false;
  if (!doc.isObject()) {
    error = "a battle record is a JSON object";
    return false;
  }
  for (const char* key : {"format", "rules", "seed", "stage", "team", "inputs"}) {
    if (!doc.has(key)) {
      error = std::string("missing member \"") + key + "\"";
      return false;
    }
  }
  if (doc["format"].asInt() != BattleSetup::kFormatVersion) {
    error = "unsupported record format " + doc["format"].asString();
    return false;
  }
  if (doc["rules"].asInt() != BattleSetup::kRulesVersion) {
    error = "record made with rules version " + doc["rules"].asString() + ", this build has " +
            std::to_string(BattleSetup::kRulesVersion);
    return false;
  }
  BattleSetup s;
  // The seed is a text: JSON numbers cannot hold every 64-bit value exactly.
  if (!doc["seed"].isString() || !readUnsigned(doc["seed"].asString(), s.seed)) {
    error = "\"seed\" must be a decimal text";
    return false;
  }
  s.stage = doc["stage"].asInt();
  s.enemies = doc["enemies"].asString();
  s.flagLevel = doc["flag"].asInt();
  s.castleLevel = doc["castle"].asInt();
  // An absent speed becomes 1, the default of BattleSetup, and so passes the range check below.
  s.speed = doc.has("speed") ? doc["speed"].asInt() : 1;
  s.autoRevives = doc["autoRevives"].asInt();
  if (doc.has("pvpTeam")) {
    if (!doc["pvpTeam"].isString()) {
      error = "\"pvpTeam\" must be a creature list text";
      return false;
    }
    s.pvp = true;
    s.pvpTeam = doc["pvpTeam"].asString();
    s.pvpFlagLevel = doc["pvpFlag"].asInt();
  }
  if (!validSpeed(s.speed)) {
    error = "\"speed\" must be 1, 2 or 3";
    return false;
  }
  eng::JsonValue team = doc["team"];
  if (!team.isArray()) {
    error = "\"team\" must be an array of creature entries";
    return false;
  }
  for (size_t i = 0; i < team.size(); ++i) {
    if (!team[i].isString()) {
      error = "team entry " + std::to_string(i) + " is not a text";
      return false;
    }
    s.team.push_back(team[i].asString());
  }
  eng::JsonValue inputs = doc["inputs"];
  if (!inputs.isArray()) {
    error = "\"inputs\" must be an array";
    return false;
  }
  uint64_t lastFrame = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    eng::JsonValue v = inputs[i];
    BattleInput in;
    std::string where = "input " + std::to_string(i) + ": ";
    if (!v.isObject() || !kindFromName(v["kind"].asString(), in.kind)) {
      error = where + "\"kind\" must be speed, surrender or revive";
      return false;
    }
    // Checked before the conversion: a frame beyond the range has no uint64 value.
    const double frame = v["frame"].asDouble();
    // Written as !(frame >= 0) so that a NaN is refused too. The floor comparison refuses
    // fractions such as 1.5.
    if (!v["frame"].isNumber() || !(frame >= 0) || frame > static_cast<double>(kMaxFrameNumber) ||
        frame != std::floor(frame)) {
      error =
          where + "\"frame\" must be a whole frame number 0.." + std::to_string(kMaxFrameNumber);
      return false;
    }
    in.frame = static_cast<uint64_t>(frame);
    // Equal frames are allowed: 10, 10 passes and keeps its order in the list, while 10, 9 is
    // refused.
    if (in.frame < lastFrame) {
      error = where + "inputs must be in frame order";
      return false;
    }
    lastFrame = in.frame;
    // For the other kinds the value stays 0, as in parseBattleInput, so the same input compares
    // equal whichever way it was read.
    if (in.kind == BattleInput::Kind::kSpeed) {
      in.value = v["value"].asInt();
      if (!validSpeed(in.value)) {
        error = where + "a speed is 1, 2 or 3";
        return false;
      }
    }
    s.inputs.push_back(in);
  }
  for (const char* key : {"outcome", "logHash"}) {
    if (doc.has(key) && !doc[key].isString()) {
      error = std::string("\"") + key + "\" must be a text";
      return false;
    }
  }
  s.outcome = doc.has("outcome") ? doc["outcome"].asString() : std::string();
  s.logHash = doc.has("logHash") ? doc["logHash"].asString() : std::string();
  out = std::move(s);
  return true;
}

// The newline added after each line makes line boundaries count: "ab", "c" and "a", "bc" hash
// different bytes. An empty log gives the starting value, "fnv1a64:cbf29ce484222325".
std::string battleLogHash(const std::vector<std::string>& log) {
  uint64_t h = 0xcbf29ce484222325ULL;
  auto add = [&](unsigned char c) {
    h ^= c;
    h *= 0x100000001b3ULL;
  };
  for (const std::string& line : log) {
    for (char c : line) add(static_cast<unsigned char>(c));
    add('\n');
  }
  // The result needs 25 bytes: 8 for the prefix, 16 hex digits and the terminator.
  char buf[32];
  std::snprintf(buf, sizeof buf, "fnv1a64:%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// "120:speed=2" gives frame 120, kind kSpeed and value 2. `out` is written only on success. Each
// text is parsed alone, so a caller gathering several must put them in frame order itself, or
// readBattleRecord will refuse the record written from them.
bool parseBattleInput(const std::string& text, BattleInput& out, std::string& error) {
  size_t colon = text.find(':');
  BattleInput in;
  if (colon == std::string::npos || !readUnsigned(text.substr(0, colon), in.frame) ||
      in.frame > kMaxFrameNumber) {
    error = "input \"" + text + "\": expected FRAME:speed=N, FRAME:surrender or FRAME:revive";
    return false;
  }
  // A speed must be exactly 7 characters, "speed=" and one digit, so "speed=12" is refused; the
  // length test also comes before rest[6] is read.
  std::string rest = text.substr(colon + 1);
  if (rest == "surrender") {
    in.kind = BattleInput::Kind::kSurrender;
  } else if (rest == "revive") {
    in.kind = BattleInput::Kind::kRevive;
  } else if (rest.rfind("speed=", 0) == 0 && rest.size() == 7 && validSpeed(rest[6] - '0')) {
    in.kind = BattleInput::Kind::kSpeed;
    in.value = rest[6] - '0';
  } else {
    error =
        "input \"" + text + "\": expected FRAME:speed=N (N 1..3), FRAME:surrender or FRAME:revive";
    return false;
  }
  out = in;
  return true;
}
