#pragma once
// Evolution: a creature at its species' maximum level becomes the next species of its line for
// stones and gold. Regular lines fork once (the player chooses); heroes keep level and exp.

#include <string>

#include "game/model/owned_creature.h"
#include "game/model/records.h"
#include "game/model/user_profile.h"

namespace rules {

inline constexpr int kFirstHero = 48;
inline constexpr int kFirstOther = 76;

inline bool isHero(int species) { return species >= kFirstHero && species < kFirstOther; }
// Species without ability or evolution: 76 up to the last one.
inline bool isOther(int species, int speciesCount) {
  return species >= kFirstOther && species < speciesCount;
}
// The forking species of the regular lines (second of each line of six).
inline bool isForking(int species) {
  return species >= 0 && species < kFirstHero && species % 6 == 1;
}
// The successor of `species`, or -1; `first` picks the branch of a forking species.
int evolutionTree(int species, bool first);

// The profile's counter of a stone kind ("一阶进化石" .. "四阶进化石"), or null for any other
// name (which needs no stones).
int* stoneCounter(UserProfile& profile, const std::string& stuff);
int stonesHeld(const UserProfile& profile, const std::string& stuff);  // -1: not a stone kind

enum class EvolutionCheck {
  kShortGold,
  kBelowMaxLevel,
  kNoMaterial,  // the species names no material: it never evolves
  kShortStones,
  kNoSuccessor,
  kChoice,  // a forking species: the player picks one of two successors
  kReady,
};
EvolutionCheck checkEvolution(const CreatureBaseData& species, const OwnedCreature& creature,
                              const UserProfile& profile);
// Whether the feeding screen dims its evolution button (material, stones or gold short).
bool evolutionButtonDimmed(const CreatureBaseData& species, const UserProfile& profile);

// Takes the stones and the gold of `species`' evolution from the profile; false (nothing taken)
// when either is short.
bool payEvolution(const CreatureBaseData& species, UserProfile& profile);
// The creature that replaces `old` as `successor`: same id and slot; a hero keeps level and
// exp, any other starts at level 1 with no exp; no growth points.
eng::RefPtr<OwnedCreature> evolvedCreature(const OwnedCreature& old, int successor);

}  // namespace rules
