#pragma once
// The daily login reward of the seven-day cycle and the two one-time creature gifts.

#include <string>

#include "game/model/game_data.h"
#include "game/model/user_profile.h"

namespace rules {

inline constexpr int kLoginCycleDays = 7;

// Day 1..7's reward: gold, or one stone of grade 1..4 (stuffGreen .. stuffRed).
struct DailyReward {
  int gold = 0;
  int stone = 0;  // 0: none
};
// Nothing for any day outside 1..7 (0 is "before the first day change").
DailyReward dailyReward(int day);
// Credits day `day`'s reward (counters saturate); false when the day pays nothing.
bool grantDailyReward(UserProfile& profile, int day);

// How day panel i shows on day n: today's mark, the received mark, or as the layout has it.
enum class DayMark { kAsLaid, kToday, kReceived };
DayMark dayMark(int panel, int day);

enum class Gift { kTwoDay, kSevenDay };
const char* giftWord(Gift gift);  // "gift2Day", "gift7Day"
int giftSpecies(Gift gift);       // 15, 71
// Received when its word occurs in the profile's record.
bool giftReceived(const std::string& getGift, Gift gift);

// The receive button: hidden once received, dimmed while the countdown runs, else ready.
enum class GiftButton { kHidden, kWaiting, kReady };
GiftButton giftButton(bool received, long long countdown);

enum class GiftRefusal { kNone, kReceived, kNotYet };
// Gives the gift's creature and records it; refused (nothing changes) when it was received
// already or its countdown still runs. The caller saves.
GiftRefusal receiveGift(const GameData& data, UserProfile& profile, Gift gift, long long countdown);

}  // namespace rules
