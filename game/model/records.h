#pragma once
// One row of each data file. Records are reference counted so that the global tables can be
// engine object arrays.

#include <array>
#include <string>

#include "engine/core/ref.h"

// One creature species ("KVA Monster List.json").
class CreatureBaseData : public eng::Ref {
 public:
  std::string name;
  int id = 0;
  int level = 0;
  int maxLevel = 0;
  int star = 0;
  int cost = 3;
  int attack = 0;
  int stamina = 0;
  int speed = 0;
  float attackGrowth = 0;
  float staminaGrowth = 0;
  float speedGrowth = 0;
  float skillChance = 0;
  std::string nameEn;
  std::string skillNameEn;
  std::string skillName;
  std::string skillDescription;
  std::string evolutionStuff;
  int evolutionStuffCount = 0;
  int fuseBaseEx = 0;
  int evolutionGold = 0;
  int buyGold = 0;
};

// One enemy slot of a stage; the battle scenes also build these from owned creatures.
class LevelCreature : public eng::Ref {
 public:
  bool isEmpty = false;
  int category = 0;
  int level = 0;
  int spare3 = 0;
  float dropChance = 0;
  int addHp = 0;
  int addDamage = 0;
  int addSpeed = 0;
};

// One campaign stage ("game level.json"). Stage N is entry N - 1 of the table.
class LevelBaseData : public eng::Ref {
 public:
  int stage = 0;
  std::string dropStuff;
  float dropPercent = 0;
  eng::RefPtr<LevelCreature> enemy1;
  eng::RefPtr<LevelCreature> enemy2;
  eng::RefPtr<LevelCreature> enemy3;
  eng::RefPtr<LevelCreature> enemy4;
  int times = 0;  // fights per day; negative = no limit
  int energyCost = 1;
  std::string item1;
  std::string item2;
  std::string item3;
  std::string item4;
  int gold = 0;
  int ex = 0;

  // Enemy slot 1..4; null for any other slot.
  LevelCreature* enemy(int slot) const;
};

// One level of one building ("building.json"): row = building base + level.
class BuildingBaseData : public eng::Ref {
 public:
  std::string category;
  int cost = 0;
  int needLevel = 0;
  std::string effect;
  float value = 0;
  int level = 0;
};

// One row of the mine's reward table ("minePercent.json").
class MineData : public eng::Ref {
 public:
  std::string reward;
  float percent = 0;
};

// One row of the nest's reward table ("nestPercent.json").
class NestData : public eng::Ref {
 public:
  std::string reward;
  float percent = 0;
};

// Keys of each file in the order the loaders read them; the first one is the row's "null" marker
// except for stages, whose marker is kLevelMarkerKey.
namespace datakeys {
inline constexpr std::array<const char*, 21> kCreature = {
    "名称",         "英文名称",     "怪编号",     "当前等级", "最高等级",     "星数",
    "统御力",       "攻击力",       "耐力",       "速度",     "攻击成长",     "耐力成长",
    "速度成长",     "技能英文名",   "技能中文名", "技能描述", "技能触发概率", "怪物融合基础经验",
    "进化需要金钱", "购买需要金钱", "进化材料"};
inline constexpr std::array<const char*, 15> kLevel = {
    "LEVEL",    "掉落宝物几率", "掉落宝物", "怪1",   "怪2",   "怪3",      "怪4",     "次数",
    "消耗体力", "物品1",        "物品2",    "物品3", "物品4", "关卡金钱", "关卡经验"};
inline constexpr std::array<const char*, 6> kBuilding = {"建筑类别", "建造所需金钱", "玩家所需级别",
                                                         "作用",     "值",           "等级"};
inline constexpr std::array<const char*, 2> kPercent = {"奖励", "概率"};

inline constexpr const char* kCreatureMarkerKey = "名称";
inline constexpr const char* kLevelMarkerKey = "掉落宝物";
inline constexpr const char* kBuildingMarkerKey = "建筑类别";
inline constexpr const char* kPercentMarkerKey = "奖励";
}  // namespace datakeys

// Building bases in "building.json": row = base + level.
namespace buildingrow {
inline constexpr int kCastle = 0;
inline constexpr int kFlag = 11;
inline constexpr int kMine = 22;
inline constexpr int kFuse = 33;
inline constexpr int kNest = 44;
inline constexpr int kRowCount = 55;
}  // namespace buildingrow
