/*
 * Works out the banners' figures and refill refusals from plain numbers, and looks up navigation
 * buttons in one fixed table. Nothing here changes the player's energy or diamonds; the caller
 * acts on the answers.
 */
#include "game/rules/banners.h"

#include <algorithm>

namespace rules {

int experiencePercent(int userLevel, int userMaxLevel, int currentEx, int nextLevelNeedEx) {
  if (userLevel == userMaxLevel) return 100;
  if (nextLevelNeedEx <= 0) return 0;
  // 150 of 400 gives 37.5, shown as 37; experience beyond the need is held at 100 by the clamp.
  const float share = static_cast<float>(currentEx) / static_cast<float>(nextLevelNeedEx) * 100;
  return std::clamp(static_cast<int>(share), 0, 100);
}

int energyPercent(int energy) {
  if (energy >= kEnergyCap) return 100;
  if (energy <= 0) return 0;
  return static_cast<int>(static_cast<float>(energy) / kEnergyCap * 100);
}

std::string energyTextRefreshed(int energy, const std::string& countdown) {
  if (energy >= kEnergyCap) return std::to_string(kEnergyCap);
  return std::to_string(energy) + " (" + countdown + ")";
}

std::string energyTextEveryFrame(int energy, const std::string& countdown) {
  if (energy > kEnergyCap - 1) return std::to_string(energy);
  return std::to_string(energy) + " (" + countdown + ")";
}

RefillRefusal checkEnergyRefill(int energy, int cash, int price) {
  // Full energy is reported first, even to a player who could not pay. The subtraction is done in
  // 64 bits so that it cannot overflow, and a price equal to the cash is accepted.
  if (energy >= kEnergyCap) return RefillRefusal::kFull;
  if (static_cast<long long>(cash) - price < 0) return RefillRefusal::kNoDiamonds;
  return RefillRefusal::kNone;
}

std::string refillRefusalText(RefillRefusal refusal) {
  switch (refusal) {
    case RefillRefusal::kFull:
      return "体力已满!";
    case RefillRefusal::kNoDiamonds:
      return "彩钻数量不足!";
    case RefillRefusal::kNone:
      break;
  }
  return "";
}

std::string refillQuestion(int price) {
  return "是否消耗" + std::to_string(price) + "彩钻回复满所有体力?";
}

namespace {
// Both lookups read this table, and the pointers handed out stay valid because it lives as long as
// the program.
const BannerTarget kTargets[] = {
    {"mainCastle_Button", "MainMenu", true, false},
    {"teamRoom_Button", "TeamMenu", true, false},
    {"feedRoom_Button", "FeedMenu", true, true},
    {"bookRoom_Button", "EncyclopediaMenu", false, true},
    {"storeRoom_Button", "StoreMenu", true, true},
    {"option_Button", "OptionMenu", true, false},
};
}  // namespace

const BannerTarget* bannerTargets(int& count) {
  count = static_cast<int>(std::size(kTargets));
  return kTargets;
}

const BannerTarget* bannerTarget(const std::string& button) {
  for (const BannerTarget& t : kTargets) {
    if (button == t.button) return &t;
  }
  return nullptr;
}

std::string focusedBannerButton(const std::string& selectStage) {
  if (selectStage == "ChapterMenu") return "";
  for (const BannerTarget& t : kTargets) {
    if (selectStage == t.stage) return t.button;
  }
  // Screens without a button of their own fall back to the hub.
  return "mainCastle_Button";
}

}  // namespace rules
