#include "game/services/user_profile_manager.h"

#include "engine/services/log.h"
#include "game/model/creature_codec.h"
#include "game/services/game_settings.h"
#include "game/services/helper.h"
#include "game/services/session.h"

namespace {

constexpr const char* kIsHave = "isHave";

struct Field {
  enum Kind { Int, Text, Double, Bool, Roster };
  const char* key;
  Kind kind;
  int UserProfile::*i = nullptr;
  std::string UserProfile::*s = nullptr;
  double UserProfile::*d = nullptr;
  bool UserProfile::*b = nullptr;
};

Field intField(const char* k, int UserProfile::*m) { return {k, Field::Int, m}; }
Field textField(const char* k, std::string UserProfile::*m) { return {k, Field::Text, nullptr, m}; }
Field doubleField(const char* k, double UserProfile::*m) {
  return {k, Field::Double, nullptr, nullptr, m};
}

// Every stored field, in the order a save writes them.
const std::vector<Field>& fields() {
  static const std::vector<Field> f = {
      intField("userCost", &UserProfile::userCost),
      intField("userLevel", &UserProfile::userLevel),
      intField("userEx", &UserProfile::userEx),
      intField("userMaxLevel", &UserProfile::userMaxLevel),
      intField("energy", &UserProfile::energy),
      intField("gameLevel", &UserProfile::gameLevel),
      intField("gold", &UserProfile::gold),
      textField("username", &UserProfile::username),
      textField("password", &UserProfile::password),
      intField("cash", &UserProfile::cash),
      intField("stuffGreen", &UserProfile::stuffGreen),
      intField("stuffBlue", &UserProfile::stuffBlue),
      intField("stuffPurple", &UserProfile::stuffPurple),
      intField("stuffRed", &UserProfile::stuffRed),
      textField("nestCreature", &UserProfile::nestCreature),
      textField("firstLevels", &UserProfile::firstLevels),
      intField("loginDayNumber", &UserProfile::loginDayNumber),
      textField("email", &UserProfile::email),
      {"creatureList", Field::Roster},
      intField("energyRecover", &UserProfile::energyRecover),
      intField("buildingMine", &UserProfile::buildingMine),
      intField("buildingMineRecover", &UserProfile::buildingMineRecover),
      intField("buildingFuse", &UserProfile::buildingFuse),
      intField("buildingCastle", &UserProfile::buildingCastle),
      intField("buildingFlag", &UserProfile::buildingFlag),
      intField("buildingNest", &UserProfile::buildingNest),
      intField("buildingNestRecover", &UserProfile::buildingNestRecover),
      intField("nestOpenBox", &UserProfile::nestOpenBox),
      textField("levelTimes", &UserProfile::levelTimes),
      doubleField("onlineTime", &UserProfile::onlineTime),
      doubleField("modifiTime", &UserProfile::modifiTime),
      doubleField("createTime", &UserProfile::createTime),
      doubleField("loginTime", &UserProfile::loginTime),
      intField("creatureId", &UserProfile::creatureId),
      intField("maxBox", &UserProfile::maxBox),
      {"isTutorial", Field::Bool, nullptr, nullptr, nullptr, &UserProfile::isTutorial},
      textField("getGift", &UserProfile::getGift),
      intField("isMineCanDraw", &UserProfile::isMineCanDraw),
      intField("isNestCanDraw", &UserProfile::isNestCanDraw),
  };
  return f;
}

void writeFields(ProfileStore& store, const UserProfile& p) {
  for (const Field& f : fields()) {
    switch (f.kind) {
      case Field::Int:
        store.setInt(f.key, p.*f.i);
        break;
      case Field::Text:
        store.setString(f.key, p.*f.s);
        break;
      case Field::Double:
        store.setDouble(f.key, p.*f.d);
        break;
      case Field::Bool:
        store.setBool(f.key, p.*f.b);
        break;
      case Field::Roster:
        store.setString(f.key, UserProfileManager::ArrayToString(p.creatureList.get()));
        break;
    }
  }
}

void readFields(const ProfileStore& store, UserProfile& p) {
  for (const Field& f : fields()) {
    switch (f.kind) {
      case Field::Int:
        p.*f.i = store.getInt(f.key);
        break;
      case Field::Text:
        p.*f.s = store.getString(f.key);
        break;
      case Field::Double:
        p.*f.d = store.getDouble(f.key);
        break;
      case Field::Bool:
        p.*f.b = store.getBool(f.key);
        break;
      case Field::Roster:
        p.creatureList = UserProfileManager::StringToArray(store.getString(f.key));
        break;
    }
  }
}

}  // namespace

const std::vector<std::string>& UserProfileManager::saveKeyOrder() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const Field& f : fields()) k.push_back(f.key);
    return k;
  }();
  return keys;
}

eng::RefPtr<UserProfile> UserProfileManager::initUserProfile() {
  auto profile = eng::make<UserProfile>();
  profile->baseDataInit(GameSettings::placeholderEmail());
  profile->password = GameSettings::placeholderPassword();
  auto first = eng::make<OwnedCreature>();
  first->id = "creature1";
  first->category = 12;
  first->location = 1;
  auto second = eng::make<OwnedCreature>();
  second->id = "creature2";
  second->category = 24;
  second->location = 4;
  second->ex = 200;
  profile->creatureList->push_back(first);
  profile->creatureList->push_back(second);
  profile->creatureId = 10;
  profile->isTutorial = false;
  return profile;
}

eng::RefPtr<UserProfile> UserProfileManager::loadProfile() {
  auto profile = eng::make<UserProfile>();
  ProfileStore& store = Session::current().store();
  if (store.getBool(kIsHave)) {
    readFields(store, *profile);
  } else {
    profile->baseDataInit(GameSettings::placeholderEmail());
    store.setBool(kIsHave, true);
    saveProfile(profile.get());
  }
  return profile;
}

UserProfile* UserProfileManager::saveProfile(UserProfile* profile) {
  if (!profile) return nullptr;
  ProfileStore& store = Session::current().store();
  // A save before any load on a new device (a new account's starter profile) stores the given
  // profile too: writing the defaults instead would drop the caller's user name and creatures
  // while the server gets the real profile.
  if (!store.getBool(kIsHave)) store.setBool(kIsHave, true);
  writeFields(store, *profile);
  if (!store.flush()) {
    eng::log("saveProfile: the settings store could not be written");
    return profile;
  }
  Session::current().notifySaved(*profile);
  return profile;
}

std::string UserProfileManager::ArrayToString(const CreatureRoster* array) {
  return CreatureCodec::encode(array);
}

eng::RefPtr<CreatureRoster> UserProfileManager::StringToArray(const std::string& text) {
  return CreatureCodec::decode(text);
}
