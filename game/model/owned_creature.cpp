/*
 * Forces a creature's numbers into CreatureLimits in place and reports whether anything changed;
 * category and location are left as they are.
 */
#include "game/model/owned_creature.h"

#include <algorithm>

namespace {

bool clampInto(int& v, int lo, int hi) {
  const int c = std::clamp(v, lo, hi);
  if (c == v) return false;
  v = c;
  return true;
}

}  // namespace

bool OwnedCreature::clampToLimits() {
  using L = CreatureLimits;
  bool changed = clampInto(level, L::kMinLevel, L::kMaxLevel);
  // |= evaluates every clamp; || would stop after the first change.
  changed |= clampInto(addDamage, 0, L::kMaxGrowthPoints);
  changed |= clampInto(addHp, 0, L::kMaxGrowthPoints);
  changed |= clampInto(addSpeed, 0, L::kMaxGrowthPoints);
  changed |= clampInto(ex, 0, L::kMaxExperience);
  return changed;
}
