// The settings store's values as a profile loads them: every save key with a value of any type
// (or none) in a real store; the profile that loads is within its limits, and saving it and
// loading again gives the same profile.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/services/settings_store.h"
#include "fuzz/fuzz_support.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// Stores a value of a type the input draws, whatever type the key normally holds, so that loading
// meets mismatches. A draw of 4 writes nothing and leaves the key unset.
void set(eng::SettingsStore& store, const std::string& key, FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
      store.setInt(key, in.ConsumeIntegral<int>());
      break;
    case 1:
      store.setDouble(key, in.ConsumeFloatingPoint<double>());
      break;
    case 2:
      store.setString(key, in.ConsumeRandomLengthString(256));
      break;
    case 3:
      store.setBool(key, in.ConsumeBool());
      break;
    default:
      break;  // absent
  }
}

// Flattens a profile into one string, its parts joined by "|", so that two profiles compare with a
// single ==. A field left out here is not compared, so a new saved field has to be added.
std::string describe(const UserProfile& p) {
  std::string s = UserProfileManager::ArrayToString(p.creatureList.get());
  for (int v :
       {p.userCost,      p.userLevel,      p.userEx,       p.userMaxLevel, p.energy,
        p.energyRecover, p.gameLevel,      p.gold,         p.cash,         p.stuffGreen,
        p.stuffBlue,     p.stuffPurple,    p.stuffRed,     p.buildingMine, p.buildingMineRecover,
        p.buildingFuse,  p.buildingCastle, p.buildingFlag, p.buildingNest, p.buildingNestRecover,
        p.nestOpenBox,   p.loginDayNumber, p.creatureId,   p.maxBox,       p.isMineCanDraw,
        p.isNestCanDraw})
    s += "|" + std::to_string(v);
  // std::to_string keeps six decimals, so times that differ by less than that, such as 1.0 and
  // 1.0000001, count as equal.
  for (double d : {p.onlineTime, p.loginTime, p.createTime, p.modifiTime})
    s += "|" + std::to_string(d);
  for (const std::string* t : {&p.username, &p.password, &p.email, &p.nestCreature, &p.levelTimes,
                               &p.getGift, &p.firstLevels})
    s += "|" + *t;
  return s + (p.isTutorial ? "|t" : "|f");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  Helper::isOnline() = false;
  FuzzedDataProvider in(data, size);
  // Each input gets a fresh in-memory store, so values saved for an earlier input cannot reach
  // this one.
  eng::SettingsStore::setShared(std::make_unique<eng::SettingsStore>(":memory:"));
  eng::SettingsStore& store = eng::SettingsStore::shared();
  // The game's start-up reads this key to tell an existing profile from a first start.
  store.setBool("isHave", true);
  for (const std::string& key : UserProfileManager::saveKeyOrder()) set(store, key, in);
  eng::RefPtr<UserProfile> first = UserProfileManager::loadProfile();
  fuzz::check(first->buildingFlag >= 0 && first->buildingFlag <= UserProfile::kMaxBuildingLevel,
              "flag level out of range");
  fuzz::check(first->gold >= 0 && first->creatureId <= UserProfile::kMaxCreatureId, "counts");
  UserProfileManager::saveProfile(first.get());
  eng::RefPtr<UserProfile> second = UserProfileManager::loadProfile();
  // Compares two loaded profiles, not the raw values with a loaded one: the first load may already
  // have changed what was out of range.
  fuzz::check(describe(*first) == describe(*second), "a saved profile loads differently");
  // The store is given up here, so the reference above must not be used past this point.
  eng::SettingsStore::setShared(nullptr);
  return 0;
}
