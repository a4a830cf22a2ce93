/*
 * Pays the daily rewards and the two creature gifts by changing the profile passed in. A day
 * number is looked up in dailyReward and credited to gold or one stone counter. A gift goes
 * through receiveGift, which adds the creature and appends the gift's word to getGift;
 * giftReceived later searches for that word.
 */
#include "game/rules/daily_rewards.h"

#include "game/rules/counters.h"
#include "game/rules/rule_helper.h"

namespace rules {

DailyReward dailyReward(int day) {
  switch (day) {
    case 1:
      return {1000, 0};
    case 2:
      return {0, 1};
    case 3:
      return {2000, 0};
    case 4:
      return {0, 2};
    case 5:
      return {3000, 0};
    case 6:
      return {0, 3};
    case 7:
      return {0, 4};
    default:
      return {};
  }
}

// Keeps no note of the day paid: each call credits again, so the caller must call it once per day.
bool grantDailyReward(UserProfile& p, int day) {
  const DailyReward r = dailyReward(day);
  if (r.gold == 0 && r.stone == 0) return false;
  p.gold = saturatingAdd(p.gold, r.gold);
  int* stone = r.stone == 1   ? &p.stuffGreen
               : r.stone == 2 ? &p.stuffBlue
               : r.stone == 3 ? &p.stuffPurple
               : r.stone == 4 ? &p.stuffRed
                              : nullptr;
  if (stone) *stone = saturatingAdd(*stone, 1);
  return true;
}

DayMark dayMark(int panel, int day) {
  // On day 3, panels 1 and 2 are received, 3 is today's and later ones stay as laid.
  if (day < 1 || panel < 1 || panel > day) return DayMark::kAsLaid;
  return panel == day ? DayMark::kToday : DayMark::kReceived;
}

const char* giftWord(Gift gift) { return gift == Gift::kTwoDay ? "gift2Day" : "gift7Day"; }

int giftSpecies(Gift gift) { return gift == Gift::kTwoDay ? 15 : 71; }

bool giftReceived(const std::string& getGift, Gift gift) {
  // Changing a word in giftWord would make gifts already recorded in stores count as not received.
  return getGift.find(giftWord(gift)) != std::string::npos;
}

GiftButton giftButton(bool received, long long countdown) {
  if (received) return GiftButton::kHidden;
  return countdown > 0 ? GiftButton::kWaiting : GiftButton::kReady;
}

GiftRefusal receiveGift(const GameData& data, UserProfile& profile, Gift gift,
                        long long countdown) {
  if (giftReceived(profile.getGift, gift)) return GiftRefusal::kReceived;
  if (countdown > 0) return GiftRefusal::kNotYet;
  RuleHelper::getNewCreature(data, &profile, giftSpecies(gift));
  profile.getGift += std::string(giftWord(gift)) + "_";
  return GiftRefusal::kNone;
}

}  // namespace rules
