// The hub: building looks by level and player level, the popups it opens, its particles and
// its way into the campaign.
#include <gtest/gtest.h>

#include "engine/assets/armature.h"
#include "engine/assets/particle_system.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/base/flag_menu.h"
#include "game/screens/base/main_menu.h"
#include "tests/game/base/base_test_env.h"

namespace {

// Runs the hub as a player would meet it: a test stores a profile, opens the scene, then steps
// time and reads widgets, layers or popup tags. Storing comes before opening, because the hub's
// looks follow from the profile. Most touches go through the driver and its hit testing. Some
// tests call the button callbacks directly instead, to deliver a touch that a popup would cover or
// to send a single phase such as Began or Cancelled.
class HubTest : public basetest::BaseEnv {};

// A null button or a missing child counts as not shown, so an EXPECT_FALSE on this also passes for
// a misspelled child name. Visibility alone is not enough: a disabled parent makes the child not
// shown too.
bool shown(eng::Widget* button, const std::string& child) {
  eng::Widget* w = button ? button->getChildByName(child) : nullptr;
  return w && w->isVisible() && w->isEnabledInTree();
}

TEST_F(HubTest, AFreshProfileShowsNoBuildingPicturesAndMarksWhatCanBeBuilt) {
  storeProfile();
  MainMenu* hub = open<MainMenu>(MainMenu::scene());
  ASSERT_NE(hub, nullptr);
  // Level 1 needs: castle 1, nest 1; flag 3, mine 2, fuse 2.
  struct Case {
    const char* name;
    bool canBuild;
  } cases[] = {{"castle", true}, {"nest", true}, {"flag", false}, {"mine", false}, {"fuse", false}};
  // Player level 1 meets the needs of castle and nest but not of the other three. The level-up
  // mark belongs to built buildings, so it stays off even where building is possible.
  for (const Case& c : cases) {
    eng::Widget* b = hub->buildingButton(c.name);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(shown(b, "canBuild_ImageView"), c.canBuild) << c.name;
    EXPECT_FALSE(shown(b, "levelUp_ImageView")) << c.name;
    EXPECT_FALSE(shown(b, "noBuild_ImageView")) << c.name;
    for (int g = 1; g <= 5; ++g)
      EXPECT_FALSE(shown(b, std::string(c.name) + std::to_string(g) + "_ImageView")) << c.name;
  }
  EXPECT_FALSE(hub->getFlagArmature()->isVisible());
}

// The expected pictures fit grade = (level + 1) / 2 in whole numbers: 3 gives 2, 5 and 6 give 3,
// 10 gives 5. At player level 20 the mine's need of 8 is met and the flag's need of 22 is not.
TEST_F(HubTest, BuiltBuildingsShowTheirGradeAndTheLevelUpMarkAsThePlayerLevelAllows) {
  storeProfile([](UserProfile& p) {
    p.userLevel = 20;
    p.buildingMine = 3;     // grade 2; level 4 needs player level 8
    p.buildingCastle = 10;  // top level: never the level-up mark
    p.buildingFlag = 5;     // grade 3; level 6 needs 22
    p.buildingNest = 6;
  });
  MainMenu* hub = open<MainMenu>(MainMenu::scene());
  EXPECT_TRUE(shown(hub->buildingButton("mine"), "mine2_ImageView"));
  EXPECT_FALSE(shown(hub->buildingButton("mine"), "mine1_ImageView"));
  EXPECT_TRUE(shown(hub->buildingButton("mine"), "levelUp_ImageView"));
  EXPECT_TRUE(shown(hub->buildingButton("castle"), "castle5_ImageView"));
  EXPECT_FALSE(shown(hub->buildingButton("castle"), "levelUp_ImageView"));
  EXPECT_TRUE(shown(hub->buildingButton("flag"), "flag3_ImageView"));
  EXPECT_FALSE(shown(hub->buildingButton("flag"), "levelUp_ImageView"));
  EXPECT_TRUE(shown(hub->buildingButton("nest"), "nest3_ImageView"));
  // The waving flag played once and hid itself; a new hub shows it again while it plays.
  EXPECT_FALSE(hub->getFlagArmature()->isVisible());
  // No frame is stepped after create(), so the flag's animation has had no time to finish and hide
  // itself.
  auto again = MainMenu::create();
  EXPECT_TRUE(again->getFlagArmature()->isVisible());
}

TEST_F(HubTest, AnOpenPopupKeepsTheOtherBuildingButtonsQuiet) {
  storeProfile();
  MainMenu* hub = open<MainMenu>(MainMenu::scene());
  ASSERT_TRUE(driver->tapWidget("flag_Button"));
  driver->stepSeconds(0.6);
  ASSERT_NE(hub->getChildByTag(MainMenu::kPopupTag), nullptr);
  EXPECT_EQ(countNamed("FlagMenu"), 1);
  // The same button again (as a second tap reaching it would): nothing more opens.
  hub->btnFlagCallback(hub->buildingButton("flag"), static_cast<int>(eng::TouchEventType::Ended));
  // A different building is refused as well: the open popup blocks the callbacks themselves, not
  // just the touches on screen.
  hub->btnMineCallback(hub->buildingButton("mine"), static_cast<int>(eng::TouchEventType::Ended));
  driver->stepFrames(2);
  EXPECT_EQ(countNamed("FlagMenu"), 1);
  // Closing lets the buttons work again.
  ASSERT_TRUE(driver->tapWidget("close_Button"));
  // The popup is still there right after the tap on close, so its tag is looked up once the
  // closing has had time to run.
  driver->stepSeconds(0.6);
  EXPECT_EQ(hub->getChildByTag(MainMenu::kPopupTag), nullptr);
}

TEST_F(HubTest, ReleasingOnAnUnbuiltBuildingLeavesTheAmbientEffect) {
  storeProfile([](UserProfile& p) { p.buildingMine = 0; });
  MainMenu* hub = open<MainMenu>(MainMenu::scene());
  auto batches = [&] {
    int n = 0;
    for (const auto& c : hub->getMainLayer()->getChildren())
      n += dynamic_cast<eng::ParticleBatchNode*>(c.get()) != nullptr;
    return n;
  };
  const int before = batches();
  // At least one batch must exist beforehand, or the final comparison would hold for 0 against 0
  // and prove nothing.
  ASSERT_GE(before, 1);  // the hub's motes
  ASSERT_TRUE(driver->pressWidget("mine_Button"));
  ASSERT_TRUE(driver->releaseOnWidget("mine_Button"));
  driver->stepFrames(2);
  EXPECT_EQ(batches(), before);
}

TEST_F(HubTest, ABuiltBuildingsTouchParticlesGoWhenTheTouchIsCancelled) {
  storeProfile([](UserProfile& p) {
    p.buildingFlag = 2;
    p.userLevel = 10;
  });
  MainMenu* hub = open<MainMenu>(MainMenu::scene());
  auto bgBatches = [&] {
    int n = 0;
    for (const auto& c : hub->getBgLayer()->getChildren())
      n += dynamic_cast<eng::ParticleBatchNode*>(c.get()) != nullptr;
    return n;
  };
  // Calling the callback with Began alone holds the touch open, so the particles can be counted
  // before Cancelled takes them away. They sit in the background layer, unlike the ambient ones
  // counted in the main layer.
  hub->btnFlagCallback(hub->buildingButton("flag"), static_cast<int>(eng::TouchEventType::Began));
  EXPECT_EQ(bgBatches(), 1);
  hub->btnFlagCallback(hub->buildingButton("flag"),
                       static_cast<int>(eng::TouchEventType::Cancelled));
  EXPECT_EQ(bgBatches(), 0);
  EXPECT_EQ(hub->getChildByTag(MainMenu::kPopupTag), nullptr);
}

TEST_F(HubTest, TheGateLeadsToTheChapters) {
  storeProfile();
  open<MainMenu>(MainMenu::scene());
  ASSERT_TRUE(driver->tapWidget("level_Button"));
  // The chosen stage is written at the tap itself, while the scene changes later.
  EXPECT_EQ(Helper::selectStage(), "ChapterMenu");
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "ChapterMenu");
}

TEST_F(HubTest, PlacesItsTutorialStepAndAdvancesTheCounter) {
  storeProfile();
  // The index has to be set before the hub opens, since opening places the step and moves 5 on to
  // 6.
  TutorialHelper::tutorialIndex() = 5;
  MainMenu* hub = open<MainMenu>(MainMenu::scene());
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 6);
  EXPECT_NE(hub->getChildByTag(TutorialHelper::kHotSpotTag), nullptr);
  EXPECT_TRUE(driver->widgetShown("main_Panel/tutorial_ImageView1"));
  // Only the hot spot takes a touch: the gate's own button is shielded, the hot spot leads on.
  driver->tap({static_cast<float>(ViewPopupHelper::horizontalOffset()) + 463, 171});
  // This value tells the two ways apart: the gate's button would have written ChapterMenu, as the
  // test above shows, though both end in the same scene.
  EXPECT_EQ(Helper::selectStage(), "LevelMenu");
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "ChapterMenu");
}

}  // namespace
