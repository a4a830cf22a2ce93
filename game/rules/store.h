#pragma once
// The storage and the gold exchange: the storage label, buying slots, selling creatures, and the
// three exchanges of diamonds for gold a day.

#include <string>
#include <vector>

#include "game/model/game_data.h"
#include "game/model/owned_creature.h"

namespace rules {

inline constexpr int kSlotsPerPurchase = 5;
inline constexpr int kExchangesPerDay = 3;
inline constexpr const char* kExchangeToken = "buyGold";

// "count/maxBox".
std::string storageText(int count, int maxBox);

struct SlotPurchase {
  bool ok = false;  // refused: too few diamonds, nothing changes
  int cash = 0;
  int maxBox = 0;
};
// Five more slots for GameType::BuyStoreBox diamonds.
SlotPurchase buySlots(int cash, int maxBox);

// Whether `id` is one of the ids of a selection list (each id followed by "_").
bool inSelection(const std::string& selection, const std::string& id);

struct Sale {
  int gold = 0;                  // what the sold creatures fetch, saturating
  std::vector<std::string> ids;  // the sold creatures, last roster entry first
};
// Removes from `roster`, walking from its last entry to its first, every creature of the
// selection that holds no team slot, and adds up their selling prices. Team members stay.
Sale sellCreatures(const GameData& data, CreatureRoster& roster, const std::string& selection);

// m: the exchanges made today plus one, counted in today's log. The next exchange costs m.
int exchangeIndex(const std::string& levelTimes);
// What the popup shows when it opens: exchanges left and the next price.
inline int exchangesLeft(int m) { return kExchangesPerDay + 1 - m; }

struct Exchange {
  enum class Result { kDone, kNoneLeft, kNoCash };
  Result result = Result::kNoneLeft;
  int cash = 0;
  int gold = 0;
  std::string levelTimes;
  int price = 0;  // m, what it cost (or would have)
};
// One exchange of m diamonds for GameType::ChangeGoldBase gold; refused when three were made
// today or the diamonds are short, with the inputs unchanged.
Exchange exchangeGold(int cash, int gold, const std::string& levelTimes);

}  // namespace rules
