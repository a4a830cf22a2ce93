#pragma once
// The base's rules: how a building looks on the hub for its level and the player's level, what
// its popup shows, whether a build or an upgrade may be paid, and what the castle and the flag
// add. The building rows are passed in (row base + level of the building table); a missing row
// (a level out of range in a damaged store) is null and is treated as "nothing to build".

#include <string>

#include "game/model/records.h"

namespace rules {

inline constexpr int kBuildingMaxLevel = 10;

// The data file stores a building's price plus one: "建造所需金钱" 1201 costs 1200.
int buildingCostFromFile(int stored);

// The grade of a building's picture: (level + 1) / 2 for levels 1 to 10, 0 when not built.
int buildingGrade(int level);
// The hub's picture widget of a building: empty when not built, else name + grade + "_ImageView"
// ("mine" at level 5 or 6: "mine3_ImageView").
std::string buildingPictureWidget(int level, const std::string& name);

// What the hub shows on a building's button.
struct BuildingLook {
  bool canBuild = false;  // "canBuild_ImageView": not built, and the player may build it
  bool levelUp = false;   // "levelUp_ImageView": built, and the player's level allows the next
  std::string picture;    // the building's picture widget, empty for none
};
// `next` is the row of level + 1 (null at level 10 or when the table lacks it). Gold is not
// considered: the markers say what the player's level allows.
BuildingLook buildingLook(int level, int userLevel, const std::string& name,
                          const BuildingBaseData* next);

// The six fields of a building popup, in the order of its info text.
struct BuildingInfo {
  std::string pictureStem;  // name + grade: name + "0" when not built
  std::string title;        // "Lv " + level
  std::string effectNow;    // the current row's effect
  std::string effectNext;   // the next row's effect; " " past level 9
  std::string needLevel;    // "所需等级 " + needLevel; " " past level 9
  std::string needGold;     // "所需金钱 " + cost; " " past level 9
};
BuildingInfo buildingInfo(int level, const std::string& name, const BuildingBaseData* current,
                          const BuildingBaseData* next);
// The info joined by "_", as the popups split it.
std::string buildingInfoText(const BuildingInfo& info);
// "Lv Max" for "Lv 10", else the title itself.
std::string buildingTitleText(const std::string& title);

// The number after a need label's prefix ("所需金钱 1200" -> 1200); nullopt-like -1 when the text
// holds no number (past level 9 the field is a single space).
long long needNumber(const std::string& field, const std::string& prefix);

enum class UpgradeRefusal { kNone, kMaxLevel, kShort };

// Whether the building at `level` may be raised by one: refused at level 10 (or without a next
// row) and when the player's level or gold is below the next row's needs. Exactly the cost is
// enough.
UpgradeRefusal checkUpgrade(int level, int userLevel, int gold, const BuildingBaseData* next);
// Whether a build or upgrade button is greyed: below level 10, a next row the player cannot pay.
bool buttonGreyed(int level, int userLevel, int gold, const BuildingBaseData* next);

// Experience of a won stage with the castle's bonus: trunc(ex + ex * value).
int castleExperience(int stageEx, float castleValue);

// What the flag adds to one team member, as its badge shows it.
struct FlagBonus {
  int attackBefore = 0, attackAfter = 0;
  int hpBefore = 0, hpAfter = 0;
  float speedBefore = 0, speedAfter = 0;
};
// `species` gives the base stats and growth, `flagValue` the value of the flag's current row.
FlagBonus flagBonus(const CreatureBaseData& species, int level, int addDamage, int addHp,
                    int addSpeed, float flagValue);

}  // namespace rules
