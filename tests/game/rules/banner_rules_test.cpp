// The top banner's figures, the energy refill and the bottom banner's focus.
#include <gtest/gtest.h>

#include <string>

#include "game/rules/banners.h"

namespace {

// Energy is full at 120, and from there on the countdown is dropped. Above that the two texts
// part: for 130 the refreshed one shows 120 and the per-frame one shows 130. The bar truncates, so
// 119 of 120 gives 99, and it stops at 100.
TEST(BannerRulesTest, EnergyTextAndBar) {
  struct Case {
    int energy;
    const char* refreshed;
    const char* everyFrame;
    int percent;
  } cases[] = {
      {119, "119 (04:07)", "119 (04:07)", 99},
      {120, "120", "120", 100},
      {130, "120", "130", 100},
      {0, "0 (04:07)", "0 (04:07)", 0},
      {60, "60 (04:07)", "60 (04:07)", 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::energyTextRefreshed(c.energy, "04:07"), c.refreshed);
    EXPECT_EQ(rules::energyTextEveryFrame(c.energy, "04:07"), c.everyFrame);
    EXPECT_EQ(rules::energyPercent(c.energy), c.percent);
  }
}

TEST(BannerRulesTest, ExperienceBar) {
  EXPECT_EQ(rules::experiencePercent(60, 60, 0, 100), 100);  // at the cap: always full
  // 69 of 70 is 98.57 per cent, truncated to 98, so the bar cannot look full before the level is
  // reached.
  EXPECT_EQ(rules::experiencePercent(1, 60, 69, 70), 98);
  EXPECT_EQ(rules::experiencePercent(1, 60, 0, 70), 0);
  // A requirement of 0 yields an empty bar instead of a division by zero.
  EXPECT_EQ(rules::experiencePercent(1, 60, 5, 0), 0);
}

TEST(BannerRulesTest, EnergyRefill) {
  using R = rules::RefillRefusal;
  EXPECT_EQ(rules::checkEnergyRefill(110, 10), R::kNone);  // exactly 10 diamonds
  EXPECT_EQ(rules::checkEnergyRefill(110, 9), R::kNoDiamonds);
  EXPECT_EQ(rules::checkEnergyRefill(120, 0), R::kFull);  // full is tested first
  EXPECT_EQ(rules::checkEnergyRefill(125, 100), R::kFull);
  EXPECT_EQ(rules::refillRefusalText(R::kFull), "体力已满!");
  EXPECT_EQ(rules::refillRefusalText(R::kNoDiamonds), "彩钻数量不足!");
  EXPECT_EQ(rules::refillQuestion(), "是否消耗10彩钻回复满所有体力?");
}

// Several screens share the castle button, while ChapterMenu lights none and gets an empty name.
TEST(BannerRulesTest, FocusAndTargets) {
  struct Case {
    const char* stage;
    const char* button;
  } cases[] = {
      {"StoreMenu", "storeRoom_Button"},  {"EncyclopediaMenu", "bookRoom_Button"},
      {"TeamMenu", "teamRoom_Button"},    {"FeedMenu", "feedRoom_Button"},
      {"OptionMenu", "option_Button"},    {"ChapterMenu", ""},
      {"MainMenu", "mainCastle_Button"},  {"FuseMenu", "mainCastle_Button"},
      {"LevelMenu", "mainCastle_Button"},
  };
  for (const auto& c : cases) EXPECT_EQ(rules::focusedBannerButton(c.stage), c.button) << c.stage;

  // The lookup returns a pointer that is null for an unknown button, so it is asserted before its
  // fields are read.
  const rules::BannerTarget* book = rules::bannerTarget("bookRoom_Button");
  ASSERT_NE(book, nullptr);
  EXPECT_FALSE(book->clickSound);
  EXPECT_TRUE(book->clearsSelectCreature);
  const rules::BannerTarget* team = rules::bannerTarget("teamRoom_Button");
  ASSERT_NE(team, nullptr);
  EXPECT_TRUE(team->clickSound);
  EXPECT_FALSE(team->clearsSelectCreature);
  EXPECT_EQ(rules::bannerTarget("friends_Button"), nullptr);
}

}  // namespace
