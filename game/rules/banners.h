#pragma once
// What the top banner shows and what its energy refill does, and which screen the bottom
// banner's buttons lead to.

#include <string>

namespace rules {

inline constexpr int kEnergyCap = 120;
inline constexpr int kBuyEnergyPrice = 10;  // diamonds for a full refill

// "exp_LoadingBar": full at the level cap, else the share of the current level, truncated;
// 0 when the level's need is not positive (a damaged table).
int experiencePercent(int userLevel, int userMaxLevel, int currentEx, int nextLevelNeedEx);

// "energy_LoadingBar": energy / 120 in whole percent below the cap, 100 from it; never below 0.
int energyPercent(int energy);

// "energy_LabelBMFont" when the figures are refreshed: "120" from the cap, else the energy and
// the countdown in brackets.
std::string energyTextRefreshed(int energy, const std::string& countdown);
// The same text as the every-frame update writes it: the stored number, with the countdown only
// when it is 119 or less (energy above the cap, from PvP, shows as it is).
std::string energyTextEveryFrame(int energy, const std::string& countdown);

enum class RefillRefusal { kNone, kFull, kNoDiamonds };
// The diamond refill: refused at full energy, and when the diamonds would go below 0.
RefillRefusal checkEnergyRefill(int energy, int cash, int price = kBuyEnergyPrice);
// "体力已满!", "彩钻数量不足!"; empty for kNone.
std::string refillRefusalText(RefillRefusal refusal);
// The question: "是否消耗" + price + "彩钻回复满所有体力?".
std::string refillQuestion(int price = kBuyEnergyPrice);

// A bottom-banner button and where it leads.
struct BannerTarget {
  const char* button;  // "mainCastle_Button", ...
  const char* stage;   // the screen name it sets as current
  bool clickSound;     // the encyclopedia's button is silent
  bool clearsSelectCreature;
};
// The six navigation buttons, in the order of the banner's table.
const BannerTarget* bannerTargets(int& count);
// The target of a button, or null.
const BannerTarget* bannerTarget(const std::string& button);

// The button the bottom banner focuses for the current screen: "ChapterMenu" none (empty), the
// five named screens their own, any other name the hub's.
std::string focusedBannerButton(const std::string& selectStage);

}  // namespace rules
