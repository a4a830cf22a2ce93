// Experience curves, level caps, prices and stat conversions.
#include <climits>
#include <cmath>
#include <cstdint>

#include "game/rules/rule_helper.h"

namespace {

int clampToInt(int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// need(b) in 32-bit floats, as the level search evaluates it.
float creatureNeedF(int b) {
  // For whole numbers this is the same curve as getCreatureExFromLevel, which works in integers: b
  // = 1 gives 50 + 3 = 53, b = 2 gives 100 + 15 = 115.
  float fb = static_cast<float>(b);
  return 50.0f * fb + fb * (fb + 1.0f) * (2.0f * fb + 1.0f) / 2.0f;
}

int floatToIntClamped(float f) {
  // Written as a negated comparison so that NaN also lands here and never reaches the cast.
  if (!(f < 2147483520.0f)) return INT_MAX;  // largest float below 2^31
  if (f < -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

}  // namespace

LevelProgress RuleHelper::userLevelProgress(int ex) {
  int level = 1;
  int need = 70;
  // A total that exactly meets the need already counts as the next level. With ex = 150, 70 is
  // paid for level 2, then 76 for level 3, leaving 4 towards a need of 96. Any ex below 70,
  // negative included, stays at level 1 unchanged.
  while (ex >= need) {
    ++level;
    ex -= need;
    int m = level <= 20 ? 4 : level <= 30 ? 5 : level <= 40 ? 6 : level <= 50 ? 8 : 10;
    need = clampToInt(int64_t{m} * level * level + 60);
  }
  return {level, ex, need};
}

int RuleHelper::getCreatureExFromLevel(int level) {
  // Beyond a million the value no longer fits an int anyway; clamping keeps int64 from overflowing.
  int64_t l = level;
  if (l > 1000000) l = 1000000;
  if (l < -1000000) l = -1000000;
  // The inner product divided by 6 is the sum of the squares 1..l, so the division is exact: level
  // 10 gives 500 + 3 * 385 = 1655.
  return clampToInt(50 * l + 3 * (l * (l + 1) * (2 * l + 1) / 6));
}

int RuleHelper::checkMaxLevel(const GameData& data, int species, int level) {
  const CreatureBaseData* row = data.creature(species);
  if (!row) return level;
  return level <= row->maxLevel ? level : row->maxLevel;
}

LevelProgress RuleHelper::creatureLevelProgress(const GameData& data, int species, int ex) {
  int b = 1;
  const float fex = static_cast<float>(ex);
  while (fex > creatureNeedF(b)) ++b;
  // Unlike the player's curve, the comparison above is strict: ex 53 is still level 1, 54 is level
  // 2. Only the level is capped; ex stays the full total and the need belongs to the uncapped b.
  return {checkMaxLevel(data, species, b), ex, floatToIntClamped(creatureNeedF(b))};
}

int RuleHelper::getEvolutionEx(const GameData& data, int species, int level) {
  const CreatureBaseData* row = data.creature(species);
  int64_t base = row ? row->fuseBaseEx : 0;
  return clampToInt(int64_t{getCreatureExFromLevel(level)} + base);
}

int RuleHelper::getEvolutionGold(const GameData& data, int species, int level) {
  // Half of an odd sum is cut down: 1655 gives 827.
  return static_cast<int>(static_cast<double>(getEvolutionEx(data, species, level)) * 0.5);
}

int RuleHelper::getCreatureSellGold(const GameData& data, int species, int level) {
  const CreatureBaseData* row = data.creature(species);
  int64_t star = row ? row->star : 0;
  // An unknown species counts as star 0 and fetches only the level part; star 3 at level 10
  // fetches 300 + 300 = 600.
  return clampToInt(star * 100 + int64_t{level} * 30);
}

int RuleHelper::coventHp(int stamina) { return clampToInt(int64_t{stamina} * 10); }

int RuleHelper::saturatingInt(double value) {
  // NaN fails both range checks below, so it has to be caught before the cast.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

float RuleHelper::coventSpeed(double speed) {
  // A negative speed has no square root; it counts as 0.
  if (!(speed > 0)) speed = 0;
  return static_cast<float>(0.1 * std::sqrt(speed) + 0.5);
}

std::string RuleHelper::growLevelC2S(double x) {
  // The bounds are exclusive: exactly 2.5 gets the A picture. NaN fails every comparison and ends
  // at C.
  if (x > 3) return "UI/feed_raw[1.2]/feedscore/ability_ratingSs.png";
  if (x > 2.5) return "UI/feed_raw[1.2]/feedscore/ability_ratingS.png";
  if (x > 1.5) return "UI/feed_raw[1.2]/feedscore/ability_ratingA.png";
  if (x > 0.5) return "UI/feed_raw[1.2]/feedscore/ability_ratingB.png";
  return "UI/feed_raw[1.2]/feedscore/ability_ratingC.png";
}

int RuleHelper::useNumber(int have, int need) {
  // -1 marks a shortage, which keeps it apart from 0, where the stock is used up exactly.
  if (have < need) return -1;
  return clampToInt(int64_t{have} - need);
}

bool RuleHelper::checkNumber(int have, int need) { return have >= need; }
