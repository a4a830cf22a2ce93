/*
 * Draws species for the nest and keeps the offer as one text with an entry per lair. A draw first
 * picks a table row from the percentages, then one entry of that row's pool; drawOffer repeats
 * this for each lair and joins the results with "_". The functions for reading and buying work on
 * that same text, where a bought lair keeps its position as a marker entry. Prices and waiting
 * times are worked out separately from the draw.
 */
#include "game/rules/nest.h"

#include <algorithm>

#include "game/model/game_type.h"
#include "game/model/text_helper.h"

namespace rules {

namespace {

// A decimal species number as the pools and the offer write it; -1 for anything else.
int parseSpecies(const std::string& text) {
  // Six digits at most keep n at or below 999999, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 6) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::vector<int> nestPercents(const eng::RefArray<NestData>* table) {
  return percentsOf(table, kNestRows);
}

const std::string* nestPool(const SpeciesPools& pools, int row) {
  switch (row) {
    case 0:
      return &pools.star1;
    case 1:
      return &pools.star2;
    case 2:
      return &pools.star3;
    case 3:
      return &pools.star4;
    case 4:
      return &pools.star5;
    case 5:
      return &pools.starHero;
    default:
      return nullptr;
  }
}

const char* nestPoolName(int row) {
  static const char* const kNames[kNestRows] = {"star1", "star2", "star3",
                                                "star4", "star5", "starHero"};
  return row >= 0 && row < kNestRows ? kNames[row] : "none";
}

SpeciesDraw drawSpecies(const std::vector<int>& p, const SpeciesPools& pools, int r,
                        const RandomSource& random) {
  SpeciesDraw d;
  d.row = drawRow(p, r);
  // No row was won, yet the draw succeeds with the fallback species; row stays negative so the
  // caller can tell.
  if (d.row < 0) {
    d.ok = true;
    d.species = kNestFallbackSpecies;
    return d;
  }
  const std::string* pool = nestPool(pools, d.row);
  // A row without a pool yields an empty list and is refused by the same check as an empty pool.
  const std::vector<std::string> entries =
      pool ? TextHelper::splitString(*pool, "_") : std::vector<std::string>{};
  if (entries.empty()) {
    d.error = std::string("the species pool ") + nestPoolName(d.row) + " (nest row " +
              std::to_string(d.row) + ") is empty";
    return d;
  }
  const int size = static_cast<int>(entries.size());
  // Without a random source the first entry is taken.
  const int pick = random ? random(size) : 0;
  // The clamp keeps the index valid whatever number the source returns.
  const std::string& entry = entries[static_cast<size_t>(std::clamp(pick, 0, size - 1))];
  d.species = parseSpecies(entry);
  // Entries are checked only when picked, so a damaged one refuses the draws that hit it while the
  // rest of the pool still works.
  if (d.species < 0) {
    d.error = std::string("the species pool ") + nestPoolName(d.row) + " holds \"" + entry +
              "\", which is no species number";
    return d;
  }
  d.ok = true;
  return d;
}

OfferDraw drawOffer(int lairs, const std::vector<int>& p, const SpeciesPools& pools,
                    const RandomSource& random) {
  OfferDraw o;
  lairs = std::clamp(lairs, 1, kNestLairs);
  for (int n = 0; n < lairs; ++n) {
    // The row number is taken from the source before the pool pick inside drawSpecies. A seeded
    // source gives the same offer again only if this order stays.
    const int r = random ? random(kDrawBound) : 0;
    SpeciesDraw d = drawSpecies(p, pools, r, random);
    if (!d.ok) {
      o.error = d.error;
      // Species already drawn for earlier lairs are dropped, so a refused offer is never half
      // filled.
      o.offer.clear();
      return o;
    }
    o.offer += std::to_string(d.species) + "_";
  }
  o.ok = true;
  return o;
}

std::vector<std::string> offerEntries(const std::string& nestCreature) {
  return TextHelper::splitString(nestCreature, "_");
}

int offerSpecies(const std::string& entry) {
  if (entry == kEmptyLair) return -1;
  return parseSpecies(entry);
}

std::string offerAfterPurchase(const std::string& nestCreature, int lair) {
  std::string out;
  int n = 0;
  for (const std::string& entry : offerEntries(nestCreature)) {
    // Lairs count from 1, hence the increment before the comparison. Entries 5, 12 and 7 with lair
    // 2 give "5_empty_7_"; a lair number that matches no entry replaces nothing.
    ++n;
    out += (n == lair ? std::string(kEmptyLair) : entry) + "_";
  }
  return out;
}

bool unlockOffered(int nestOpenBox) { return nestOpenBox >= 1 && nestOpenBox <= 3; }

int unlockPrice(int nestOpenBox) {
  switch (nestOpenBox) {
    case 1:
      return GameType::NestBox1;
    case 2:
      return GameType::NestBox2;
    case 3:
      return GameType::NestBox3;
    default:
      // Counts outside 1..3 are priced in proportion to the count; the product is formed in 64
      // bits and clamped before it is narrowed.
      return static_cast<int>(
          std::clamp<long long>(static_cast<long long>(GameType::NestBoxCash) * nestOpenBox,
                                -2147483647LL, 2147483647LL));
  }
}

double nestWaitSeconds(const BuildingBaseData* currentRow) {
  // A missing row or a value that is not positive gives the first wait; a value of 2 gives 7200
  // seconds.
  if (!currentRow || !(currentRow->value > 0)) return kNestFirstWait;
  return static_cast<double>(currentRow->value) * 3600;
}

}  // namespace rules
