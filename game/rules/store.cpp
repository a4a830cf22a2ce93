/*
 * Handles trades on the player's storage and currency: buying slots, selling creatures and
 * exchanging diamonds for gold. Buying and exchanging take plain numbers and return the new ones,
 * so the caller has to store the result, while selling removes creatures from the roster directly.
 * The exchange price comes from the day's log, and a completed exchange adds its own entry to the
 * returned log, so that text must be kept for the next price to rise.
 */
#include "game/rules/store.h"

#include "game/model/game_type.h"
#include "game/model/text_helper.h"
#include "game/rules/counters.h"
#include "game/rules/rule_helper.h"

namespace rules {

std::string storageText(int count, int maxBox) {
  return std::to_string(count) + "/" + std::to_string(maxBox);
}

SlotPurchase buySlots(int cash, int maxBox) {
  SlotPurchase p{false, cash, maxBox};
  // The difference is taken in 64 bits so it cannot overflow; cash equal to the price is enough
  // and leaves 0.
  if (static_cast<long long>(cash) - GameType::BuyStoreBox < 0) return p;
  p.ok = true;
  p.cash = cash - GameType::BuyStoreBox;
  p.maxBox = saturatingAdd(maxBox, kSlotsPerPurchase);
  return p;
}

bool inSelection(const std::string& selection, const std::string& id) {
  // Whole ids only: "creature1" is not picked by "creature11_" nor by "xcreature1_".
  if (id.empty()) return false;
  for (const std::string& picked : TextHelper::splitString(selection, "_")) {
    if (picked == id) return true;
  }
  return false;
}

Sale sellCreatures(const GameData& data, CreatureRoster& roster, const std::string& selection) {
  Sale sale;
  auto& items = roster.items();
  // Walking backwards keeps the indexes of unvisited entries valid when one is erased.
  for (size_t i = items.size(); i-- > 0;) {
    const OwnedCreature* c = items[i].get();
    if (!c || c->location != 0 || !inSelection(selection, c->id)) continue;
    sale.gold =
        saturatingAdd(sale.gold, RuleHelper::getCreatureSellGold(data, c->category, c->level));
    // The id is copied before the erase, which drops the roster's reference to the creature.
    sale.ids.push_back(c->id);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return sale;
}

int exchangeIndex(const std::string& levelTimes) {
  // Counted rather than split: an empty log (a damaged store) still starts at 1, not at a free
  // exchange of 0 diamonds.
  return TextHelper::countToken(levelTimes, kExchangeToken) + 1;
}

Exchange exchangeGold(int cash, int gold, const std::string& levelTimes) {
  Exchange e;
  e.cash = cash;
  e.gold = gold;
  e.levelTimes = levelTimes;
  e.price = exchangeIndex(levelTimes);
  // With two exchanges in the log the price is 3 and still allowed; with three it is 4 and
  // refused. This comes before the cash check, so a player short of both is told that none are
  // left.
  if (e.price >= kExchangesPerDay + 1) {
    e.result = Exchange::Result::kNoneLeft;
    return e;
  }
  if (static_cast<long long>(cash) - e.price < 0) {
    e.result = Exchange::Result::kNoCash;
    return e;
  }
  e.result = Exchange::Result::kDone;
  e.cash = cash - e.price;
  e.gold = saturatingAdd(gold, GameType::ChangeGoldBase);
  // exchangeIndex counts this token.
  e.levelTimes += std::string("_") + kExchangeToken + "_";
  return e;
}

}  // namespace rules
