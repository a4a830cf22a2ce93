// The defeat menu on the engine over a stand-in battle: revive prices, refusals, the spent menu
// and the way out.

#include "game/screens/battle/lost_menu.h"

#include <gtest/gtest.h>

#include "engine/ui/layout_reader.h"
#include "game/screens/ui/confirm.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/results/results_fixture.h"

namespace {

// The battle layer as the menu sees it.
class FakeBattle : public eng::Layer, public RevivableBattle {
 public:
  // The reference gives the code under test direct access to marks, so show() can fill the string
  // beforehand and a test can read the same string afterwards.
  std::string& getReviveMarks() override { return marks; }
  void reviveTeam() override {
    ++revives;
    // The copy freezes the string as it was when the call came. Reading marks after the tap could
    // not tell whether the mark was added before or after the team was revived.
    marksAtRevive = marks;
  }
  std::string marks;
  std::string marksAtRevive;
  int revives = 0;
};

class LostMenuFlow : public resultstest::ResultsEnv {
 protected:
  void SetUp() override {
    ResultsEnv::SetUp();
    ViewPopupHelper::initMenuAnimation("FightMenu");
    // Stage 2 is what the exit test later looks for as "level2" in the saved profile.
    Helper::currentLevel() = 2;
    battle = eng::make<FakeBattle>();
    battle->setName("FightMenu");
    screen->addChild(battle);
  }
  // The amount goes through the stored profile, the same place cash() reads it back from, so both
  // helpers see what the menu has saved in between.
  void setCash(int cash) {
    eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
    p->cash = cash;
    UserProfileManager::saveProfile(p.get());
  }
  int cash() { return UserProfileManager::loadProfile()->cash; }
  // Shows the menu after `k` revives and waits for its layer.
  eng::RefPtr<LostMenu> show(int k) {
    // The string is rebuilt from scratch, so each call starts with exactly k marks whatever an
    // earlier revive left. For k = 2 it becomes "reborn_reborn_".
    battle->marks.clear();
    for (int i = 0; i < k; ++i) battle->marks += "reborn_";
    auto menu = LostMenu::create();
    battle->addChild(menu, 1000);
    menu->initAnimation();
    // The layer appears only after the defeat animation, so no widget can be looked up before
    // this. The extra half second lets the buttons fade in fully.
    EXPECT_TRUE(driver->stepUntil([&] { return menu->isLayerBuilt(); }, 200));
    driver->stepSeconds(0.5);
    return menu;
  }
  bool menuOpen() const {
    // The search covers direct children of the battle, which is where show() puts the menu, so
    // false means that it has been taken off.
    for (auto& child : battle->getChildren())
      if (dynamic_cast<LostMenu*>(child.get())) return true;
    return false;
  }
  eng::RefPtr<FakeBattle> battle;
};

TEST(LostMenuRules, RevivesCostFiveTenFifteenAndTheNoticeCountsDown) {
  struct Case {
    int k, cost;
    const char* notice;
  };
  // The price is 5 x (k + 1) and the notice counts 3 - k revives left. At k = 3 the price still
  // works out as 20, but the text no longer offers a revive.
  for (Case c : {Case{0, 5,
                      "提示: 使用5彩钻可以复活你的所有怪物，清除所有负面状态，怪物血量恢复到100%! "
                      "(还可以复活3次)"},
                 Case{1, 10,
                      "提示: 使用10彩钻可以复活你的所有怪物，清除所有负面状态，怪物血量恢复到100%! "
                      "(还可以复活2次)"},
                 Case{2, 15,
                      "提示: 使用15彩钻可以复活你的所有怪物，清除所有负面状态，怪物血量恢复到100%! "
                      "(还可以复活1次)"},
                 Case{3, 20, "复活次数用尽!"}}) {
    EXPECT_EQ(LostMenu::reviveCost(c.k), c.cost);
    EXPECT_EQ(LostMenu::noticeText(c.k), c.notice);
  }
  EXPECT_EQ(LostMenu::countRevives(""), 0);
  EXPECT_EQ(LostMenu::countRevives("reborn_reborn_"), 2);
  // The word occurs three times here and two are counted, so a plain search for "reborn" would
  // give the wrong number.
  EXPECT_EQ(LostMenu::countRevives("reborn_xreborn_reborn"), 2);
}

TEST_F(LostMenuFlow, EachReviveChargesItsPriceAndResumesTheBattle) {
  setCash(30);
  // The cash runs 30, 25, 15, 0, so the last round also shows that exactly the price is enough.
  // The battle object is shared by all rounds, hence the comparison with revivesBefore.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const int before = cash();
    show(k);
    EXPECT_EQ(driver->widgetText("notice_TextArea"), LostMenu::noticeText(k));
    ASSERT_TRUE(driver->widgetTouchEnabled("reborn_Button"));
    const int revivesBefore = battle->revives;
    ASSERT_TRUE(driver->tapWidget("reborn_Button"));
    EXPECT_EQ(cash(), before - 5 * (k + 1));
    EXPECT_EQ(battle->revives, revivesBefore + 1);
    EXPECT_EQ(LostMenu::countRevives(battle->marksAtRevive), k + 1)
        << "the mark is booked before the battle resumes";
    driver->stepFrames(1);
    EXPECT_FALSE(menuOpen());
  }
  EXPECT_EQ(cash(), 0);
}

TEST_F(LostMenuFlow, TooFewDiamondsIsRefusedAndNothingChanges) {
  setCash(9);
  // The pointer is kept because the refusal dialog is looked for among the menu's own children.
  eng::RefPtr<LostMenu> menu = show(1);  // the second revive costs 10
  ASSERT_TRUE(driver->tapWidget("reborn_Button"));
  driver->stepSeconds(0.5);
  EXPECT_EQ(cash(), 9);
  EXPECT_EQ(battle->revives, 0);
  EXPECT_EQ(battle->marks, "reborn_");
  EXPECT_TRUE(menuOpen());
  EXPECT_EQ(driver->widgetText("note_Label"), "彩钻数量不足!");
  bool dialog = false;
  for (auto& child : menu->getChildren()) dialog |= dynamic_cast<Confirm*>(child.get()) != nullptr;
  EXPECT_TRUE(dialog);

  ASSERT_TRUE(driver->tapWidget("confirm_Button"));
  driver->stepSeconds(0.6);
  // With one mark still booked the price is again 10, so this is the exact amount and leaves 0.
  setCash(10);
  ASSERT_TRUE(driver->tapWidget("reborn_Button")) << "the menu stays usable";
  EXPECT_EQ(cash(), 0);
  EXPECT_EQ(battle->revives, 1);
}

TEST_F(LostMenuFlow, AfterThreeRevivesTheReviveButtonIsDimmedAndExitMovesLeft) {
  setCash(100);
  show(3);
  EXPECT_EQ(driver->widgetText("notice_TextArea"), "复活次数用尽!");
  EXPECT_FALSE(driver->widgetBright("reborn_Button"));
  EXPECT_FALSE(driver->widgetTouchEnabled("reborn_Button"));
  EXPECT_TRUE(driver->widgetTouchEnabled("exit_Button"));
  // A second, untouched instance of the layout supplies the designed position, so the test checks
  // the shift of 150 and not a fixed coordinate.
  auto layout = eng::LayoutReader::widgetFromScreen("LostMenu");
  ASSERT_TRUE(layout);
  EXPECT_FLOAT_EQ(driver->findWidget("exit_Button")->getPositionX(),
                  eng::seekWidgetByName(layout.get(), "exit_Button")->getPositionX() - 150);

  // The result of the tap is left open on purpose. What counts is that neither the cash nor the
  // revive counter moves.
  driver->tapWidget("reborn_Button");
  EXPECT_EQ(cash(), 100);
  EXPECT_EQ(battle->revives, 0);
}

TEST_F(LostMenuFlow, ButtonsWaitForTheDefeatAnimationAndExitLeadsToTheStageScreen) {
  // The menu is built by hand because show() would already wait past the animation that this test
  // observes.
  auto menu = LostMenu::create();
  battle->addChild(menu, 1000);
  menu->initAnimation();
  EXPECT_EQ(audio->calls.back(), "playEffect music/menu/lost.mp3");
  driver->stepFrames(60);
  EXPECT_FALSE(menu->isLayerBuilt());
  ASSERT_TRUE(driver->stepUntil([&] { return menu->isLayerBuilt(); }, 60));
  EXPECT_EQ(driver->findWidget("exit_Button")->getOpacity(), 0);
  // The stage is noted in firstLevels by the time the layer stands, although the battle was lost.
  EXPECT_NE(UserProfileManager::loadProfile()->firstLevels.find("level2"), std::string::npos);
  driver->stepSeconds(0.5);
  EXPECT_EQ(driver->findWidget("exit_Button")->getOpacity(), 255);

  ASSERT_TRUE(driver->tapWidget("exit_Button"));
  // The layer leaves its parent during the tap, ahead of the scene change. The fixture's own
  // reference keeps the object alive, so it can still be queried here and at the end.
  EXPECT_EQ(battle->getParent(), nullptr);
  driver->stepSeconds(0.6);
  EXPECT_EQ(driver->runningSceneName(), "NewLevel");
  EXPECT_EQ(battle->revives, 0);
}

}  // namespace
