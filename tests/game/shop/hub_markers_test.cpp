// The hub's ready markers over the mine and the nest: shown when the building's free draw is
// ready, hidden within a second of a draw made in its popup, and never for an unbuilt building.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/screens/base/mine_menu.h"
#include "game/screens/base/nest_menu.h"
#include "tests/game/shop/shop_test_env.h"

namespace {

class HubMarkers : public shoptest::ShopEnv {
 protected:
  bool markerShown(int tag) const {
    eng::Node* m = hub ? hub->getChildByTag(tag) : nullptr;
    return m && m->isVisible();
  }
};

struct MarkerCase {
  const char* name;
  int tag;
  int level;               // the building's level
  double waiting;          // the countdown when the hub opens
  const char* drawButton;  // what the popup's draw is tapped with
  bool shownBefore;        // the marker when the hub opens
  bool shownAfter;         // and one second after the draw
};

class HubMarkerCases : public HubMarkers, public testing::WithParamInterface<MarkerCase> {};

TEST_P(HubMarkerCases, FollowTheDrawWithinOneSecond) {
  const MarkerCase& c = GetParam();
  const bool mine = c.tag == MainMenu::kMineTipsTag;
  storeProfile([&](UserProfile& p) {
    p.isTutorial = true;
    p.userLevel = 20;
    p.cash = 100;
    (mine ? p.buildingMine : p.buildingNest) = c.level;
    p.nestOpenBox = 3;
    p.nestCreature = "3_5_7_";
  });
  TimerHelper::mineRecoverTime() = mine ? c.waiting : 5000;
  TimerHelper::nestRecoverTime() = mine ? 5000 : c.waiting;
  eng::RefPtr<BuildingMenu> popup;
  if (mine)
    popup = MineMenu::create();
  else
    popup = NestMenu::create();
  onHub(popup);
  EXPECT_EQ(markerShown(c.tag), c.shownBefore);
  const int other = mine ? MainMenu::kNestTipsTag : MainMenu::kMineTipsTag;
  EXPECT_FALSE(markerShown(other)) << "the other building is counting down";
  if (c.drawButton) {
    ASSERT_TRUE(driver->tapWidget(c.drawButton));
    if (std::string(c.drawButton) != "complete_Button") {
      driver->stepSeconds(0.6);
      confirmDialog();  // the 20-diamond question
    }
  }
  driver->stepSeconds(1.0);
  EXPECT_EQ(markerShown(c.tag), c.shownAfter);
  EXPECT_FALSE(markerShown(other));
}

INSTANTIATE_TEST_SUITE_P(
    Markers, HubMarkerCases,
    testing::Values(
        MarkerCase{"MineFreeDraw", MainMenu::kMineTipsTag, 3, 0, "complete_Button", true, false},
        MarkerCase{"NestFreeRedraw", MainMenu::kNestTipsTag, 2, 0, "complete_Button", true, false},
        MarkerCase{"MineDiamondDrawWhileCounting", MainMenu::kMineTipsTag, 3, 5000, "draw_Button",
                   false, false},
        MarkerCase{"NestDiamondRedrawWhileCounting", MainMenu::kNestTipsTag, 2, 5000,
                   "refresh_Button", false, false},
        MarkerCase{"MineNotBuilt", MainMenu::kMineTipsTag, 0, 0, nullptr, false, false},
        MarkerCase{"NestNotBuilt", MainMenu::kNestTipsTag, 0, 0, nullptr, false, false},
        MarkerCase{"MineReadyUntouched", MainMenu::kMineTipsTag, 3, 0, nullptr, true, true}),
    [](const testing::TestParamInfo<MarkerCase>& i) { return std::string(i.param.name); });

}  // namespace
