/*
 * Moves the player's profile between memory and the current session's store. One field table
 * drives both directions, so a field listed there is written and read under the same key and kind.
 * Loading either reads the stored fields or, when the store has no profile yet, saves the
 * defaults. Saving writes the fields, flushes, and tells the session's observers only when the
 * flush succeeded.
 */
#include "game/services/user_profile_manager.h"

#include "engine/services/json.h"
#include "engine/services/log.h"
#include "game/model/creature_codec.h"
#include "game/model/profile_fields.h"
#include "game/services/game_settings.h"
#include "game/services/helper.h"
#include "game/services/session.h"

namespace {

constexpr const char* kIsHave = "isHave";

// Each table entry holds a key, a kind and a member pointer for that kind; the kind decides which
// pointer is used. The creature list has no plain member to point at, so it is stored as encoded
// text.
void writeFields(ProfileStore& store, const UserProfile& p) {
  for (const ProfileField* field : ProfileFields::storeOrder()) {
    const ProfileField& f = *field;
    switch (f.kind) {
      case ProfileField::Int:
        store.setInt(f.key, p.*f.i);
        break;
      case ProfileField::Text:
        store.setString(f.key, p.*f.s);
        break;
      case ProfileField::Double:
        store.setDouble(f.key, p.*f.d);
        break;
      case ProfileField::Bool:
        store.setBool(f.key, p.*f.b);
        break;
      case ProfileField::Roster:
        store.setString(f.key, UserProfileManager::ArrayToString(p.creatureList.get()));
        break;
    }
  }
}

// Mirrors writeFields: a kind handled there needs its case here too, or its value is saved but not
// loaded.
void readFields(const ProfileStore& store, UserProfile& p) {
  for (const ProfileField* field : ProfileFields::storeOrder()) {
    const ProfileField& f = *field;
    switch (f.kind) {
      case ProfileField::Int:
        p.*f.i = store.getInt(f.key);
        break;
      case ProfileField::Text:
        p.*f.s = store.getString(f.key);
        break;
      case ProfileField::Double:
        p.*f.d = store.getDouble(f.key);
        break;
      case ProfileField::Bool:
        p.*f.b = store.getBool(f.key);
        break;
      case ProfileField::Roster:
        p.creatureList = UserProfileManager::StringToArray(store.getString(f.key));
        break;
    }
  }
}

}  // namespace

// Built from the field table on the first call and kept, so the returned reference stays valid.
const std::vector<std::string>& UserProfileManager::saveKeyOrder() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const ProfileField* f : ProfileFields::storeOrder()) k.push_back(f->key);
    return k;
  }();
  return keys;
}

// Only builds the profile; nothing reaches the store until the caller saves it.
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
    // The correction is made in memory only; the store keeps the old numbers until the next save.
    if (profile->clampToLimits()) eng::log("loadProfile: stored numbers brought into range");
  } else {
    profile->baseDataInit(GameSettings::placeholderEmail());
    store.setBool(kIsHave, true);
    saveProfile(profile.get());
  }
  return profile;
}

// A null profile leaves the store untouched. The return value does not show whether the flush
// worked, since the profile comes back either way; isSaved tells.
UserProfile* UserProfileManager::saveProfile(UserProfile* profile) {
  if (!profile) return nullptr;
  ProfileStore& store = Session::current().store();
  // A save before any load on a new device (a new account's starter profile) stores the given
  // profile too: writing the defaults instead would drop the caller's user name and creatures
  // while the server gets the real profile.
  if (!store.getBool(kIsHave)) store.setBool(kIsHave, true);
  writeFields(store, *profile);
  // A refused flush keeps every write pending (the next save retries them) and the store's
  // listener tells the player; it is never taken for a save.
  if (!store.flush()) {
    eng::log("saveProfile: the profile was not saved: %s", store.lastError().c_str());
    return profile;
  }
  // Runs after the flush, so observers see only a profile the store has accepted.
  Session::current().notifySaved(*profile);
  return profile;
}

// Both checks count: writes may still be waiting, or the store may hold an error.
bool UserProfileManager::isSaved() {
  const ProfileStore& store = Session::current().store();
  return !store.hasPending() && store.lastError().empty();
}

std::string UserProfileManager::ArrayToString(const CreatureRoster* array) {
  return CreatureCodec::encode(array);
}

eng::RefPtr<CreatureRoster> UserProfileManager::StringToArray(const std::string& text) {
  return CreatureCodec::decode(text);
}
