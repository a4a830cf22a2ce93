/*
 * Describes the profile's fields as data, so that code can go from a text key to the matching
 * UserProfile member. One table, built in all(), ties each key to a value kind and a pointer to
 * member. The two order lists hold pointers into that table instead of copies, and resolve their
 * keys through find() on first use. A new field therefore needs a table row and a place in each
 * list that should carry it. The table and both lists are const once built, so the pointers handed
 * out stay valid.
 */
#include "game/model/profile_fields.h"

#include <cstdlib>

namespace {

// The three builders fill ProfileField by position, and the kind must agree with the slot that
// holds the member pointer. The pointer names a member and not an object, so one row serves every
// UserProfile.
ProfileField num(const char* k, int UserProfile::*m) { return {k, ProfileField::Int, m}; }
// The nullptr skips the int slot so that the string member lands in its own.
ProfileField text(const char* k, std::string UserProfile::*m) {
  return {k, ProfileField::Text, nullptr, m};
}
// Two slots are skipped here, int and string, before the double one.
ProfileField real(const char* k, double UserProfile::*m) {
  return {k, ProfileField::Double, nullptr, nullptr, m};
}

// The single source of keys and kinds. As a function-local static it is built on the first call,
// which makes it usable from other static initialisers whatever their order, and C++ guarantees
// that concurrent first calls build it once. Two rows are written out by hand: "creatureList" has
// the kind Roster and names no member, so code handling it must not follow a member pointer, and
// "isTutorial" puts its bool member in the slot after the double one. The order of rows here does
// not affect storeOrder() or documentOrder().
const std::vector<ProfileField>& all() {
  static const std::vector<ProfileField> f = {
      num("userCost", &UserProfile::userCost),
      num("userLevel", &UserProfile::userLevel),
      num("userEx", &UserProfile::userEx),
      num("userMaxLevel", &UserProfile::userMaxLevel),
      num("energy", &UserProfile::energy),
      num("energyRecover", &UserProfile::energyRecover),
      num("gameLevel", &UserProfile::gameLevel),
      num("gold", &UserProfile::gold),
      text("username", &UserProfile::username),
      text("password", &UserProfile::password),
      text("email", &UserProfile::email),
      num("cash", &UserProfile::cash),
      num("stuffGreen", &UserProfile::stuffGreen),
      num("stuffBlue", &UserProfile::stuffBlue),
      num("stuffPurple", &UserProfile::stuffPurple),
      num("stuffRed", &UserProfile::stuffRed),
      {"creatureList", ProfileField::Roster},
      num("buildingMine", &UserProfile::buildingMine),
      num("buildingMineRecover", &UserProfile::buildingMineRecover),
      num("buildingFuse", &UserProfile::buildingFuse),
      num("buildingCastle", &UserProfile::buildingCastle),
      num("buildingFlag", &UserProfile::buildingFlag),
      num("buildingNest", &UserProfile::buildingNest),
      num("buildingNestRecover", &UserProfile::buildingNestRecover),
      text("nestCreature", &UserProfile::nestCreature),
      num("nestOpenBox", &UserProfile::nestOpenBox),
      text("levelTimes", &UserProfile::levelTimes),
      real("onlineTime", &UserProfile::onlineTime),
      real("loginTime", &UserProfile::loginTime),
      real("createTime", &UserProfile::createTime),
      real("modifiTime", &UserProfile::modifiTime),
      num("loginDayNumber", &UserProfile::loginDayNumber),
      text("getGift", &UserProfile::getGift),
      text("firstLevels", &UserProfile::firstLevels),
      num("creatureId", &UserProfile::creatureId),
      num("maxBox", &UserProfile::maxBox),
      {"isTutorial", ProfileField::Bool, nullptr, nullptr, nullptr, &UserProfile::isTutorial},
      num("isMineCanDraw", &UserProfile::isMineCanDraw),
      num("isNestCanDraw", &UserProfile::isNestCanDraw),
  };
  return f;
}

// Turns a list of keys into table pointers, keeping the order given. A misspelt key stops the
// program the first time that list is requested, rather than leaving a null pointer for callers to
// trip over. A repeated key would be accepted and appear twice.
std::vector<const ProfileField*> inOrder(std::initializer_list<const char*> keys) {
  std::vector<const ProfileField*> order;
  for (const char* k : keys) {
    const ProfileField* f = ProfileFields::find(k);
    if (!f) std::abort();  // a key missing from the table above: a build-time slip
    order.push_back(f);
  }
  return order;
}

}  // namespace

// Linear search with an exact, case-sensitive match, so "modifiTime" must be spelt just as in the
// table. An unknown key gives null, which callers have to check. The result points into the static
// table and must not be deleted.
const ProfileField* ProfileFields::find(const std::string& key) {
  // Binding by reference matters: a copy would make the returned address dangle.
  for (const ProfileField& f : all())
    if (key == f.key) return &f;
  return nullptr;
}

// Holds all 39 table keys once each, in a sequence of its own. A key added to the table but not
// here is not reported by anything: inOrder() only catches the opposite case, a listed key that
// the table lacks.
const std::vector<const ProfileField*>& ProfileFields::storeOrder() {
  static const std::vector<const ProfileField*> order = inOrder({"userCost",
                                                                 "userLevel",
                                                                 "userEx",
                                                                 "userMaxLevel",
                                                                 "energy",
                                                                 "gameLevel",
                                                                 "gold",
                                                                 "username",
                                                                 "password",
                                                                 "cash",
                                                                 "stuffGreen",
                                                                 "stuffBlue",
                                                                 "stuffPurple",
                                                                 "stuffRed",
                                                                 "nestCreature",
                                                                 "firstLevels",
                                                                 "loginDayNumber",
                                                                 "email",
                                                                 "creatureList",
                                                                 "energyRecover",
                                                                 "buildingMine",
                                                                 "buildingMineRecover",
                                                                 "buildingFuse",
                                                                 "buildingCastle",
                                                                 "buildingFlag",
                                                                 "buildingNest",
                                                                 "buildingNestRecover",
                                                                 "nestOpenBox",
                                                                 "levelTimes",
                                                                 "onlineTime",
                                                                 "modifiTime",
                                                                 "createTime",
                                                                 "loginTime",
                                                                 "creatureId",
                                                                 "maxBox",
                                                                 "isTutorial",
                                                                 "getGift",
                                                                 "isMineCanDraw",
                                                                 "isNestCanDraw"});
  return order;
}

// The same 39 keys as storeOrder() in another sequence; the two diverge from the first entry,
// "username" here against "userCost" there. A position in one list therefore says nothing about
// the other, and fields should be matched between them by key or by pointer, which is the same for
// both.
const std::vector<const ProfileField*>& ProfileFields::documentOrder() {
  static const std::vector<const ProfileField*> order = inOrder(
      {"username",     "password",       "email",         "userCost",      "userLevel",
       "userEx",       "userMaxLevel",   "energy",        "energyRecover", "gameLevel",
       "gold",         "cash",           "isMineCanDraw", "isNestCanDraw", "stuffGreen",
       "stuffBlue",    "stuffPurple",    "stuffRed",      "buildingMine",  "buildingMineRecover",
       "buildingFuse", "buildingCastle", "buildingFlag",  "buildingNest",  "buildingNestRecover",
       "nestOpenBox",  "loginDayNumber", "onlineTime",    "loginTime",     "createTime",
       "modifiTime",   "creatureId",     "maxBox",        "isTutorial",    "creatureList",
       "nestCreature", "levelTimes",     "getGift",       "firstLevels"});
  return order;
}
