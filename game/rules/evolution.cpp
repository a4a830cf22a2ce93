/*
 * Decides whether a creature may evolve, takes the price and builds its successor. These are
 * separate steps for the caller to run in order: the check changes nothing, the payment does not
 * look at the level, and the new creature is returned without being put in a roster.
 */
#include "game/rules/evolution.h"

namespace rules {

int evolutionTree(int species, bool first) {
  if (species < 0) return -1;
  if (species < kFirstHero) {
    // Regular lines are blocks of six: species 8 has base 6 and position 2, so it becomes 10.
    // Positions 4 and 5 end the two branches.
    const int base = species / 6 * 6;
    switch (species - base) {
      case 0:
        return base + 1;
      case 1:
        return first ? base + 2 : base + 3;
      case 2:
        return base + 4;
      case 3:
        return base + 5;
      default:
        return -1;
    }
  }
  // Heroes come in lines of four: 48 leads to 49, 50 and then 51, which has no successor.
  if (species < kFirstOther) return (species - kFirstHero) % 4 == 3 ? -1 : species + 1;
  return -1;
}

int* stoneCounter(UserProfile& p, const std::string& stuff) {
  if (stuff == "一阶进化石") return &p.stuffGreen;
  if (stuff == "二阶进化石") return &p.stuffBlue;
  if (stuff == "三阶进化石") return &p.stuffPurple;
  if (stuff == "四阶进化石") return &p.stuffRed;
  return nullptr;
}

int stonesHeld(const UserProfile& p, const std::string& stuff) {
  // The cast only lets the lookup be shared; the counter is read and never written here.
  const int* n = stoneCounter(const_cast<UserProfile&>(p), stuff);
  return n ? *n : -1;
}

EvolutionCheck checkEvolution(const CreatureBaseData& s, const OwnedCreature& c,
                              const UserProfile& p) {
  // The order decides which reason is reported when several apply: short gold hides a level that
  // is too low.
  if (p.gold < s.evolutionGold) return EvolutionCheck::kShortGold;
  if (c.level < s.maxLevel) return EvolutionCheck::kBelowMaxLevel;
  if (s.evolutionStuff.empty()) return EvolutionCheck::kNoMaterial;
  const int held = stonesHeld(p, s.evolutionStuff);
  // A held count of -1 means the material is not a stone kind, so it passes without a count.
  if (held >= 0 && held < s.evolutionStuffCount) return EvolutionCheck::kShortStones;
  if (isForking(c.category)) return EvolutionCheck::kChoice;
  if (evolutionTree(c.category, true) < 0) return EvolutionCheck::kNoSuccessor;
  return EvolutionCheck::kReady;
}

bool evolutionButtonDimmed(const CreatureBaseData& s, const UserProfile& p) {
  if (s.evolutionStuff.empty()) return true;
  const int held = stonesHeld(p, s.evolutionStuff);
  if (held >= 0 && held < s.evolutionStuffCount) return true;
  return p.gold < s.evolutionGold;
}

bool payEvolution(const CreatureBaseData& s, UserProfile& p) {
  if (p.gold < s.evolutionGold) return false;
  int* stones = stoneCounter(p, s.evolutionStuff);
  // Gold and stones are both checked before either is taken, so a refusal leaves the profile as it
  // was.
  if (stones && *stones < s.evolutionStuffCount) return false;
  if (stones) *stones -= s.evolutionStuffCount;
  p.gold -= s.evolutionGold;
  return true;
}

eng::RefPtr<OwnedCreature> evolvedCreature(const OwnedCreature& old, int successor) {
  auto c = eng::make<OwnedCreature>();
  c->id = old.id;
  c->location = old.location;
  c->category = successor;
  // The old species decides this, not the successor.
  if (isHero(old.category)) {
    c->level = old.level;
    c->ex = old.ex;
  } else {
    c->level = 1;
    c->ex = 0;
  }
  return c;
}

}  // namespace rules
