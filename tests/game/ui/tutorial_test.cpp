// The tutorial's overlay driven through the touch dispatcher: the counter's guard, the hot spot
// as the only place that takes a touch, a second overlay replacing the first, dialogs over a
// step, and the steps the screens place (areas, scales, pointer offsets, counter) at 1366 x 768.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/campaign/chapter_menu.h"
#include "game/screens/campaign/new_level.h"
#include "game/screens/creatures/feed_menu.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "tests/game/base/base_test_env.h"

namespace {

// Checks the overlay in two settings. TutorialTest places it by hand on a plain layer and counts
// which taps reach the hot spot and which reach the controls below; TutorialStepsTest sets the
// step counter, builds a real screen and looks at what that screen placed. The counter is shared
// state that outlives a scene, so it has to be set before the screen is built or the overlay
// added. The overlay's parts are found again by tag among the direct children of the layer.
class TutorialTest : public basetest::BaseEnv {
 protected:
  void SetUp() override {
    BaseEnv::SetUp();
    storeProfile();
    // An overlay needs a counter of 0 or more as well as an unfinished profile; -1 means off.
    TutorialHelper::tutorialIndex() = 0;
  }

  // A screen layer with, under where the overlay will go, a UI button at (100, 100) and a menu
  // item at (300, 100), each counting its taps.
  void buildScreenBelow() {
    // To be called before place, so that the overlay goes on top of these controls.
    auto ui = eng::UILayer::create();
    auto button = eng::Button::create("", "", "");
    button->setName("under_Button");
    button->setSize({80, 80});
    button->setPosition({100, 100});
    button->setTouchEnabled(true);
    button->addTouchEventListener([this](eng::Ref*, eng::TouchEventType type) {
      // A tap reports several touch phases; counting Ended alone gives one count per completed
      // tap.
      if (type == eng::TouchEventType::Ended) ++buttonTaps;
    });
    ui->addWidget(button);
    screen->addChild(ui);
    auto item = eng::MenuItem::create([this](eng::MenuItem*) { ++menuTaps; });
    item->setContentSize({80, 80});
    // With its anchor in the middle and no position of its own, the item is centred on the menu's
    // position and covers x 260 to 340 and y 60 to 140.
    item->setAnchorPoint({0.5f, 0.5f});
    auto menu = eng::Menu::create();
    menu->setPosition({300, 100});
    menu->addChild(item);
    screen->addChild(menu);
    driver->stepFrames(1);
  }

  // Adds an overlay to the test layer, with a callback that counts the taps on its hot spot.
  // Without a counter the taps go to hotSpotTaps; a counter passed in must live as long as the
  // overlay can be tapped.
  void place(eng::Vec2 centre, eng::Size size, float scale = 1, float pointer = 0,
             int* counter = nullptr) {
    // Resolved to a plain pointer that the callback copies, because the callback runs long after
    // this call and its parameters are gone.
    int* c = counter ? counter : &hotSpotTaps;
    TutorialHelper::addTutorialToStage(
        screen.get(),
        [c](eng::Node* layer) {
          // Disabling the hot spot is the callback's own job; without this line a second tap on
          // the same step would count again.
          TutorialHelper::disableHotSpot(layer);
          ++*c;
        },
        centre, size, scale, pointer);
    driver->stepFrames(1);
  }

  // Counts instead of looking one child up, because getChildByTag would not reveal a second
  // overlay left beside the first.
  int countTag(int tag) const {
    int n = 0;
    for (auto& child : screen->getChildren()) n += child->getTag() == tag;
    return n;
  }

  int buttonTaps = 0;
  int menuTaps = 0;
  int hotSpotTaps = 0;
};

TEST_F(TutorialTest, NoOverlayWhileTheCounterIsOffOrOnceTheProfileHasFinished) {
  struct Case {
    const char* what;
    int index;
    bool finished;
    bool placed;
    int indexAfter;
  };
  // Placing an overlay leaves the counter as it was, so 0 stays 0 and 17 stays 17. A finished
  // profile with a counter of 5 gets no overlay and has the counter reset to -1.
  const std::vector<Case> cases = {
      {"running, first step", 0, false, true, 0},
      {"running, later step", 17, false, true, 17},
      {"off", -1, false, false, -1},
      {"finished profile, counter off", -1, true, false, -1},
      {"finished profile, stale counter", 5, true, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeProfile([&](UserProfile& p) { p.isTutorial = c.finished; });
    // Clears the overlay of the row before; left in place, it would be counted in the rows that
    // expect none.
    TutorialHelper::removeTutorial(screen.get());
    TutorialHelper::tutorialIndex() = c.index;
    place({500, 400}, {100, 100});
    for (int tag : {111, 112, 113, 114}) EXPECT_EQ(countTag(tag), c.placed ? 1 : 0) << tag;
    EXPECT_EQ(TutorialHelper::tutorialIndex(), c.indexAfter);
  }
}

TEST_F(TutorialTest, InitStartsAnUnfinishedProfileAtTheFirstStepAndAFinishedOneOff) {
  for (bool finished : {false, true}) {
    storeProfile([&](UserProfile& p) { p.isTutorial = finished; });
    // 9 is neither of the two expected results, so both 0 and -1 must have been written by init.
    TutorialHelper::tutorialIndex() = 9;
    TutorialHelper::init();
    EXPECT_EQ(TutorialHelper::tutorialIndex(), finished ? -1 : 0);
  }
}

TEST_F(TutorialTest, OnlyTheHotSpotTakesATouch) {
  buildScreenBelow();
  // Before the overlay both targets below work.
  driver->tap({100, 100});
  driver->tap({300, 100});
  ASSERT_EQ(buttonTaps, 1);
  ASSERT_EQ(menuTaps, 1);

  // The hot spot spans 100 x 80 around (600, 400), that is x 550 to 650 and y 360 to 440. The taps
  // at x 549 and y 441 below therefore miss it by one unit.
  place({600, 400}, {100, 80});
  struct Tap {
    const char* what;
    eng::Vec2 at;
  };
  const std::vector<Tap> outside = {
      {"a UI button below", {100, 100}},
      {"a menu item below", {300, 100}},
      {"just left of the hot spot", {549, 400}},
      {"just above the hot spot", {600, 441}},
      {"far corner", {5, 760}},
  };
  for (const Tap& t : outside) {
    SCOPED_TRACE(t.what);
    driver->tap(t.at);
    driver->stepFrames(1);
  }
  // Still 1 from the taps made before the overlay was placed, so the blocker has swallowed the
  // later ones.
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(menuTaps, 1);
  EXPECT_EQ(hotSpotTaps, 0);

  // A touch that begins outside and slides onto the hot spot is not a tap on it either.
  driver->press({500, 400});
  driver->move({600, 400});
  driver->release({600, 400});
  EXPECT_EQ(hotSpotTaps, 0);

  // Ten units in from the left edge at 550 and ten up from the lower edge at 360.
  driver->tap({560, 370});  // inside, near a corner
  EXPECT_EQ(hotSpotTaps, 1);
  // Fired once: its callback disabled it, and nothing below takes the touch instead.
  driver->tap({600, 400});
  EXPECT_EQ(hotSpotTaps, 1);
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(menuTaps, 1);
}

TEST_F(TutorialTest, AHotSpotOverAButtonRunsTheStepNotTheButton) {
  buildScreenBelow();
  // At 90 x 90 on the same centre, the hot spot covers the whole 80 x 80 button.
  place({100, 100}, {90, 90});
  driver->tap({100, 100});
  EXPECT_EQ(hotSpotTaps, 1);
  EXPECT_EQ(buttonTaps, 0);
}

TEST_F(TutorialTest, ASecondOverlayReplacesTheFirst) {
  buildScreenBelow();
  int first = 0, second = 0;
  place({200, 500}, {60, 60}, 1, 0, &first);
  // Differs from the first overlay in place, size, scale and pointer offset, so a part kept from
  // the first would show in the checks below.
  place({700, 300}, {80, 40}, 2.5f, -25, &second);
  for (int tag : {111, 112, 113, 114}) EXPECT_EQ(countTag(tag), 1) << tag;

  auto* menu = screen->getChildByTag(TutorialHelper::kHotSpotTag);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getPosition(), eng::Vec2(700, 300));
  auto* hand = screen->getChildByTag(TutorialHelper::kHandTag);
  ASSERT_NE(hand, nullptr);
  // The pointer offset moves the hand alone: 300 - 25 = 275, while the hot spot stays at y 300.
  EXPECT_EQ(hand->getPosition(), eng::Vec2(700, 275));
  EXPECT_FLOAT_EQ(hand->getScaleX(), 2.5f);

  driver->tap({200, 500});  // the first hot spot is gone
  // The old spot lies outside the new hot spot, which spans x 660 to 740 and y 280 to 320, so this
  // tap reaches neither callback.
  EXPECT_EQ(first, 0);
  driver->tap({700, 300});
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);

  TutorialHelper::removeTutorial(screen.get());
  for (int tag : {111, 112, 113, 114}) EXPECT_EQ(countTag(tag), 0) << tag;
  driver->tap({100, 100});
  EXPECT_EQ(buttonTaps, 1) << "the screen takes touches again once the overlay is gone";
}

TEST_F(TutorialTest, TheHandPlaysItsTwentySixFramesForEver) {
  place({400, 300}, {50, 50}, 1.5f, -15);
  auto* hand = dynamic_cast<eng::Sprite*>(screen->getChildByTag(TutorialHelper::kHandTag));
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->getPosition(), eng::Vec2(400, 285));
  EXPECT_FLOAT_EQ(hand->getScaleX(), 1.5f);
  // 26 frames of 0.03 s, repeated: still running long after one round.
  driver->stepSeconds(3);
  // One round takes 26 x 0.03 = 0.78 s, so after 3 s a single run would have ended more than two
  // seconds ago.
  EXPECT_GT(hand->getNumberOfRunningActions(), 0u);
  // The hand is drawn above the hot spot and the blocker.
  const auto& kids = screen->getChildren();
  EXPECT_EQ(kids.back()->getTag(), TutorialHelper::kHandTag);
}

TEST_F(TutorialTest, ADialogOpenedOverTheStepStaysUsable) {
  place({600, 400}, {100, 80});
  auto dialog = Confirm::create();
  dialog->initLayer("分配完成", nullptr, 0.7f);
  // Added after the overlay, so the dialog has to get its touches ahead of the blocker, which
  // takes those outside the hot spot.
  screen->addChild(dialog);
  driver->stepSeconds(0.6);
  ASSERT_TRUE(driver->tapWidget("confirm_Button")) << driver->lastError();
  driver->stepSeconds(0.6);
  // Searches the layer's children because the local variable still refers to the dialog after it
  // has closed.
  for (auto& child : screen->getChildren())
    EXPECT_EQ(dynamic_cast<Confirm*>(child.get()), nullptr) << "the message did not close";
}

// The steps each screen places, at 1366 x 768 (offset 171), from the moment the screen is
// built with the step's counter value.
class TutorialStepsTest : public basetest::BaseEnv {
 protected:
  void SetUp() override {
    BaseEnv::SetUp();
    screen.reset();
    // The old driver is released before the new one is made; a plain assignment would build the
    // second while the first still exists. The layer goes first, and screen stays null in these
    // tests, which use the layer of the scene they open.
    driver.reset();
    driver = std::make_unique<eng::TestDriver>(eng::Size{1366, 768});
    storeProfile();
  }
};

// Where a step sits on `layer`: the hot spot's centre and size, the hand's place and scale.
struct Placement {
  int index;
  eng::Vec2 centre;  // without the offset
  eng::Size size;
  float scale;
  // Added to the centre's y for the hand only, so -15 puts the hand 15 below the centre.
  float pointer;
  int next;          // the counter once it is placed
  const char* hint;  // the hint shown with it, or null
};

// Checks one placed step against its row, adding the horizontal offset to x: step 0 at 391 is
// expected at 171 + 391 = 562. A failed ASSERT leaves just this function, so a caller that must
// stop as well has to wrap the call.
void expectPlaced(eng::TestDriver& driver, eng::Node* layer, const Placement& s) {
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  SCOPED_TRACE("step " + std::to_string(s.index));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(TutorialHelper::tutorialIndex(), s.next);
  auto* menu = dynamic_cast<eng::Menu*>(layer->getChildByTag(TutorialHelper::kHotSpotTag));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getPosition(), eng::Vec2(offset + s.centre.x, s.centre.y));
  // The menu holds the hot spot as its single item, and that item carries the size of the touch
  // area.
  ASSERT_EQ(menu->getChildren().size(), 1u);
  EXPECT_EQ(menu->getChildren().front()->getContentSize(), s.size);
  eng::Node* hand = layer->getChildByTag(TutorialHelper::kHandTag);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->getPosition(), eng::Vec2(offset + s.centre.x, s.centre.y + s.pointer));
  EXPECT_FLOAT_EQ(hand->getScaleX(), s.scale);
  // A null hint means that no hint is looked for, not that none may be shown.
  if (s.hint) {
    EXPECT_TRUE(driver.widgetShown(s.hint)) << s.hint;
  }
}

TEST_F(TutorialStepsTest, EachScreenPlacesItsStepsWithTheirAreasAndAdvancesTheCounter) {
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  ASSERT_EQ(offset, 171);
  struct Step {
    std::function<eng::RefPtr<eng::Scene>()> scene;
    Placement at;
  };
  // The rows are grouped by screen and not by counter, which works because each one sets the
  // counter itself. 768 / 2 + 30 gives y 414.
  const std::vector<Step> steps = {
      {MainMenu::scene, {0, {391, 48}, {89, 87}, 1, 0, 1, "underBanner_Panel/tutorial_ImageView1"}},
      {MainMenu::scene, {5, {463, 171}, {139, 101}, 1, 0, 6, "main_Panel/tutorial_ImageView1"}},
      {MainMenu::scene, {9, {45, 202}, {99, 101}, 1, -15, 10, "main_Panel/tutorial_ImageView2"}},
      {MainMenu::scene,
       {13, {262, 52}, {70, 96}, 1, 0, 14, "underBanner_Panel/tutorial_ImageView2"}},
      {ChapterMenu::scene, {6, {171, 768 / 2 + 30}, {293, 454}, 3, 0, 7, "tutorial_ImageView1"}},
      {NewLevel::scene, {7, {843, 210}, {156, 108}, 1.5f, 0, 8, "tutorial_ImageView1"}},
      {NewLevel::scene, {8, {900, 605}, {53, 54}, 1, 0, 9, "tutorial_ImageView2"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(s.at.index));
    // Must come before the scene is made, since the screen picks its step from the counter and
    // then moves it on by one.
    TutorialHelper::tutorialIndex() = s.at.index;
    eng::RefPtr<eng::Scene> scene = s.scene();
    driver->director().replaceScene(scene);
    driver->stepSeconds(1);
    // The scene's first child is the screen's own layer, the one that carries the overlay.
    eng::Node* layer = scene->getChildren().front().get();
    // Stops the test at the first row that fails fatally, before the layer is used again below.
    ASSERT_NO_FATAL_FAILURE(expectPlaced(*driver, layer, s.at));
    EXPECT_NE(layer->getChildByTag(TutorialHelper::kBlockerTag), nullptr);
    EXPECT_NE(layer->getChildByTag(TutorialHelper::kClipTag), nullptr);
  }
}

// The feeding screen's steps: 14 when it opens empty; 17 when it opens on the chosen creature,
// and each later one placed by the action of the one before, tapped at its centre.
TEST_F(TutorialStepsTest, TheFeedingStepsSitWhereTheTablePutsThem) {
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  // With no creature chosen the screen opens empty, which is the state that step 14 belongs to.
  Helper::selectCreature() = nullptr;
  TutorialHelper::tutorialIndex() = 14;
  FeedMenu* empty = open<FeedMenu>(FeedMenu::scene());
  expectPlaced(*driver, empty, {14, {193, 446}, {324, 330}, 3, -25, 15, nullptr});

  Helper::selectCreature() = profile()->creatureList->at(0);
  TutorialHelper::tutorialIndex() = 17;
  FeedMenu* feed = open<FeedMenu>(FeedMenu::scene());
  // There is no row for 21: the tap on step 20 finds the counter at 21 and leaves step 22 placed
  // with the counter at 23.
  const std::vector<Placement> chain = {
      {17, {511, 427}, {56, 249}, 1, 0, 18, "feedRoot_Panel/tutorial_ImageView1"},
      {18, {445, 430}, {60, 250}, 1, 0, 19, "feedRoot_Panel/tutorial_ImageView2"},
      {19, {665, 515}, {50, 50}, 1, 0, 20, nullptr},
      {20, {906, 336}, {118, 72}, 1, 0, 21, nullptr},
      {22, {195, 201}, {156, 73}, 1, 0, 23, "feedRoot_Panel/tutorial_ImageView3"},
  };
  for (const Placement& s : chain) {
    // Checked before the tap, because the tap runs the step's action and that replaces the overlay
    // with the next one.
    expectPlaced(*driver, feed, s);
    driver->tap({offset + s.centre.x, s.centre.y});
    driver->stepFrames(2);
  }
  // Tapping the last step stores the tutorial as finished.
  EXPECT_TRUE(profile()->isTutorial);
}

TEST_F(TutorialStepsTest, TheNestStepsSitWhereTheTablePutsThem) {
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  TutorialHelper::tutorialIndex() = 9;
  driver->director().replaceScene(MainMenu::scene());
  driver->stepSeconds(1);
  driver->tap({offset + 45, 202});
  driver->stepSeconds(1);
  eng::Node* hub = driver->runningScene()->getChildren().front().get();
  // The nest popup is a child of the hub's layer, found by its tag, and the overlay is placed on
  // the popup instead of on the hub.
  eng::Node* nest = hub->getChildByTag(119);
  expectPlaced(*driver, nest, {10, {286, 137}, {156, 73}, 1, 0, 11, "tutorial_ImageView1"});
  driver->tap({offset + 286, 137});
  driver->stepFrames(2);
  expectPlaced(*driver, nest, {11, {627, 502}, {92, 44}, 1, 0, 12, "tutorial_ImageView2"});
}

TEST_F(TutorialStepsTest, TheNestStepsBuildTheNestBuySpeciesZeroAndLeadBackToTheHub) {
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  // Taken before the purchase; it serves later both as the old count and as the index of the new
  // creature.
  const size_t creaturesBefore = profile()->creatureList->size();
  TutorialHelper::tutorialIndex() = 9;
  driver->director().replaceScene(MainMenu::scene());
  driver->stepSeconds(1);
  // The counter is one ahead of the step on show: 10 with step 9 placed. It then goes to 11 in the
  // popup, 12 after building, 13 after buying and 14 back in the hub.
  ASSERT_EQ(TutorialHelper::tutorialIndex(), 10);

  driver->tap({offset + 45, 202});  // step 9: the nest
  driver->stepSeconds(1);
  ASSERT_EQ(TutorialHelper::tutorialIndex(), 11) << "the nest popup placed step 10";
  EXPECT_TRUE(driver->widgetShown("tutorial_ImageView1"));
  // Step 10's hot spot spans x 208 to 364 before the offset, so 120 lies left of it and nothing
  // may be built.
  driver->tap({offset + 120, 400});  // outside: nothing
  EXPECT_EQ(profile()->buildingNest, 0);

  driver->tap({offset + 286, 137});  // step 10: build
  driver->stepFrames(2);
  EXPECT_EQ(profile()->buildingNest, 1);
  ASSERT_EQ(TutorialHelper::tutorialIndex(), 12) << "step 11 placed";
  EXPECT_TRUE(driver->widgetShown("tutorial_ImageView2"));

  driver->tap({offset + 627, 502});  // step 11: buy lair 1's creature
  driver->stepSeconds(1);
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 13);
  // Fetched again after the purchase, so that the checks read the stored result.
  eng::RefPtr<UserProfile> after = profile();
  ASSERT_EQ(after->creatureList->size(), creaturesBefore + 1);
  EXPECT_EQ(after->creatureList->at(creaturesBefore)->category, 0);

  ASSERT_TRUE(driver->tapWidget("close_Button")) << driver->lastError();
  driver->stepSeconds(1);
  ASSERT_EQ(driver->runningSceneName(), "MainMenu");
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 14) << "the new hub placed step 13";
  EXPECT_TRUE(driver->widgetShown("underBanner_Panel/tutorial_ImageView2"));
}

TEST_F(TutorialStepsTest, AScreenReachedOutOfOrderShowsNoOverlay) {
  // The hub has steps at 0, 5, 9 and 13; these values belong to none of them.
  for (int index : {1, 4, 10, 14, 23}) {
    SCOPED_TRACE(index);
    TutorialHelper::tutorialIndex() = index;
    eng::RefPtr<eng::Scene> scene = MainMenu::scene();
    driver->director().replaceScene(scene);
    driver->stepSeconds(1);
    EXPECT_EQ(scene->getChildren().front()->getChildByTag(TutorialHelper::kHotSpotTag), nullptr);
    // An untouched counter leaves the step to the screen it belongs to.
    EXPECT_EQ(TutorialHelper::tutorialIndex(), index);
  }
}

}  // namespace
