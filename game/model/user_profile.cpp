/*
 * Gives a new profile its starting values and forces stored numbers back into their bounds. The
 * constructor supplies only an empty roster; baseDataInit() sets the values, and clampToLimits()
 * covers the roster's creatures as well as the profile.
 */
#include "game/model/user_profile.h"

#include <algorithm>
#include <climits>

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
  // A new roster object, not the old one emptied: whoever still holds the old one keeps its
  // creatures.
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

bool UserProfile::clampToLimits() {
  bool changed = false;
  // Clamps in place and remembers any change: a building level of 14 becomes 10 and the result is
  // true.
  auto into = [&](int& v, int lo, int hi) {
    const int c = std::clamp(v, lo, hi);
    changed |= c != v;
    v = c;
  };
  for (int* level : {&buildingMine, &buildingFuse, &buildingCastle, &buildingFlag, &buildingNest}) {
    into(*level, 0, kMaxBuildingLevel);
  }
  into(userLevel, 0, kMaxUserLevel);
  into(userMaxLevel, 0, kMaxUserLevel);
  for (int* count : {&userCost, &userEx, &energy, &gameLevel, &gold, &cash, &stuffGreen, &stuffBlue,
                     &stuffPurple, &stuffRed, &nestOpenBox, &loginDayNumber, &maxBox,
                     &isMineCanDraw, &isNestCanDraw}) {
    into(*count, 0, INT_MAX);
  }
  into(creatureId, 0, kMaxCreatureId);
  if (creatureList) {
    // The call is on the right of |=, so each creature is clamped even after an earlier change.
    for (auto& c : *creatureList) changed |= c->clampToLimits();
  }
  return changed;
}
