#pragma once
// Fixed name tables and diamond prices of the game. Filled at static initialisation, never
// written afterwards.

#include <cstddef>
#include <cstdint>
#include <string>

class GameType {
 public:
  static constexpr size_t kCreatureCategoryCount = 92;
  static constexpr size_t kLevelDescriptionCount = 13;
  static constexpr size_t kBuildingLevelCount = 11;

  static const std::string CreatureRankTypeValue[4];
  static const std::string CreatureTypeValue[2];
  static const std::string CreatureCategoryValue[kCreatureCategoryCount];
  static const std::string BuildingCastleValue[kBuildingLevelCount];
  static const std::string BuildingNestValue[kBuildingLevelCount];
  static const std::string BuildingFuseValue[kBuildingLevelCount];
  static const std::string BuildingFlagValue[kBuildingLevelCount];
  static const std::string BuildingMineValue[kBuildingLevelCount];
  static const std::string LevelDescription[kLevelDescriptionCount];

  // Prices in diamonds (the profile's `cash`) unless noted.
  static constexpr int32_t NestBox1 = 15;
  static constexpr int32_t NestBox2 = 55;
  static constexpr int32_t NestBox3 = 105;
  static constexpr int32_t NestBoxCash = 10;  // price factor: 10 x nestOpenBox
  static constexpr int32_t BuyStoreBox = 5;
  static constexpr int32_t BuyEnergy = 10;
  static constexpr int32_t ChangeGoldBase = 6000;  // gold per exchange
  static constexpr int32_t ChangeGold = 1;
  static constexpr int32_t NestCash = 10;
  static constexpr int32_t MineCash = 10;

  GameType() = default;
  ~GameType() = default;
};
