#pragma once
// The player's progress. Field names are the settings-store keys.

#include <string>

#include "engine/core/ref.h"
#include "game/model/owned_creature.h"

class UserProfile : public eng::Ref {
 public:
  UserProfile();

  // E-mail of a profile made from defaults when no setting names another.
  static constexpr const char* kDefaultEmail = "unset@longgu.invalid";

  // Every field to its default, with a new empty roster; `email` is the configured placeholder.
  void baseDataInit(const std::string& email = kDefaultEmail);

  // Bounds of the stored numbers, enforced when a profile comes in from the store or the
  // server: building levels 0..kMaxBuildingLevel, player levels 0..kMaxUserLevel, currencies,
  // stones, energy and the other counts not negative, the creature counter below kMaxCreatureId
  // (so that the next id is always one more). True when something had to change.
  static constexpr int kMaxBuildingLevel = 10;
  static constexpr int kMaxUserLevel = 999;
  static constexpr int kMaxCreatureId = 1000000000;
  bool clampToLimits();

  int userCost = 0;
  int userLevel = 0;
  int userEx = 0;
  int userMaxLevel = 0;
  int energy = 0;
  int energyRecover = 0;
  int gameLevel = 0;
  int gold = 0;
  std::string username;
  std::string password;
  std::string email;
  int cash = 0;
  int stuffGreen = 0;
  int stuffBlue = 0;
  int stuffPurple = 0;
  int stuffRed = 0;
  eng::RefPtr<CreatureRoster> creatureList;  // never null
  int buildingMine = 0;
  int buildingMineRecover = 0;
  int buildingFuse = 0;
  int buildingCastle = 0;
  int buildingFlag = 0;
  int buildingNest = 0;
  int buildingNestRecover = 0;
  std::string nestCreature;
  int nestOpenBox = 0;
  std::string levelTimes;
  double onlineTime = 0;
  double loginTime = 0;
  double createTime = 0;
  double modifiTime = 0;
  int loginDayNumber = 0;
  std::string getGift;
  std::string firstLevels;
  int creatureId = 0;
  int maxBox = 0;
  bool isTutorial = false;
  int isMineCanDraw = 0;
  int isNestCanDraw = 0;
};
