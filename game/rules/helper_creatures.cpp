// Creature creation, lookup, naming, ordering and the team cost check.
#include <cstdint>

#include "engine/services/log.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

bool Helper::checkCost(int userLevel, int replacedCost, int addedCost, const std::string& addedId) {
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  int64_t sum = 0;
  for (const auto& creature : *profile->creatureList) {
    if (creature->location == 0) continue;
    const CreatureBaseData* data = creatureData(creature->category);
    sum += data ? data->cost : 0;
    if (creature->id == addedId) return true;
  }
  return int64_t{userLevel} + 25 >= sum - replacedCost + addedCost;
}

OwnedCreature* Helper::getNewCreature(UserProfile* profile, int species) {
  if (!profile) return nullptr;
  ++profile->creatureId;
  auto creature = eng::make<OwnedCreature>();
  creature->category = species;
  const CreatureBaseData* data = creatureData(species);
  if (data) {
    creature->cost = data->cost;
  } else {
    eng::log("getNewCreature: species %d has no record", species);
  }
  creature->id = "creature" + intToString(profile->creatureId);
  if (!profile->creatureList) profile->creatureList = eng::make<CreatureRoster>();
  profile->creatureList->push_back(creature);
  return creature.get();
}

eng::RefPtr<OwnedCreature> Helper::getCreatureFromId(const std::string& id) {
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  for (const auto& creature : *profile->creatureList) {
    if (creature->id == id) return creature;
  }
  return nullptr;
}

std::string Helper::getCreatureNameEn(int species, const std::string& prefix,
                                      const std::string& suffix) {
  if (species < 0) return "head_none.png";
  const CreatureBaseData* data = creatureData(species);
  if (!data) {
    eng::log("getCreatureNameEn: species %d has no record", species);
    return "head_none.png";
  }
  std::string name = conventCase(data->nameEn);
  string_replace(name, "+", "");
  return prefix + name + suffix;
}

bool Helper::less(const OwnedCreature* a, const OwnedCreature* b) {
  return a && b && lessLocation(a->location, b->location);
}
