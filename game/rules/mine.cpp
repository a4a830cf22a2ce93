/*
 * Maps a row of the mine's reward table to a fixed prize, books that prize on the profile and
 * splits its text for display. The row number ties the steps together: the percentages are read
 * for the same twelve positions that index the prize array, and crediting looks the prize up by
 * that index. Crediting changes the profile in memory and hands back the text from which the
 * picture and caption are made.
 */
#include "game/rules/mine.h"

#include "game/rules/counters.h"
#include "game/rules/rule_helper.h"

namespace rules {

namespace {

using Kind = MinePrize::Kind;

// The position in this array is the row number, so reordering entries changes what each row pays.
const MinePrize kPrizes[kMineRows] = {
    {"1_一阶进化石", Kind::kStone, 1}, {"2_二阶进化石", Kind::kStone, 2},
    {"3_三阶进化石", Kind::kStone, 3}, {"4_四阶进化石", Kind::kStone, 4},
    {"gold_3000", Kind::kGold, 3000},  {"gold_5000", Kind::kGold, 5000},
    {"gold_8000", Kind::kGold, 8000},  {"gold_10000", Kind::kGold, 10000},
    {"exp_700", Kind::kExp, 700},      {"exp_1500", Kind::kExp, 1500},
    {"exp_2700", Kind::kExp, 2700},    {"exp_5000", Kind::kExp, 5000},
};

int& stoneCounter(UserProfile& p, int grade) {
  switch (grade) {
    case 1:
      return p.stuffGreen;
    case 2:
      return p.stuffBlue;
    case 3:
      return p.stuffPurple;
    // Grade 4 is handled here, together with any grade outside 1..3.
    default:
      return p.stuffRed;
  }
}

}  // namespace

const MinePrize* minePrize(int row) {
  return row >= 0 && row < kMineRows ? &kPrizes[row] : nullptr;
}

std::vector<int> minePercents(const eng::RefArray<MineData>* table) {
  return percentsOf(table, kMineRows);
}

std::string creditMinePrize(UserProfile& profile, int row) {
  const MinePrize* prize = minePrize(row);
  if (!prize) return "";
  switch (prize->kind) {
    case Kind::kStone: {
      int& counter = stoneCounter(profile, prize->amount);
      // For stones the amount only selects the counter; one stone is added whatever the grade.
      counter = saturatingAdd(counter, 1);
      break;
    }
    case Kind::kGold:
      profile.gold = saturatingAdd(profile.gold, prize->amount);
      break;
    case Kind::kExp:
      profile.userEx = saturatingAdd(profile.userEx, prize->amount);
      // The level is worked out again from the saturated total, so one prize can raise it by
      // several levels.
      profile.userLevel = RuleHelper::getUserLevel(profile.userEx);
      break;
  }
  return prize->text;
}

PrizeLook prizeLook(const std::string& text) {
  // Only the first "_" separates: "gold_3000" becomes "stuff_gold.png" and "3000".
  const size_t cut = text.find('_');
  if (text.empty() || cut == std::string::npos) return {};
  return {"stuff_" + text.substr(0, cut) + ".png", text.substr(cut + 1)};
}

double mineWaitSeconds(const BuildingBaseData* currentRow) {
  if (!currentRow || !(currentRow->value > 0)) return kMineFirstWait;
  return static_cast<double>(currentRow->value) * 3600;
}

}  // namespace rules
