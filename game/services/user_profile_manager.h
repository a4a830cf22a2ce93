#pragma once
// Loads the profile from the settings store and saves it back (and, online, to the server).
// Every action loads a fresh copy, changes it and saves it at once.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/model/owned_creature.h"
#include "game/model/user_profile.h"

class UserProfileManager {
 public:
  // Keys in the order saveProfile writes them.
  static const std::vector<std::string>& saveKeyOrder();

  // A new account's profile: defaults, the placeholder password, the two starter creatures.
  static eng::RefPtr<UserProfile> initUserProfile();
  // A new profile read from the store; on a first start, the defaults (which are saved).
  static eng::RefPtr<UserProfile> loadProfile();
  // Writes every field and flushes; once flushed, the session's save observers run (the
  // application's posts the profile when online). Returns `profile`. A save the store refuses
  // (read-only file or folder, full disk) is not done: the writes stay pending for the next
  // save, no observer runs, and the store's flush listener (SaveNotices) tells the player.
  static UserProfile* saveProfile(UserProfile* profile);
  // Whether everything saved so far is on disk.
  static bool isSaved();

  // Creature list codec: entries "id_category_level_location_addDamage_addHp_addSpeed_ex",
  // each followed by ";". A piece with fewer than eight fields is logged and skipped; the
  // entries after it are kept.
  static std::string ArrayToString(const CreatureRoster* array);
  static eng::RefPtr<CreatureRoster> StringToArray(const std::string& text);
};
