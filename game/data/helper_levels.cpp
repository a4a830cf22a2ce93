// Experience curves, level caps, prices and stat conversions.
#include <climits>
#include <cmath>
#include <cstdint>

#include "game/data/helper.h"

namespace {

// Narrows by saturating instead of wrapping. Callers do the arithmetic in int64_t first, so the
// exact result is what gets compared.
int clampToInt(int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// need(b) in 32-bit floats, as the level search evaluates it.
float creatureNeedF(int b) {
  // Needs for b = 1, 2, 3 are 53, 115 and 192, matching getCreatureExFromLevel until floats stop
  // holding every integer (above 2^24).
  float fb = static_cast<float>(b);
  return 50.0f * fb + fb * (fb + 1.0f) * (2.0f * fb + 1.0f) / 2.0f;
}

// Casting an out-of-range float to int is undefined, so both ends are tested first; the negated
// test also sends NaN to INT_MAX.
int floatToIntClamped(float f) {
  if (!(f < 2147483520.0f)) return INT_MAX;  // largest float below 2^31
  if (f < -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

}  // namespace

// Pays for each level out of ex and keeps the remainder. With ex = 100, level 2 costs 70, leaving
// currentEx = 30 and nextLevelNeedEx = 4*2*2 + 60 = 76. Zero or negative ex stays at level 1.
int Helper::getUserLevel(int ex) {
  int level = 1;
  int need = 70;
  while (ex >= need) {
    ++level;
    ex -= need;
    // The factor follows the level just reached: 20 gives 4*400 + 60 = 1660, 21 gives 5*441 + 60 =
    // 2265.
    int m = level <= 20 ? 4 : level <= 30 ? 5 : level <= 40 ? 6 : level <= 50 ? 8 : 10;
    need = clampToInt(int64_t{m} * level * level + 60);
  }
  nextLevelNeedEx = need;
  currentEx = ex;
  return level;
}

// Total experience, 50 per level plus three times the sum of squares: level 3 gives 150 + 3*14 =
// 192. The product is always divisible by 6, so the division loses nothing.
int Helper::getCreatureExFromLevel(int level) {
  // Beyond a million the value no longer fits an int anyway; clamping keeps int64 from overflowing.
  int64_t l = level;
  if (l > 1000000) l = 1000000;
  if (l < -1000000) l = -1000000;
  return clampToInt(50 * l + 3 * (l * (l + 1) * (2 * l + 1) / 6));
}

// Caps from above only; an unknown species returns the level unchanged.
int Helper::checkMaxLevel(int species, int level) {
  const CreatureBaseData* data = creatureData(species);
  if (!data) return level;
  return level <= data->maxLevel ? level : data->maxLevel;
}

// Finds the first level whose need is not below ex: 53 is still level 1, 54 is level 2. Unlike
// getUserLevel, ex stays a running total.
int Helper::getCreatureLevel(int species, int ex) {
  int b = 1;
  const float fex = static_cast<float>(ex);
  while (fex > creatureNeedF(b)) ++b;
  creatureCurrentEx = ex;
  // Taken from b before the species cap is applied.
  creatureNextLevelNeedEx = floatToIntClamped(creatureNeedF(b));
  return checkMaxLevel(species, b);
}

int Helper::getEvolutionEx(int species, int level) {
  const CreatureBaseData* data = creatureData(species);
  int64_t base = data ? data->fuseBaseEx : 0;
  return clampToInt(int64_t{getCreatureExFromLevel(level)} + base);
}

// Half the evolution experience, with the fraction dropped: 53 gives 26.
int Helper::getEvolutionGold(int species, int level) {
  return static_cast<int>(static_cast<double>(getEvolutionEx(species, level)) * 0.5);
}

// Three stars at level 10 sell for 300 + 300 = 600; an unknown species counts as zero stars.
int Helper::getCreatureSellGold(int species, int level) {
  const CreatureBaseData* data = creatureData(species);
  int64_t star = data ? data->star : 0;
  return clampToInt(star * 100 + int64_t{level} * 30);
}

int Helper::coventHp(int stamina) { return clampToInt(int64_t{stamina} * 10); }

int Helper::saturatingInt(double value) {
  // NaN fails both range tests below and would reach the undefined cast.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

// A speed of 100 gives 0.1*10 + 0.5 = 1.5; the result never drops below 0.5.
float Helper::coventSpeed(double speed) {
  // A negative speed has no square root; it counts as 0.
  if (!(speed > 0)) speed = 0;
  return static_cast<float>(0.1 * std::sqrt(speed) + 0.5);
}

// Bounds are exclusive and tested from the top, so exactly 3 rates S and exactly 2.5 rates A.
std::string Helper::growLevelC2S(double x) {
  if (x > 3) return "UI/feed_raw[1.2]/feedscore/ability_ratingSs.png";
  if (x > 2.5) return "UI/feed_raw[1.2]/feedscore/ability_ratingS.png";
  if (x > 1.5) return "UI/feed_raw[1.2]/feedscore/ability_ratingA.png";
  if (x > 0.5) return "UI/feed_raw[1.2]/feedscore/ability_ratingB.png";
  return "UI/feed_raw[1.2]/feedscore/ability_ratingC.png";
}

// A successful result is never negative, so -1 can only mean there was too little.
int Helper::useNumber(int have, int need) {
  if (have < need) return -1;
  return clampToInt(int64_t{have} - need);
}

bool Helper::checkNumber(int have, int need) { return have >= need; }
