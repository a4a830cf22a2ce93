#pragma once
// The mine's rules: the reward table's twelve rows and what each pays, the draw, the price of an
// immediate draw and the wait of the free one. The screen draws r and saves the profile.

#include <string>
#include <vector>

#include "game/model/records.h"
#include "game/model/user_profile.h"
#include "game/rules/draws.h"

namespace rules {

inline constexpr int kMineRows = 12;      // the first rows of the table are used, by position
inline constexpr int kMineDrawCash = 20;  // an immediate draw, in diamonds
inline constexpr double kMineFirstWait = 86400;

struct MinePrize {
  enum class Kind { kStone, kGold, kExp };
  const char* text;  // picture stem and caption joined by "_"
  Kind kind;
  int amount;  // stones: the grade 1..4; gold and experience: the sum
};

// Row 0..11's prize; null for any other row.
const MinePrize* minePrize(int row);

// p(0) .. p(11) of the mine's table.
std::vector<int> minePercents(const eng::RefArray<MineData>* table);

// Credits row `row`'s prize to the profile (counters saturate; after experience the player's
// level follows it) and returns its text; nothing and an empty text for no row (-1).
std::string creditMinePrize(UserProfile& profile, int row);

// The picture and the caption of a prize text: "stuff_" + first part + ".png", second part.
struct PrizeLook {
  std::string picture;
  std::string caption;
  bool operator==(const PrizeLook&) const = default;
};
PrizeLook prizeLook(const std::string& text);

// An immediate draw may be paid with more than 19 diamonds.
inline bool canPayMineDraw(int cash) { return cash > kMineDrawCash - 1; }

// Seconds until the next free draw once one is taken: the current row's value in hours. A
// missing row (a damaged level) waits as long as a new mine.
double mineWaitSeconds(const BuildingBaseData* currentRow);

// The free draw is ready once its countdown has run out.
inline bool freeDrawReady(double secondsLeft) { return secondsLeft <= 0; }

}  // namespace rules
