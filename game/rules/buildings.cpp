/*
 * Turns a building's level and table rows into what the hub and popup show, whether it may be
 * raised, and what its bonus is worth. No state is kept: the caller passes the level, the player's
 * numbers and the next level's row, and a null next row is handled like the top level. Popup data
 * runs from buildingInfo through buildingInfoText into one string; needNumber reads the figures
 * back out of its labels.
 */
#include "game/rules/buildings.h"

#include <cmath>
#include <limits>

namespace rules {

namespace {
int clampToInt(double x) {
  // Only NaN differs from itself. It would slip past both range tests below, and casting it to int
  // is undefined.
  if (!(x == x)) return 0;
  if (x >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (x <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

// The game's hp and speed conversions (stamina x 10; 0.1 x sqrt(speed) + 0.5).
int hpOfStamina(int stamina) { return clampToInt(static_cast<double>(stamina) * 10); }
float speedOf(double speed) {
  // The negated test also catches NaN. Raw speed 0 gives 0.5 and 25 gives 0.1 * 5 + 0.5 = 1.0.
  if (!(speed > 0)) speed = 0;
  return static_cast<float>(0.1 * std::sqrt(speed) + 0.5);
}
}  // namespace

int buildingCostFromFile(int stored) {
  // INT_MIN is returned unchanged because subtracting 1 from it would overflow.
  return stored == std::numeric_limits<int>::min() ? stored : stored - 1;
}

int buildingGrade(int level) { return level >= 1 ? (level + 1) / 2 : 0; }

std::string buildingPictureWidget(int level, const std::string& name) {
  if (level <= 0) return "";
  return name + std::to_string(buildingGrade(level)) + "_ImageView";
}

BuildingLook buildingLook(int level, int userLevel, const std::string& name,
                          const BuildingBaseData* next) {
  BuildingLook look;
  if (level < kBuildingMaxLevel && next) {
    if (level <= 0) {
      // Not built: the slot shows the marker or nothing at all.
      look.canBuild = userLevel >= next->needLevel;
      return look;
    }
    look.levelUp = userLevel >= next->needLevel;
  }
  // An unbuilt slot without a next row gets here too; its widget name is then empty.
  look.picture = buildingPictureWidget(level, name);
  return look;
}

BuildingInfo buildingInfo(int level, const std::string& name, const BuildingBaseData* current,
                          const BuildingBaseData* next) {
  BuildingInfo info;
  info.pictureStem = name + std::to_string(buildingGrade(level));
  info.title = "Lv " + std::to_string(level);
  info.effectNow = current ? current->effect : "";
  if (level > kBuildingMaxLevel - 1 || !next) {
    // needNumber finds no digit in the single space and answers -1.
    info.effectNext = info.needLevel = info.needGold = " ";
    return info;
  }
  info.effectNext = next->effect;
  info.needLevel = "所需等级 " + std::to_string(next->needLevel);
  info.needGold = "所需金钱 " + std::to_string(next->cost);
  return info;
}

std::string buildingInfoText(const BuildingInfo& i) {
  // Splitting on "_" gives the fields back only while none of them contains that character.
  return i.pictureStem + "_" + i.title + "_" + i.effectNow + "_" + i.effectNext + "_" +
         i.needLevel + "_" + i.needGold;
}

std::string buildingTitleText(const std::string& title) {
  return title == "Lv 10" ? "Lv Max" : title;
}

long long needNumber(const std::string& field, const std::string& prefix) {
  // rfind with position 0 can match only at the start, so this is a prefix test; a field without
  // the prefix is parsed whole.
  std::string rest = field.rfind(prefix, 0) == 0 ? field.substr(prefix.size()) : field;
  size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  bool negative = i < rest.size() && rest[i] == '-';
  if (negative) ++i;
  if (i >= rest.size() || rest[i] < '0' || rest[i] > '9') return -1;
  long long n = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
    // Further digits are consumed but ignored once n reaches 10^12, which keeps n below 10^13.
    if (n < 1000000000000LL) n = n * 10 + (rest[i] - '0');
  }
  return negative ? -n : n;
}

UpgradeRefusal checkUpgrade(int level, int userLevel, int gold, const BuildingBaseData* next) {
  if (level >= kBuildingMaxLevel || !next) return UpgradeRefusal::kMaxLevel;
  if (userLevel < next->needLevel || gold < next->cost) return UpgradeRefusal::kShort;
  return UpgradeRefusal::kNone;
}

// Unlike checkUpgrade, which refuses at the top level, this leaves the button ungreyed there.
bool buttonGreyed(int level, int userLevel, int gold, const BuildingBaseData* next) {
  if (level >= kBuildingMaxLevel || !next) return false;
  return userLevel < next->needLevel || gold < next->cost;
}

int castleExperience(int stageEx, float castleValue) {
  const float ex = static_cast<float>(stageEx);
  return clampToInt(ex + ex * castleValue);
}

FlagBonus flagBonus(const CreatureBaseData& s, int level, int addDamage, int addHp, int addSpeed,
                    float v) {
  FlagBonus b;
  const float lv = static_cast<float>(level);
  // The grown value is truncated before addDamage joins it: 14.5 becomes 14, and 5 more makes 19.
  // Adding in double avoids int overflow.
  b.attackBefore =
      clampToInt(static_cast<double>(clampToInt(s.attack + s.attackGrowth * lv)) + addDamage);
  b.attackAfter = clampToInt(static_cast<double>(b.attackBefore) +
                             clampToInt(static_cast<float>(b.attackBefore) * v));
  // Stamina is made whole before the conversion, so 14.5 with no addHp gives 140 hp, not 145.
  b.hpBefore = hpOfStamina(
      clampToInt(static_cast<double>(clampToInt(s.stamina + s.staminaGrowth * lv)) + addHp));
  const float hp = static_cast<float>(b.hpBefore);
  b.hpAfter = clampToInt(hp + hp * v);
  b.speedBefore = speedOf(static_cast<double>(s.speed + s.speedGrowth * lv + addSpeed));
  // The flag scales the converted speed, not the raw one: raw 25 is 1.0, and v = 0.1 makes it 1.1.
  b.speedAfter = b.speedBefore + b.speedBefore * v;
  return b;
}

}  // namespace rules
