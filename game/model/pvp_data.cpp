/*
 * Clamps a record in place and merges each step's change into one result; the roster must exist
 * before it is measured and is cut before its creatures are clamped.
 */
#include "game/model/pvp_data.h"

#include <algorithm>

namespace {

bool clampInt(int& v, int lo, int hi) {
  const int c = std::clamp(v, lo, hi);
  const bool changed = c != v;
  v = c;
  return changed;
}

}  // namespace

bool PvpData::clampToLimits() {
  bool changed = false;
  // `|=` runs every clamp; `||` would skip the rest after the first change.
  changed |= clampInt(point, PvpLimits::kMinPoint, PvpLimits::kMaxPoint);
  changed |= clampInt(rating, 0, PvpLimits::kMaxRank);
  changed |= clampInt(topRating, 0, PvpLimits::kMaxRank);
  changed |= clampInt(energy, 0, PvpLimits::kMaxEnergy);
  changed |= clampInt(maxEnergy, 0, PvpLimits::kMaxEnergy);
  changed |= clampInt(flagLevel, 0, PvpLimits::kMaxFlagLevel);
  if (username.size() > PvpLimits::kMaxUsernameBytes) {
    // Cut before a character, never inside one: the name is drawn as text.
    size_t cut = PvpLimits::kMaxUsernameBytes;
    while (cut > 0 && (static_cast<unsigned char>(username[cut]) & 0xC0) == 0x80) --cut;
    // If a three-byte character fills bytes 63 to 65, cut steps from 64 back to 63.
    username.resize(cut);
    changed = true;
  }
  if (!creatureList) {
    creatureList = eng::make<CreatureRoster>();
    changed = true;
  }
  if (creatureList->size() > PvpLimits::kMaxCreatures) {
    creatureList->items().resize(PvpLimits::kMaxCreatures);
    changed = true;
  }
  for (const auto& c : creatureList->items()) {
    if (!c) continue;
    changed |= c->clampToLimits();
    // A slot such as 7 becomes 0: the creature stays in the roster, outside the team.
    if (c->location < 0 || c->location > 4) {
      c->location = 0;
      changed = true;
    }
  }
  return changed;
}
