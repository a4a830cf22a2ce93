// Evolution from the feeding screen: the choice popup, heroes keeping level and exp, refusals.
#include <gtest/gtest.h>

#include "game/screens/creatures/evolution_menu.h"
#include "game/screens/creatures/feed_menu.h"
#include "tests/game/growth/growth_test_env.h"

namespace {

// Each test stores a roster and a purse, chooses a creature, opens the feeding screen and taps
// evolve. Results are read from the stored profile, and from the widgets where the screen itself
// matters.
class EvolutionScreenTest : public growthtest::GrowthEnv {
 protected:
  FeedMenu* openFeed() { return open<FeedMenu>(FeedMenu::scene()); }
  // Searches the whole node tree, so a null result means that no choice popup is open.
  EvolutionMenu* choice() const {
    EvolutionMenu* found = nullptr;
    driver->walk([&](eng::Node* n, int) {
      if (auto* m = dynamic_cast<EvolutionMenu*>(n)) found = m;
    });
    return found;
  }
  // Plenty of every stone and `gold`.
  static std::function<void(UserProfile&)> rich(int gold) {
    // `gold` is captured by value because the function runs after rich() has returned. The ten
    // stones of each colour are the base for the amounts left over in the tests.
    return [gold](UserProfile& p) {
      p.gold = gold;
      p.stuffGreen = p.stuffBlue = p.stuffPurple = p.stuffRed = 10;
    };
  }
};

TEST_F(EvolutionScreenTest, ARegularCreatureEvolvesAtItsCapAndStartsAtLevelOne) {
  // Species 2 (cap 40, five third-grade stones, 40000 gold) becomes species 4.
  storeRoster({{0, 5}, {2, 40, 2, 5, 5, 5}}, rich(40000));
  choose("creature2");
  openFeed();
  ASSERT_TRUE(driver->widgetBright("evolution_Button"));
  ASSERT_TRUE(driver->tapWidget("evolution_Button"));
  // The price is taken and the creature changed at the tap, before the effect ends. Exactly 40000
  // gold leaves 0, and 10 - 5 stones leave 5.
  EXPECT_EQ(profile()->gold, 0);
  EXPECT_EQ(profile()->stuffPurple, 5);
  eng::RefPtr<OwnedCreature> c = stored("creature2");
  EXPECT_EQ(c->category, 4);
  EXPECT_EQ(c->level, 1);
  EXPECT_EQ(c->ex, 0);
  EXPECT_EQ(c->location, 2);
  EXPECT_EQ(c->addDamage + c->addHp + c->addSpeed, 0);
  EXPECT_EQ(profile()->creatureList->at(1)->id, "creature2");  // at the same place
  // The screen takes no touch while the effect plays, then is rebuilt on the new creature
  // after 1.7 s.
  EXPECT_FALSE(driver->tapWidget("healthUp_Button"));
  // 1.5 s is still short of the rebuild, so the label shows the old level although the store
  // already holds the new creature. Another 0.3 s makes 1.8 s and passes it.
  driver->stepSeconds(1.5);
  EXPECT_EQ(driver->widgetText("level_LabelBMFont"), "Lv 40");  // not rebuilt yet
  driver->stepSeconds(0.3);
  EXPECT_EQ(driver->runningSceneName(), FeedMenu::kName);
  ASSERT_TRUE(Helper::selectCreature());
  EXPECT_EQ(Helper::selectCreature()->category, 4);
  EXPECT_EQ(driver->widgetText("level_LabelBMFont"), "Lv 1");
}

TEST_F(EvolutionScreenTest, OneLevelBelowTheCapOrWithoutSuccessorNothingHappens) {
  struct Case {
    int species, level;
  };
  // Species 2 is one level short of its cap of 40; the other three have no successor. Gold and
  // stones are plentiful, so the price cannot be what stops them.
  for (const Case& k : {Case{2, 39}, Case{4, 60}, Case{51, 99}, Case{76, 99}}) {
    SCOPED_TRACE(testing::Message() << "species " << k.species << " level " << k.level);
    storeRoster({{k.species, k.level}}, rich(1000000));
    choose("creature1");
    openFeed();
    driver->tapWidget("evolution_Button");  // may be greyed: then the tap is refused
    // Longer than the 1.7 s of the effect, so a late change would be seen too.
    driver->stepSeconds(2);
    EXPECT_EQ(stored("creature1")->category, k.species);
    EXPECT_EQ(profile()->gold, 1000000);
    EXPECT_EQ(choice(), nullptr);
  }
}

// Species 1 has two successors, so the tap opens a choice instead of evolving at once. Nothing is
// paid until a branch is confirmed.
TEST_F(EvolutionScreenTest, TheForkOffersTwoAndClosingCostsNothing) {
  storeRoster({{1, 30}}, rich(12000));
  choose("creature1");
  openFeed();
  ASSERT_TRUE(driver->tapWidget("evolution_Button"));
  ASSERT_NE(choice(), nullptr);
  EXPECT_EQ(choice()->first(), 2);
  EXPECT_EQ(choice()->second(), 3);
  EXPECT_EQ(driver->widgetText("creatureName_Label1"), Helper::creatureData(2)->name);
  EXPECT_EQ(driver->widgetText("creatureName_Label2"), Helper::creatureData(3)->name);
  // The second name is tried only if the first tap fails, so at most one of the two taps succeeds.
  ASSERT_TRUE(driver->tapWidget("EvolutionMenu_UILayer/close_Button") ||
              driver->tapWidget("close_Button"));
  driver->stepFrames(2);
  EXPECT_EQ(choice(), nullptr);
  EXPECT_EQ(profile()->gold, 12000);
  EXPECT_EQ(profile()->stuffBlue, 10);
  EXPECT_EQ(stored("creature1")->category, 1);

  // Opening the choice again on the same screen shows that closing it left the evolution
  // available. The branch costs all 12000 gold and 10 - 6 = 4 blue stones.
  ASSERT_TRUE(driver->tapWidget("evolution_Button"));
  ASSERT_TRUE(driver->tapWidget("confirm_Button1"));
  EXPECT_EQ(profile()->gold, 0);
  EXPECT_EQ(profile()->stuffBlue, 6);
  eng::RefPtr<OwnedCreature> c = stored("creature1");
  EXPECT_EQ(c->category, 2);
  EXPECT_EQ(c->level, 1);
  EXPECT_EQ(c->ex, 0);
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), FeedMenu::kName);
}

// The choice's other buttons: each branch's details at level 1 over the popup, the right branch
// (species 3 for species 1's price) and the book.
TEST_F(EvolutionScreenTest, TheChoicesDetailsRightBranchAndBook) {
  storeRoster({{1, 30}}, rich(12000));
  choose("creature1");
  openFeed();
  ASSERT_TRUE(driver->tapWidget("evolution_Button"));
  struct Case {
    const char* button;
    int species;
  };
  for (const Case& k : {Case{"info_Button1", 2}, Case{"info_Button2", 3}}) {
    SCOPED_TRACE(k.button);
    ASSERT_TRUE(driver->tapWidget(k.button));
    driver->stepSeconds(0.6);
    ASSERT_EQ(countNamed("CreatureInfo"), 1);
    // The prefix keeps the lookup inside the details popup, since the choice stays open beneath
    // it.
    EXPECT_EQ(driver->widgetText("CreatureInfo_UILayer/creatureName_Label"),
              Helper::creatureData(k.species)->name);
    EXPECT_EQ(driver->widgetText("CreatureInfo_UILayer/under_ImageView/level_LabelBMFont"), "Lv 1");
    ASSERT_TRUE(driver->tapWidget("CreatureInfo_UILayer/close_Button"));
    driver->stepSeconds(0.7);
    EXPECT_EQ(countNamed("CreatureInfo"), 0);
    // Closing the details must return to the choice, because the next round and the confirm button
    // need it.
    ASSERT_NE(choice(), nullptr);
  }
  EXPECT_EQ(profile()->gold, 12000);
  ASSERT_TRUE(driver->tapWidget("confirm_Button2"));
  EXPECT_EQ(profile()->gold, 0);
  EXPECT_EQ(profile()->stuffBlue, 6);
  EXPECT_EQ(stored("creature1")->category, 3);
  EXPECT_EQ(stored("creature1")->level, 1);
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), FeedMenu::kName);

  // The first part spent the gold and turned the creature into species 3, so the roster and purse
  // are stored anew.
  storeRoster({{1, 30}}, rich(12000));
  choose("creature1");
  openFeed();
  ASSERT_TRUE(driver->tapWidget("evolution_Button"));
  // The button without a number leads to the book, and leaving this way costs nothing.
  ASSERT_TRUE(driver->tapWidget("info_Button"));
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "EncyclopediaMenu");
  EXPECT_EQ(profile()->gold, 12000);
}

TEST_F(EvolutionScreenTest, AHeroKeepsLevelThirtyAndItsExp) {
  // The extra 17 puts the exp above the bare threshold of level 30, so a value recomputed from the
  // level would not pass for the kept one.
  const int ex = Helper::getCreatureExFromLevel(30) + 17;
  storeRoster({{52, 30, 1, 10, 10, 10, ex}}, rich(20000));
  choose("creature1");
  openFeed();
  ASSERT_TRUE(driver->tapWidget("evolution_Button"));
  // A hero with one successor evolves at the tap, without a choice popup.
  eng::RefPtr<OwnedCreature> c = stored("creature1");
  EXPECT_EQ(c->category, 53);
  EXPECT_EQ(c->level, 30);
  EXPECT_EQ(c->ex, ex);
  EXPECT_EQ(c->location, 1);
  // The spent points go back to 0 from ten each, although level, exp and team slot are kept.
  EXPECT_EQ(c->addDamage + c->addHp + c->addSpeed, 0);
  EXPECT_EQ(profile()->stuffBlue, 5);
}

TEST_F(EvolutionScreenTest, ShortStonesOrGoldDimTheButton) {
  storeRoster({{2, 40}}, [](UserProfile& p) {
    // The gold covers the price of 40000 exactly and the purple stones are one short of five, so
    // the stones alone dim the button.
    p.gold = 40000;
    p.stuffPurple = 4;
  });
  choose("creature1");
  openFeed();
  // Brightness and touch are separate states: a button that was only dimmed could still take the
  // tap.
  EXPECT_FALSE(driver->widgetBright("evolution_Button"));
  EXPECT_FALSE(driver->widgetTouchEnabled("evolution_Button"));
}

}  // namespace
