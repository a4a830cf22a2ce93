#pragma once
// The nest's rules: the species draw (a star class from the table, then one species of its
// pool), the offer of the open lairs, buying, the prices of a redraw and of the next lair.

#include <string>
#include <vector>

#include "game/model/game_data.h"
#include "game/model/records.h"
#include "game/rules/draws.h"

namespace rules {

inline constexpr int kNestRows = 6;         // star1..star5 and the heroes, by position
inline constexpr int kNestRedrawCash = 20;  // an immediate redraw, in diamonds
inline constexpr int kNestLairs = 4;
inline constexpr int kNestFallbackSpecies = 1;  // r above every sum
inline constexpr double kNestFirstWait = 72000;
inline constexpr const char* kEmptyLair = "empty";

// p(0) .. p(5) of the nest's table.
std::vector<int> nestPercents(const eng::RefArray<NestData>* table);

// The pool of table row 0..5 (star1 .. star5, starHero); null for any other row.
const std::string* nestPool(const SpeciesPools& pools, int row);
// The pool's name for messages ("star1", ..., "starHero").
const char* nestPoolName(int row);

struct SpeciesDraw {
  bool ok = false;
  int species = -1;
  int row = -1;       // the table row r won; -1 above every sum
  std::string error;  // why nothing was drawn (an empty or damaged pool)
};
// One species for r (0..99): the row's pool, then one of its entries by `random`. A pool
// without a valid entry refuses the draw (ok false, error says which pool) instead of failing.
SpeciesDraw drawSpecies(const std::vector<int>& p, const SpeciesPools& pools, int r,
                        const RandomSource& random);

struct OfferDraw {
  bool ok = false;
  std::string offer;  // one species and "_" per open lair
  std::string error;
};
// A new offer for `lairs` open lairs (1..4; other counts are taken to the nearest): r and the
// pick drawn from `random` lair by lair. Refused as a whole when one lair's draw is.
OfferDraw drawOffer(int lairs, const std::vector<int>& p, const SpeciesPools& pools,
                    const RandomSource& random);

// The offer's entries in lair order.
std::vector<std::string> offerEntries(const std::string& nestCreature);
// The species of an entry; -1 for "empty", an empty entry or text that is no species number.
int offerSpecies(const std::string& entry);
// The offer with lair `lair` (1..) bought: its entry becomes "empty", the others stay.
std::string offerAfterPurchase(const std::string& nestCreature, int lair);

// Whether a lock offers the next lair (1, 2 or 3 open) and the price in diamonds for it.
bool unlockOffered(int nestOpenBox);
int unlockPrice(int nestOpenBox);

// A paid redraw needs more than 19 diamonds.
inline bool canPayNestRedraw(int cash) { return cash > kNestRedrawCash - 1; }

// Seconds until the next free redraw once one is taken: the current row's value in hours.
double nestWaitSeconds(const BuildingBaseData* currentRow);

}  // namespace rules
