// The owned-creature codec and the entry map: any creature list text decodes to creatures
// within the limits; encoding what was decoded and decoding again gives the same roster.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/model/creature_entry.h"
#include "game/services/user_profile_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  eng::RefPtr<CreatureRoster> roster = UserProfileManager::StringToArray(text);
  for (const auto& c : *roster) {
    using L = CreatureLimits;
    fuzz::check(c->level >= L::kMinLevel && c->level <= L::kMaxLevel, "level out of range");
    for (int p : {c->addDamage, c->addHp, c->addSpeed})
      fuzz::check(p >= 0 && p <= L::kMaxGrowthPoints, "growth points out of range");
    fuzz::check(c->ex >= 0 && c->ex <= L::kMaxExperience, "experience out of range");
  }
  const std::string once = UserProfileManager::ArrayToString(roster.get());
  eng::RefPtr<CreatureRoster> back = UserProfileManager::StringToArray(once);
  const std::string twice = UserProfileManager::ArrayToString(back.get());
  fuzz::check(once == twice, "encode(decode(x)) is not stable");
  CreatureEntryMap map = CreatureEntry::getUserCreatureDataSingle(text);
  (void)map.size();
  return 0;
}
