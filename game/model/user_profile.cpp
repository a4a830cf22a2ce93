#include "game/model/user_profile.h"

UserProfile::UserProfile() : creatureList(eng::make<CreatureRoster>()) {}

void UserProfile::baseDataInit(const std::string& placeholderEmail) {
  userCost = 25;
  userLevel = 1;
  userEx = 1;
  userMaxLevel = 999;
  energy = 120;
  energyRecover = 0;
  gameLevel = 1;
  gold = 80000;
  username = "defult_username";
  password.clear();
  email = placeholderEmail;
  cash = 0;
  stuffGreen = 0;
  stuffBlue = 5;
  stuffPurple = 0;
  stuffRed = 0;
  creatureList = eng::make<CreatureRoster>();
  buildingMine = 0;
  buildingMineRecover = 0;
  buildingFuse = 0;
  buildingCastle = 0;
  buildingFlag = 0;
  buildingNest = 0;
  buildingNestRecover = 0;
  nestCreature = "0_";
  nestOpenBox = 1;
  levelTimes = std::string("_");  // not = "_": GCC 12 -O3 reports a false -Wrestrict there
  onlineTime = 0;
  loginTime = 0;
  createTime = 0;
  modifiTime = 0;
  loginDayNumber = 0;
  getGift.clear();
  firstLevels.clear();
  creatureId = 22;
  maxBox = 30;
  isTutorial = false;
  isMineCanDraw = 0;
  isNestCanDraw = 0;
}
