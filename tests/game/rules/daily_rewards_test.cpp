// The seven-day login reward and the two gifts.
#include "game/rules/daily_rewards.h"

#include <gtest/gtest.h>

#include "game/model/user_profile.h"

namespace {

// The counters are zeroed after baseDataInit, so whatever that call sets cannot leak in and a
// reward can be compared as an absolute amount instead of a gain.
eng::RefPtr<UserProfile> profile() {
  auto p = eng::make<UserProfile>();
  p->baseDataInit();
  p->gold = 0;
  p->stuffGreen = p->stuffBlue = p->stuffPurple = p->stuffRed = 0;
  return p;
}

TEST(DailyRewards, EachDayOfTheCyclePaysItsReward) {
  struct Case {
    int day;
    int gold, green, blue, purple, red;
  } cases[] = {
      {1, 1000, 0, 0, 0, 0}, {2, 0, 1, 0, 0, 0}, {3, 2000, 0, 0, 0, 0}, {4, 0, 0, 1, 0, 0},
      {5, 3000, 0, 0, 0, 0}, {6, 0, 0, 0, 1, 0}, {7, 0, 0, 0, 0, 1},
  };
  // Every case gets a new profile, so the zeros expected in the other counters also prove that a
  // day pays nothing beside its own reward.
  for (const Case& c : cases) {
    auto p = profile();
    EXPECT_TRUE(rules::grantDailyReward(*p, c.day));
    EXPECT_EQ(p->gold, c.gold) << c.day;
    EXPECT_EQ(p->stuffGreen, c.green) << c.day;
    EXPECT_EQ(p->stuffBlue, c.blue) << c.day;
    EXPECT_EQ(p->stuffPurple, c.purple) << c.day;
    EXPECT_EQ(p->stuffRed, c.red) << c.day;
  }
  // Days outside 1 to 7 are refused with false, on both sides of the range, and the gold stays at
  // 0.
  for (int day : {0, 8, -1, 100}) {
    auto p = profile();
    EXPECT_FALSE(rules::grantDailyReward(*p, day));
    EXPECT_EQ(p->gold, 0);
  }
  auto rich = profile();
  // Day 5 pays 3000, which would carry this balance 2353 past the int maximum; the grant has to
  // stop at 2147483647.
  rich->gold = 2147483000;
  rules::grantDailyReward(*rich, 5);
  EXPECT_EQ(rich->gold, 2147483647);
}

TEST(DailyRewards, DayPanels) {
  using rules::DayMark;
  // The first argument is the panel's day, the second the current login day. Earlier panels are
  // received, an equal one is today's, later ones stay as laid, so with day 0 even panel 1 is
  // still ahead.
  EXPECT_EQ(rules::dayMark(1, 0), DayMark::kAsLaid);
  EXPECT_EQ(rules::dayMark(3, 3), DayMark::kToday);
  EXPECT_EQ(rules::dayMark(1, 3), DayMark::kReceived);
  EXPECT_EQ(rules::dayMark(2, 3), DayMark::kReceived);
  EXPECT_EQ(rules::dayMark(4, 3), DayMark::kAsLaid);
}

TEST(DailyRewards, GiftsOnceEachAfterTheirCountdown) {
  GameData data;
  data.creatures = eng::make<eng::RefArray<CreatureBaseData>>();
  // The gifts are species 15 and 71, so the table must reach past index 71. Cost equals the index,
  // which lets the cost check below prove that row 71 was read.
  for (int i = 0; i < 92; ++i) {
    auto s = eng::make<CreatureBaseData>();
    s->cost = i;
    data.creatures->push_back(s);
  }
  auto p = profile();
  const size_t owned = p->creatureList->size();
  using rules::Gift;
  using rules::GiftButton;
  using rules::GiftRefusal;
  EXPECT_EQ(rules::giftButton(false, 86400), GiftButton::kWaiting);
  EXPECT_EQ(rules::receiveGift(data, *p, Gift::kTwoDay, 1), GiftRefusal::kNotYet);
  EXPECT_EQ(p->creatureList->size(), owned);
  EXPECT_EQ(rules::giftButton(false, 0), GiftButton::kReady);
  EXPECT_EQ(rules::receiveGift(data, *p, Gift::kTwoDay, 0), GiftRefusal::kNone);
  ASSERT_EQ(p->creatureList->size(), owned + 1);
  EXPECT_EQ(p->creatureList->items().back()->category, 15);
  EXPECT_EQ(p->creatureList->items().back()->level, 1);
  EXPECT_EQ(p->creatureList->items().back()->location, 0);
  // The token has nine characters. Finding its first occurrence at size - 9 means it was appended
  // at the end and was not in the log before.
  EXPECT_EQ(p->getGift.find("gift2Day_"), p->getGift.size() - 9);
  EXPECT_TRUE(rules::giftReceived(p->getGift, Gift::kTwoDay));
  EXPECT_FALSE(rules::giftReceived(p->getGift, Gift::kSevenDay));
  EXPECT_EQ(rules::giftButton(true, 0), GiftButton::kHidden);
  // A countdown of -5 alone would allow the gift; the entry in getGift has to win over it, or the
  // gift could be taken twice.
  EXPECT_EQ(rules::receiveGift(data, *p, Gift::kTwoDay, -5), GiftRefusal::kReceived);
  EXPECT_EQ(p->creatureList->size(), owned + 1);

  EXPECT_EQ(rules::receiveGift(data, *p, Gift::kSevenDay, 0), GiftRefusal::kNone);
  EXPECT_EQ(p->creatureList->items().back()->category, 71);
  EXPECT_EQ(p->creatureList->items().back()->cost, 71);
  EXPECT_EQ(rules::receiveGift(data, *p, Gift::kSevenDay, 0), GiftRefusal::kReceived);
  EXPECT_EQ(p->creatureList->size(), owned + 2);
}

}  // namespace
