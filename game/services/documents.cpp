#include "game/services/documents.h"

#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace online {

namespace {

enum class Kind { Text, Int, Time, Tutorial, Roster };

struct Member {
  const char* key;
  Kind kind;
  int UserProfile::*i = nullptr;
  std::string UserProfile::*s = nullptr;
  double UserProfile::*d = nullptr;
};

Member text(const char* k, std::string UserProfile::*m) { return {k, Kind::Text, nullptr, m}; }
Member num(const char* k, int UserProfile::*m) { return {k, Kind::Int, m}; }
Member time(const char* k, double UserProfile::*m) { return {k, Kind::Time, nullptr, nullptr, m}; }

// The profile document's members in the order they are written.
const std::vector<Member>& members() {
  static const std::vector<Member> m = {
      text("username", &UserProfile::username),
      text("password", &UserProfile::password),
      text("email", &UserProfile::email),
      num("userCost", &UserProfile::userCost),
      num("userLevel", &UserProfile::userLevel),
      num("userEx", &UserProfile::userEx),
      num("userMaxLevel", &UserProfile::userMaxLevel),
      num("energy", &UserProfile::energy),
      num("energyRecover", &UserProfile::energyRecover),
      num("gameLevel", &UserProfile::gameLevel),
      num("gold", &UserProfile::gold),
      num("cash", &UserProfile::cash),
      num("isMineCanDraw", &UserProfile::isMineCanDraw),
      num("isNestCanDraw", &UserProfile::isNestCanDraw),
      num("stuffGreen", &UserProfile::stuffGreen),
      num("stuffBlue", &UserProfile::stuffBlue),
      num("stuffPurple", &UserProfile::stuffPurple),
      num("stuffRed", &UserProfile::stuffRed),
      num("buildingMine", &UserProfile::buildingMine),
      num("buildingMineRecover", &UserProfile::buildingMineRecover),
      num("buildingFuse", &UserProfile::buildingFuse),
      num("buildingCastle", &UserProfile::buildingCastle),
      num("buildingFlag", &UserProfile::buildingFlag),
      num("buildingNest", &UserProfile::buildingNest),
      num("buildingNestRecover", &UserProfile::buildingNestRecover),
      num("nestOpenBox", &UserProfile::nestOpenBox),
      num("loginDayNumber", &UserProfile::loginDayNumber),
      time("onlineTime", &UserProfile::onlineTime),
      time("loginTime", &UserProfile::loginTime),
      time("createTime", &UserProfile::createTime),
      time("modifiTime", &UserProfile::modifiTime),
      num("creatureId", &UserProfile::creatureId),
      num("maxBox", &UserProfile::maxBox),
      {"isTutorial", Kind::Tutorial},
      {"creatureList", Kind::Roster},
      text("nestCreature", &UserProfile::nestCreature),
      text("levelTimes", &UserProfile::levelTimes),
      text("getGift", &UserProfile::getGift),
      text("firstLevels", &UserProfile::firstLevels),
  };
  return m;
}

// Writes `"key" : value`, after a comma unless it is the first member.
class ObjectWriter {
 public:
  explicit ObjectWriter(const std::string& member) : out_("\"" + member + "\" : {") {}
  void raw(const char* key, const std::string& value) {
    if (!first_) out_ += ",";
    first_ = false;
    out_ += "\"";
    out_ += key;
    out_ += "\" : ";
    out_ += value;
  }
  void text(const char* key, const std::string& value) { raw(key, quoted(value)); }
  void number(const char* key, int value) { raw(key, Helper::intToString(value)); }
  std::string finish() { return out_ + "}"; }

 private:
  std::string out_;
  bool first_ = true;
};

}  // namespace

std::string quoted(const std::string& text) {
  // Built by appending: GCC 12 at -O3 reports a false -Wrestrict on "\"" + std::string.
  std::string out(1, '"');
  out += eng::jsonEscape(text);
  out += '"';
  return out;
}

const std::vector<std::string>& profileDocumentMembers() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Member& m : members()) n.push_back(m.key);
    return n;
  }();
  return names;
}

std::string profileDocument(const UserProfile& p, const std::string& member) {
  ObjectWriter w(member);
  for (const Member& m : members()) {
    switch (m.kind) {
      case Kind::Text:
        w.text(m.key, p.*m.s);
        break;
      case Kind::Int:
        w.number(m.key, p.*m.i);
        break;
      case Kind::Time:
        w.raw(m.key, Helper::doubleToString(p.*m.d));
        break;
      case Kind::Tutorial:
        w.number(m.key, p.isTutorial ? 1 : 0);
        break;
      case Kind::Roster:
        w.text(m.key, UserProfileManager::ArrayToString(p.creatureList.get()));
        break;
    }
  }
  return w.finish();
}

std::string pvpDocument(const PvpDocumentFields& f, const std::string& member) {
  ObjectWriter w(member);
  w.text("username", f.username);
  w.number("rating", f.rating);
  w.number("point", f.point);
  w.number("topRating", f.topRating);
  w.number("energy", f.energy);
  w.number("maxEnergy", f.maxEnergy);
  w.number("flagLevel", f.flagLevel);
  w.text("creatureList", f.creatureList);
  return w.finish();
}

void readProfileDocument(const eng::JsonValue& doc, UserProfile& p,
                         const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    for (const Member& m : members()) {
      if (name != m.key) continue;
      eng::JsonValue v = doc[name];
      switch (m.kind) {
        case Kind::Text:
          p.*m.s = v.asString();
          break;
        case Kind::Int:
          p.*m.i = v.asInt();
          break;
        case Kind::Time:
          p.*m.d = v.asDouble();
          break;
        case Kind::Tutorial:
          p.isTutorial = v.asInt() == 1;
          break;
        case Kind::Roster:
          p.creatureList = UserProfileManager::StringToArray(v.asString());
          break;
      }
      break;
    }
  }
}

void readProfileDocument(const eng::JsonValue& doc, UserProfile& p) {
  readProfileDocument(doc, p, profileDocumentMembers());
}

}  // namespace online
