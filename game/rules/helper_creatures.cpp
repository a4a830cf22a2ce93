// Creature creation, lookup, naming, ordering and the team cost check.
#include <cstdint>

#include "engine/services/log.h"
#include "game/rules/rule_helper.h"

// Allows a team change while the placed creatures' total cost stays within userLevel + 25. At
// level 10 the limit is 35: a sum of 30, less 8 replaced, plus 12 added is 34 and passes; adding
// 14 gives 36 and fails.
bool RuleHelper::checkCost(const GameData& data, const CreatureRoster& roster, int userLevel,
                           int replacedCost, int addedCost, const std::string& addedId) {
  int64_t sum = 0;
  for (const auto& creature : roster) {
    if (creature->location == 0) continue;
    const CreatureBaseData* row = data.creature(creature->category);
    sum += row ? row->cost : 0;
    // A creature already placed adds no new cost, so the change is accepted whatever the total.
    if (creature->id == addedId) return true;
  }
  return int64_t{userLevel} + 25 >= sum - replacedCost + addedCost;
}

OwnedCreature* RuleHelper::getNewCreature(const GameData& data, UserProfile* profile, int species) {
  if (!profile) return nullptr;
  // Raised before the id is built, so a counter at 7 yields "creature8" and the next creature gets
  // a different id.
  ++profile->creatureId;
  auto creature = eng::make<OwnedCreature>();
  creature->category = species;
  const CreatureBaseData* row = data.creature(species);
  if (row) {
    creature->cost = row->cost;
  } else {
    eng::log("getNewCreature: species %d has no record", species);
  }
  creature->id = "creature" + intToString(profile->creatureId);
  if (!profile->creatureList) profile->creatureList = eng::make<CreatureRoster>();
  profile->creatureList->push_back(creature);
  // The roster keeps the creature alive, so this raw pointer is good only while the entry stays
  // there.
  return creature.get();
}

eng::RefPtr<OwnedCreature> RuleHelper::getCreatureFromId(const CreatureRoster& roster,
                                                         const std::string& id) {
  for (const auto& creature : roster) {
    if (creature->id == id) return creature;
  }
  return nullptr;
}

std::string RuleHelper::getCreatureNameEn(const GameData& data, int species,
                                          const std::string& prefix, const std::string& suffix) {
  // A negative species means no creature and is not logged, unlike a missing row; the placeholder
  // takes neither prefix nor suffix.
  if (species < 0) return "head_none.png";
  const CreatureBaseData* row = data.creature(species);
  if (!row) {
    eng::log("getCreatureNameEn: species %d has no record", species);
    return "head_none.png";
  }
  std::string name = conventCase(row->nameEn);
  string_replace(name, "+", "");
  return prefix + name + suffix;
}

bool RuleHelper::less(const OwnedCreature* a, const OwnedCreature* b) {
  return a && b && lessLocation(a->location, b->location);
}
