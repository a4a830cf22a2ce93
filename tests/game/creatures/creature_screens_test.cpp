// The creature grid, the team screen and the starter choice on their real layouts and tables:
// touches through the dispatcher as a finger's, the profile read back from the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/ui/label.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/creatures/base_scroll_view.h"
#include "game/screens/creatures/card.h"
#include "game/screens/creatures/creature_info.h"
#include "game/screens/creatures/select_box.h"
#include "game/screens/creatures/select_hero_menu.h"
#include "game/screens/creatures/team_menu.h"
#include "game/screens/creatures/touch_sprite.h"
#include "game/screens/ui/confirm.h"
#include "tests/game/base/base_test_env.h"

namespace {

// Fixture for the screens that read the stored roster. A typical test stores a profile, sets the
// stage name, opens a screen, sends touches through the driver and then compares locations() with
// the expected slots. The helpers that look up the front layer work on the running scene, so they
// need the matching screen to be showing.
class CreatureScreens : public basetest::BaseEnv {
 protected:
  void TearDown() override {
    // The tutorial counter is shared state that outlives a screen, so a step set by one test would
    // otherwise make the next test's screens place a hot spot.
    TutorialHelper::tutorialIndex() = -1;
    BaseEnv::TearDown();
  }

  // creature1 (species 12, cost 4) in slot 1, creature2 (24, cost 4) in slot 4, then the given
  // entries; level-1 player (limit 26).
  void storeRoster(const std::string& more, int level = 1) {
    // An entry reads id, species, level, location, points spent on attack, stamina and speed, then
    // ex. "creature3_56_10_3_2_1_3_1655" is species 56 at level 10 in slot 3 with 2, 1 and 3
    // points and ex 1655.
    storeProfile([&](UserProfile& p) {
      p.creatureList = UserProfileManager::StringToArray(
          "creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_0;" + more);
      p.creatureId = 20;
      p.userLevel = level;
    });
  }
  std::string locations() {
    // Gives the number after "creature" and the location, in list order with a trailing space
    // after every pair: creature11 in slot 2 adds "11:2 ". Location 0 means the creature is in no
    // slot.
    std::string out;
    eng::RefPtr<UserProfile> p = profile();
    // The local reference keeps the profile, and with it the list, alive for the whole loop.
    for (const auto& c : *p->creatureList)
      out += c->id.substr(8) + ":" + std::to_string(c->location) + " ";
    return out;
  }
  std::string dialogText() const {
    std::string text;
    // The text stays empty when no Confirm is in the tree, which is how a test sees that a dialog
    // has closed. With several open, the last one visited wins.
    driver->walk([&](eng::Node* n, int) {
      if (auto* c = dynamic_cast<Confirm*>(n)) text = c->getText();
    });
    return text;
  }
  template <class T>
  T* front() const {
    // The cast gives null when the scene's first child is of another type. The scene must have at
    // least one child.
    return dynamic_cast<T*>(driver->runningScene()->getChildren().front().get());
  }
  // Dereferences the front layer unchecked, so the selection has to be the running scene; check
  // the scene name first where a tap was meant to open it.
  BaseScrollView* grid() const { return front<SelectBox>()->getGrid(); }
  static eng::Vec2 centreOf(eng::Node* n) {
    // The middle is taken in the node's own space and then converted, so position, scale and
    // anchor are all accounted for. The node must already hang where it will be touched.
    const eng::Size s = n->getContentSize();
    return n->convertToWorldSpace({s.width / 2, s.height / 2});
  }
  void tapTile(int index) {
    // The index counts creatures in list order from 0. A tile scrolled far off screen does not
    // exist, and the assertion then ends this helper but not the calling test.
    TouchSprite* tile = grid()->tileOf(index);
    ASSERT_NE(tile, nullptr) << index;
    driver->tap(centreOf(tile));
    driver->stepSeconds(1);
  }
  TeamMenu* openTeam() {
    // The selection opened from the team reads this name to decide which screen its close button
    // leads to.
    Helper::selectStage() = "TeamMenu";
    return open<TeamMenu>(TeamMenu::scene());
  }
  // A long press on slot `from`'s card carried to `to` and released there.
  void dragCard(TeamMenu* team, int from, eng::Vec2 to) {
    // The hold is what separates a drag from a tap: a press released at once opens the replace
    // flow instead. The assertion below confirms that the card was picked up before the finger
    // moves.
    driver->press(team->slotTouchPoint(from));
    driver->stepSeconds(0.6);
    ASSERT_TRUE(team->isDragging());
    driver->move(to);
    driver->release(to);
    driver->stepFrames(2);
  }
};

// The limit applies to one move step and not to the distance from the press: six steps of 5 points
// travel 30 points and still click, while a single step of 5.01 cancels.
TEST_F(CreatureScreens, ATouchSpriteClicksUnlessOneMoveStepExceedsFivePoints) {
  eng::SpriteFrameCache::shared().addSpriteFramesWithFile("other.plist");
  struct Case {
    float step;
    int steps;
    bool click;
    float scale = 1.5f;  // the press mark sits at (-15, -15) at 1.5, else at (-20, -20)
  };
  for (const Case& c :
       {Case{5, 6, true}, Case{5.01f, 1, false}, Case{0, 0, true}, Case{0, 0, true, 1.0f}}) {
    int clicks = 0;
    auto sprite =
        TouchSprite::createWithPic("monsterUnder.png", 3, 1, [&](TouchSprite*) { ++clicks; });
    EXPECT_FLOAT_EQ(sprite->getScale(), 1.5f);
    sprite->setScale(c.scale);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(300, 300);
    screen->addChild(sprite);
    EXPECT_EQ(sprite->getRowIndex(), 3);
    EXPECT_EQ(sprite->getCellIndex(), 1);
    // Taken after the sprite has its scale, position and parent, since all three shift the world
    // point.
    eng::Vec2 at = centreOf(sprite.get());
    driver->press(at);
    ASSERT_NE(sprite->getChildByTag(TouchSprite::kClickedTag), nullptr);
    // The exact float comparison is fine here because 1.5 has an exact binary form and the value
    // is copied, not computed.
    const float mark = c.scale == 1.5f ? -15 : -20;
    EXPECT_EQ(sprite->getChildByTag(TouchSprite::kClickedTag)->getPosition(),
              eng::Vec2(mark, mark));
    for (int i = 0; i < c.steps; ++i) {
      at = at + eng::Vec2(c.step, 0);
      driver->move(at);
    }
    driver->release(at);
    EXPECT_EQ(clicks, c.click ? 1 : 0) << c.step;
    // The mark goes away on release whether or not the touch counted as a click.
    EXPECT_EQ(sprite->getChildByTag(TouchSprite::kClickedTag), nullptr);
    // Every case puts its sprite at the same point, so the old one must leave before the next
    // press. Its callback also refers to this round's counter, which ends with the loop body.
    sprite->removeFromParent();
  }
}

TEST_F(CreatureScreens, TheGridShowsTeamMarksGrowthMarkersAndBuildsOnlyVisibleColumns) {
  // The marker depends on points spent against the level. Both creatures are level 10: creature3
  // has spent 4 + 3 + 3 = 10 and gets none, creature4 has spent 4 + 3 + 2 = 9 and shows one.
  std::string many = "creature3_0_10_0_4_3_3_0;creature4_0_10_0_4_3_2_0;";
  // Fills the list far beyond one screen, so that the limit on live cells below really tests that
  // columns are built on demand.
  for (int i = 5; i < 300; ++i) many += "creature" + std::to_string(i) + "_0_1_0_1_0_0_0;";
  storeRoster(many);
  Helper::selectStage() = "FeedMenu";
  open<SelectBox>(SelectBox::scene());
  BaseScrollView* g = grid();
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->isRemoveMode());
  EXPECT_EQ(g->getTable()->numberOfCells(), 151u);  // 300 creatures
  EXPECT_LE(g->getTable()->liveCellCount(), 8u);
  ASSERT_NE(g->tileOf(0), nullptr);
  EXPECT_NE(g->tileOf(0)->getChildByTag(BaseScrollView::kUsedTag), nullptr);    // slot 1
  EXPECT_EQ(g->tileOf(2)->getChildByTag(BaseScrollView::kUsedTag), nullptr);    // no slot
  EXPECT_EQ(g->tileOf(2)->getChildByTag(BaseScrollView::kMarkerTag), nullptr);  // 10 of 10
  EXPECT_NE(g->tileOf(3)->getChildByTag(BaseScrollView::kMarkerTag), nullptr);  // 9 of 10
  EXPECT_EQ(g->tileOf(3)->getCreature()->id, "creature4");
  EXPECT_EQ(g->tileOf(250), nullptr);  // far off screen: not built
  EXPECT_TRUE(driver->widgetShown("selectRoot_Panel/tutorial_ImageView1"));  // tutorial not over
  EXPECT_FALSE(driver->widgetShown("store_Panel/select_Button"));
}

// A finger swiping across the tiles scrolls the grid and picks nothing; the columns that come in
// are built in the cells that went out.
TEST_F(CreatureScreens, ASwipeAcrossTheTilesScrollsTheGridAndPicksNothing) {
  // No gaps in the ids, so the tile at index i shows creature i + 1; index 16 is creature17.
  std::string many;
  for (int i = 3; i < 200; ++i) many += "creature" + std::to_string(i) + "_0_1_0_1_0_0_0;";
  storeRoster(many);
  Helper::selectStage() = "FeedMenu";
  // Cleared first because the selection is shared between screens; a leftover creature would look
  // like a pick made by the swipe.
  Helper::selectCreature() = nullptr;
  open<SelectBox>(SelectBox::scene());
  BaseScrollView* g = grid();
  ASSERT_NE(g, nullptr);
  // Counted before the swipe as the measure for reuse. One more cell is allowed afterwards, since
  // a scrolled grid can show part of a column at both edges.
  const size_t live = g->getTable()->liveCellCount();
  eng::Vec2 at = centreOf(g->tileOf(8));
  driver->press(at);
  // Each 20-point step is above the 5-point click limit, so the tile under the finger gives up its
  // click on the first move.
  for (int i = 0; i < 30; ++i) {  // 600 points to the left, 20 a step
    at = at - eng::Vec2(20, 0);
    driver->move(at);
  }
  driver->release(at);
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "SelectBox");
  EXPECT_EQ(Helper::selectCreature(), nullptr);
  // Looser than the finger's 600 points, so the exact scroll distance is left open.
  EXPECT_LT(g->getTable()->getContentOffset().x, -500);
  EXPECT_EQ(g->tileOf(0), nullptr);   // scrolled out
  ASSERT_NE(g->tileOf(16), nullptr);  // scrolled in
  EXPECT_EQ(g->tileOf(16)->getCreature()->id, "creature17");
  EXPECT_LE(g->getTable()->liveCellCount(), live + 1);
}

// The growth marker fades in and out for as long as the grid is shown: within any two seconds it
// is both nearly clear and nearly solid.
TEST_F(CreatureScreens, TheGrowthMarkerKeepsBlinking) {
  // Level 10 with 4 + 3 + 2 = 9 points spent leaves one point open, which is what makes the marker
  // appear on the third tile.
  storeRoster("creature3_0_10_0_4_3_2_0;");
  Helper::selectStage() = "FeedMenu";
  open<SelectBox>(SelectBox::scene());
  TouchSprite* tile = grid()->tileOf(2);
  ASSERT_NE(tile, nullptr);
  eng::Node* marker = tile->getChildByTag(BaseScrollView::kMarkerTag);
  ASSERT_NE(marker, nullptr);
  // Several rounds, because a marker that faded once and then stopped could pass the first round
  // but not the later ones.
  for (int round = 0; round < 3; ++round) {
    // Both start at the opposite end of the range, so the first sample replaces them. The 22
    // samples of 0.1 seconds cover 2.2 seconds, slightly more than the promised two.
    int lowest = 255, highest = 0;
    for (int i = 0; i < 22; ++i) {
      driver->stepSeconds(0.1);
      lowest = std::min(lowest, static_cast<int>(marker->getOpacity()));
      highest = std::max(highest, static_cast<int>(marker->getOpacity()));
    }
    EXPECT_LT(lowest, 30) << round;
    EXPECT_GT(highest, 225) << round;
  }
}

// The selection's close button goes back to the screen that asked, and stays for any other.
TEST_F(CreatureScreens, ClosingTheSelectionGoesBackToTheScreenThatAsked) {
  storeRoster("");
  struct Case {
    const char* stage;
    const char* back;
  };
  // FuseMenu is the case where the target differs from the stage name: it leads to the main menu.
  // With MainMenu as the stage the button does nothing and the selection stays in front.
  const Case cases[] = {{"FeedMenu", "FeedMenu"},
                        {"TeamMenu", "TeamMenu"},
                        {"FuseMenu", "MainMenu"},
                        {"MainMenu", "SelectBox"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    Helper::selectStage() = c.stage;
    // Both shared values are set again before every opening, since the screens of the previous
    // case may have changed them.
    Helper::currentCreature() = nullptr;
    open<SelectBox>(SelectBox::scene());
    ASSERT_TRUE(driver->tapWidget("selectRoot_Panel/close_Button")) << driver->lastError();
    driver->stepSeconds(1);
    EXPECT_EQ(driver->runningSceneName(), c.back);
    EXPECT_EQ(locations(), "1:1 2:4 ");
  }
}

TEST_F(CreatureScreens, TheStarterChoiceAddsExactlyOneDamoclesAfterACancelledArtemis) {
  storeProfile();
  open<SelectHeroMenu>(SelectHeroMenu::scene());
  const CreatureBaseData* damocles = Helper::creatureData(56);
  ASSERT_NE(damocles, nullptr);
  EXPECT_EQ(driver->widgetText("Damocles_Button/damage_LabelBMFont"),
            std::to_string(damocles->attack));
  // Life is ten times the stamina, the same factor the slot cards use.
  EXPECT_EQ(driver->widgetText("Damocles_Button/hp_LabelBMFont"),
            std::to_string(damocles->stamina * 10));
  ASSERT_TRUE(driver->tapWidget("Artemis_Button"));
  // Gives the dialog time to open; the same wait after cancelling lets it leave the tree.
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "确定选择 月光之意 吗?");
  ASSERT_TRUE(driver->tapWidget("cancel_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "");
  // Cancelling must leave the stored list as it was. A creature added too early would show here
  // and again in the count of three below.
  EXPECT_EQ(profile()->creatureList->size(), 2u);
  ASSERT_TRUE(driver->tapWidget("Damocles_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), "确定选择 达摩克利斯 吗?");
  ASSERT_TRUE(driver->tapWidget("confirm_Button"));
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "MainMenu");
  eng::RefPtr<UserProfile> p = profile();
  // Asserted and not just expected, because the next line reads the third entry.
  ASSERT_EQ(p->creatureList->size(), 3u);
  const OwnedCreature& hero = *p->creatureList->at(2);
  EXPECT_EQ(hero.id, "creature11");
  EXPECT_EQ(hero.category, 56);
  EXPECT_EQ(hero.level, 10);
  EXPECT_EQ(hero.ex, 1655);
  // The starter joins the roster but no slot; putting it in the team is a separate step.
  EXPECT_EQ(hero.location, 0);
  // The counter holds the last number given out, so it matches the new id creature11.
  EXPECT_EQ(p->creatureId, 11);
}

TEST_F(CreatureScreens, TheStartersDetailPopupShowsTheSpeciesAtLevelOneAndCloses) {
  storeProfile();
  open<SelectHeroMenu>(SelectHeroMenu::scene());
  ASSERT_TRUE(driver->tapWidget("IronshieldDetail_Button"));
  driver->stepSeconds(0.6);
  // The popup describes the species at level 1, although choosing the starter hands it over at
  // level 10.
  EXPECT_EQ(driver->widgetText("creatureName_Label"), Helper::creatureData(64)->name);
  EXPECT_EQ(driver->widgetText("under_ImageView/level_LabelBMFont"), "Lv 1");
  EXPECT_EQ(driver->widgetText("maxLevel_LabelBMFont"),
            "Max Lv " + std::to_string(Helper::creatureData(64)->maxLevel));
  EXPECT_EQ(driver->widgetText("upgradePoint_LabelBMFont"), "1");
  EXPECT_FALSE(driver->widgetShown("hero_ImageView"));
  ASSERT_TRUE(driver->tapWidget("close_Button"));
  driver->stepSeconds(0.7);
  int infos = 0;
  // Adds 1 for each popup found in the tree. A count of zero means the popup was removed and not
  // merely hidden.
  driver->walk([&](eng::Node* n, int) { infos += dynamic_cast<CreatureInfo*>(n) != nullptr; });
  EXPECT_EQ(infos, 0);
  EXPECT_EQ(driver->runningSceneName(), "SelectHeroMenu");
}

// Species 76 to 91 count as other; the checks sit on both sides of each end of that range.
TEST_F(CreatureScreens, TheDetailPopupsOtherSpeciesAndFullBar) {
  EXPECT_FALSE(CreatureInfo::isOther(75));
  EXPECT_TRUE(CreatureInfo::isOther(76));
  EXPECT_TRUE(CreatureInfo::isOther(91));
  EXPECT_FALSE(CreatureInfo::isOther(92));
  auto c = eng::make<OwnedCreature>();
  c->category = 80;
  c->level = Helper::creatureData(80)->maxLevel;
  // Almost no experience on purpose: at the highest level the bar must be full whatever this value
  // is.
  c->ex = 3;
  auto info = CreatureInfo::create();
  ASSERT_TRUE(info->initLayer(c.get()));
  screen->addChild(info);
  driver->stepFrames(1);
  EXPECT_EQ(driver->widgetPercent("exp_LoadingBar"), 100);
  EXPECT_EQ(driver->widgetText("under_ImageView/level_LabelBMFont"),
            "Lv " + std::to_string(c->level));
}

TEST_F(CreatureScreens, AFreshTeamShowsTwoCardsTwoHintsAndItsLeadership) {
  // Locations are not limited to the four slots in stored data, so the screen has to map a number
  // such as 7 to a slot.
  storeRoster("creature3_0_1_7_0_0_0_0;");
  TeamMenu* team = openTeam();
  // creature3's location 7 puts it in slot 4, over creature2's card.
  EXPECT_TRUE(team->isSlotUsed(1));
  EXPECT_FALSE(team->isSlotUsed(2));
  EXPECT_FALSE(team->isSlotUsed(3));
  ASSERT_TRUE(team->isSlotUsed(4));
  EXPECT_EQ(team->locationGetCard(4)->getCreature()->id, "creature3");
  // A number outside the slots still yields a card, here that of slot 1.
  EXPECT_EQ(team->locationGetCard(9), team->locationGetCard(1));
  // Three creatures of cost 4 make 12: creature2 still counts although its card is covered. The
  // limit is 25 plus the player's level of 1.
  EXPECT_EQ(driver->widgetText("teamMenu_Panel/cap_LabelBMFont"), "12/26");
  EXPECT_FALSE(driver->widgetShown("monsterBed1_ImageView/monsterSelect_Panel"));
  EXPECT_TRUE(driver->widgetShown("monsterBed2_ImageView/monsterSelect_Panel"));
  EXPECT_EQ(driver->widgetText("monsterBed1_ImageView/monsterSelect_Panel/click1_Button"), "");
  int hints = 0;
  // Searching backwards from position 0 can match only at the start, so this tests for names
  // beginning with "round".
  driver->walk(
      [&](eng::Node* n, int) { hints += n->getName().rfind("round", 0) == 0 && n->isVisible(); });
  EXPECT_EQ(hints, 2);
}

// A slot card's texts: Damocles (attack 32 + 3.74, stamina 14 + 1.62, speed 34 + 0.95 a level)
// at level 10 with 2, 1 and 3 points spent, and the regular Corpse beside it.
TEST_F(CreatureScreens, ASlotCardShowsNameStarsCostLevelAndFigures) {
  storeRoster("creature3_56_10_3_2_1_3_1655;");
  TeamMenu* team = openTeam();
  struct Case {
    int slot;
    const char* name;
    bool hero;
    int stars;
    const char* cost;
    const char* level;
    const char* maxLevel;
    const char* attack;
    const char* life;
    const char* speed;
  };
  // Attack loses its fraction: 71.4 shows as 71. Life loses it before the factor of ten: 31.2
  // becomes 31 and then 310, not 312. Speed is rounded to two places: 0.9656 shows as 0.97.
  const Case cases[] = {
      // 32 + 37.4 + 2; (14 + 16.2 + 1) x 10; 0.1 x sqrt(34 + 9.5 + 3) + 0.5
      {3, "达摩克利斯", true, 3, "16", "Lv 10", "MaxLv 30", "71", "310", "1.18"},
      // 15 + 1.36; (12 + 1) x 10; 0.1 x sqrt(21 + 0.68) + 0.5
      {1, "幼尸", false, 1, "4", "Lv 1", "MaxLv 20", "16", "130", "0.97"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Card* card = team->locationGetCard(c.slot);
    ASSERT_NE(card, nullptr);
    const std::string head = "monsterCard_Panel/cardHead_ImageView/";
    const std::string under = "monsterCard_Panel/under_ImageView/";
    auto text = [&](const std::string& name) {
      // A missing widget gives null, both casts then fail, and the fallback text makes the
      // comparison fail with a readable message instead of a crash.
      eng::Widget* w = card->widget(name);
      if (auto* l = dynamic_cast<eng::Label*>(w)) return l->getStringValue();
      if (auto* l = dynamic_cast<eng::LabelBMFont*>(w)) return l->getStringValue();
      return std::string("(no text)");
    };
    EXPECT_EQ(text("monsterCard_Panel/creatureName_Label"), c.name);
    EXPECT_EQ(card->widget(head + "hero_ImageView")->isVisible(), c.hero);
    // Runs over every star place, so surplus stars must be hidden as well as the earned ones
    // shown.
    for (int k = 1; k <= Card::kMaxStars; ++k)
      EXPECT_EQ(
          card->widget(head + "star_Panel/star" + std::to_string(k) + "_ImageView")->isVisible(),
          k <= c.stars)
          << k;
    EXPECT_EQ(text(head + "cap_LabelBMFont"), c.cost);
    EXPECT_EQ(text(under + "level_LabelBMFont"), c.level);
    EXPECT_EQ(text(under + "maxLevel_LabelBMFont"), c.maxLevel);
    EXPECT_EQ(text(under + "attack_LabelBMFont"), c.attack);
    EXPECT_EQ(text(under + "life_LabelBMFont"), c.life);
    EXPECT_EQ(text(under + "speed_LabelBMFont"), c.speed);
  }
}

TEST_F(CreatureScreens, AnEmptyTeamShowsFourHintsAndZeroLeadership) {
  storeProfile([](UserProfile& p) {
    // The reference is const but the creature it points to is not, so this takes everyone out of
    // the team in the profile about to be stored.
    for (const auto& c : *p.creatureList) c->location = 0;
  });
  openTeam();
  EXPECT_EQ(driver->widgetText("teamMenu_Panel/cap_LabelBMFont"), "0/26");
  for (int s = 1; s <= 4; ++s)
    EXPECT_TRUE(
        driver->widgetShown("monsterBed" + std::to_string(s) + "_ImageView/monsterSelect_Panel"));
}

TEST_F(CreatureScreens, PlacingACreatureInAnEmptyBed) {
  storeRoster("creature3_56_10_0_0_0_0_1655;");
  openTeam();
  ASSERT_TRUE(driver->tapWidget("click2_Button")) << driver->lastError();
  driver->stepSeconds(1);
  ASSERT_EQ(driver->runningSceneName(), "SelectBox");
  // An empty bed has no creature to hand over, so a placeholder with the id "NULL" carries the
  // slot number to the selection. With nothing to take out, the grid offers no remove tile.
  EXPECT_EQ(Helper::currentCreature()->id, "NULL");
  EXPECT_EQ(Helper::currentCreature()->location, 2);
  EXPECT_FALSE(grid()->isRemoveMode());
  tapTile(2);
  EXPECT_EQ(driver->runningSceneName(), "TeamMenu");
  EXPECT_EQ(locations(), "1:1 2:4 3:2 ");
  // 4 + 4 for the first two creatures and 16 for Damocles.
  EXPECT_EQ(driver->widgetText("teamMenu_Panel/cap_LabelBMFont"), "24/26");
}

TEST_F(CreatureScreens, ReplacingAndRemovingThroughAShortPressOnACard) {
  storeRoster("creature3_0_1_0_0_0_0_0;");
  TeamMenu* team = openTeam();
  driver->tap(team->slotTouchPoint(4));  // released at once: the replace flow
  driver->stepSeconds(1);
  ASSERT_EQ(driver->runningSceneName(), "SelectBox");
  ASSERT_TRUE(grid()->isRemoveMode());
  ASSERT_NE(grid()->removeTile(), nullptr);
  // Index 2 is still the third creature although the remove tile is shown, so that tile does not
  // shift the numbering. The new creature takes slot 4 and the old one drops to location 0.
  tapTile(2);
  EXPECT_EQ(driver->runningSceneName(), "TeamMenu");
  EXPECT_EQ(locations(), "1:1 2:0 3:4 ");

  // The earlier pointer belongs to a scene that has since been replaced, so the layer must be
  // fetched again.
  team = front<TeamMenu>();
  driver->tap(team->slotTouchPoint(1));
  driver->stepSeconds(1);
  ASSERT_EQ(driver->runningSceneName(), "SelectBox");
  driver->tap(centreOf(grid()->removeTile()));
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "TeamMenu");
  EXPECT_EQ(locations(), "1:0 2:0 3:4 ");
}

TEST_F(CreatureScreens, TheSlotsOwnCreatureChangesNothingAndStays) {
  storeRoster("");
  TeamMenu* team = openTeam();
  driver->tap(team->slotTouchPoint(1));
  driver->stepSeconds(1);
  // Tile 0 is creature1, the very creature in the slot that was tapped.
  tapTile(0);
  EXPECT_EQ(driver->runningSceneName(), "SelectBox");
  EXPECT_EQ(locations(), "1:1 2:4 ");
}

TEST_F(CreatureScreens, AJoinOverTheLeadershipLimitIsRefused) {
  // The team already costs 4 + 4 + 16 = 24, which leaves 2 points below the limit, too few for
  // creature4.
  storeRoster("creature3_56_10_2_0_0_0_1655;creature4_52_10_0_0_0_0_1655;");
  openTeam();
  EXPECT_EQ(driver->widgetText("teamMenu_Panel/cap_LabelBMFont"), "24/26");
  ASSERT_TRUE(driver->tapWidget("click3_Button"));
  driver->stepSeconds(1);
  tapTile(3);
  EXPECT_EQ(dialogText(), "统御力不足!");
  EXPECT_EQ(driver->runningSceneName(), "SelectBox");
  EXPECT_EQ(locations(), "1:1 2:4 3:2 4:0 ");
}

// A server copy may hold another capacity: the label shows it, the join check keeps 25.
TEST_F(CreatureScreens, TheLabelShowsTheStoredCapacityWhileTheJoinCheckKeepsTwentyFive) {
  storeRoster("creature3_56_10_2_0_0_0_1655;creature4_52_10_0_0_0_0_1655;");
  eng::RefPtr<UserProfile> p = profile();
  // The label adds the player's level to the stored value, 40 + 1 = 41. Going by the label 17
  // points would be free, yet the join is refused.
  p->userCost = 40;
  UserProfileManager::saveProfile(p.get());
  openTeam();
  EXPECT_EQ(driver->widgetText("teamMenu_Panel/cap_LabelBMFont"), "24/41");
  ASSERT_TRUE(driver->tapWidget("click3_Button"));
  driver->stepSeconds(1);
  tapTile(3);
  EXPECT_EQ(dialogText(), "统御力不足!");
  EXPECT_EQ(locations(), "1:1 2:4 3:2 4:0 ");
}

TEST_F(CreatureScreens, DraggingACardSwapsMovesOrPutsItBack) {
  storeRoster("creature3_0_1_3_0_0_0_0;");
  TeamMenu* team = openTeam();
  // Onto slot 3's card: a swap, whatever the leadership.
  dragCard(team, 1, team->slotTouchPoint(3));
  EXPECT_EQ(locations(), "1:3 2:4 3:1 ");
  EXPECT_EQ(dialogText(), "");
  // Onto the empty bed of slot 2: a move.
  const eng::Rect bed = team->bedRect(2);
  dragCard(team, 1, {bed.midX(), bed.midY()});
  EXPECT_EQ(locations(), "1:3 2:4 3:2 ");
  EXPECT_FALSE(team->isSlotUsed(1));
  EXPECT_TRUE(team->isSlotUsed(2));
  // Released over nothing: back where it was, nothing saved.
  const eng::Vec2 origin = team->locationGetCard(2)->getPosition();
  dragCard(team, 2, {512, 720});
  EXPECT_EQ(locations(), "1:3 2:4 3:2 ");
  EXPECT_EQ(team->locationGetCard(2)->getPosition(), origin);
  EXPECT_EQ(driver->runningSceneName(), "TeamMenu");
}

TEST_F(CreatureScreens, TheTeamsTutorialStepsAndTheGrids) {
  storeProfile([](UserProfile& p) {
    auto hero = eng::make<OwnedCreature>();
    hero->id = "creature11";
    hero->category = 56;
    p.creatureList->push_back(hero);
  });
  // Set before the screen opens, since placing a step also advances the counter. The path here is
  // 1 to 2 in the team, 2 to 4 in the selection and 4 to 5 back in the team.
  TutorialHelper::tutorialIndex() = 1;
  TeamMenu* team = openTeam();
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 2);
  EXPECT_TRUE(driver->widgetShown("teamRoot_Panel/tutorial_ImageView1"));
  ASSERT_NE(team->getChildByTag(TutorialHelper::kHotSpotTag), nullptr);
  // The taps use the hot spots' centres in design coordinates, which match the screen as long as
  // the window is no wider than the design.
  driver->tap({645, 405});
  driver->stepSeconds(1);
  ASSERT_EQ(driver->runningSceneName(), "SelectBox");
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 4);
  driver->tap({345, 458});
  driver->stepSeconds(1);
  ASSERT_EQ(driver->runningSceneName(), "TeamMenu");
  EXPECT_EQ(locations(), "1:1 2:4 11:2 ");
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 5);
  EXPECT_TRUE(driver->widgetShown("tutorial_ImageView3"));
  driver->tap({132, 49});
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "MainMenu");

  TutorialHelper::tutorialIndex() = 15;
  Helper::selectStage() = "FeedMenu";
  open<SelectBox>(SelectBox::scene());
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 17);
  // Step 15's tap feeds the third creature, whatever tile lies under the hot spot.
  Helper::selectCreature() = nullptr;
  driver->tap({345, 458});
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "FeedMenu");
  ASSERT_NE(Helper::selectCreature(), nullptr);
  EXPECT_EQ(Helper::selectCreature()->id, "creature11");
  EXPECT_EQ(locations(), "1:1 2:4 11:2 ");
}

// Each step these screens place, on a window wider than the design (offset 171): the hot spot's
// centre and size, the hand's place and scale, and the counter after placing.
TEST_F(CreatureScreens, TheirTutorialStepsSitWhereTheTablePutsThemOnAWideWindow) {
  // The screen goes before the driver it was shown by, and the old driver before the new one is
  // made. Assignment alone would build the second driver while the first still exists.
  screen.reset();
  driver.reset();
  // The extra width is split evenly: (1366 - 1024) / 2 = 171 points on either side.
  driver = std::make_unique<eng::TestDriver>(eng::Size{1366, 768});
  driver->director().runWithScene(eng::Scene::create());
  storeProfile();
  struct Case {
    int step;
    const char* screen;
    eng::Vec2 centre;
    eng::Size size;
    float scale;
    float handY;  // the hand's height: the centre's plus the pointer offset
    int after;
  };
  // The centres are the design points tapped in the tutorial test above, moved right by 171. The
  // hand differs from the centre in step 1 alone, where it sits 25 points lower and at double
  // scale.
  const Case cases[] = {
      {1, "TeamMenu", {171 + 645, 405}, {165, 165}, 2.0f, 380, 2},
      {4, "TeamMenu", {171 + 132, 49}, {88, 90}, 1.0f, 49, 5},
      {2, "SelectBox", {171 + 345, 458}, {112, 113}, 1.0f, 458, 4},
      {15, "SelectBox", {171 + 345, 458}, {112, 113}, 1.0f, 458, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    TutorialHelper::tutorialIndex() = c.step;
    Helper::selectStage() = "TeamMenu";
    Helper::currentCreature() = nullptr;
    eng::Node* layer = nullptr;
    if (std::string(c.screen) == "TeamMenu") {
      layer = open<TeamMenu>(TeamMenu::scene());
    } else {
      // In the selection the hot spot and the hand are children of the grid, while the team screen
      // holds them itself.
      layer = open<SelectBox>(SelectBox::scene())->getGrid();
    }
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(TutorialHelper::tutorialIndex(), c.after);
    eng::Node* spot = layer->getChildByTag(TutorialHelper::kHotSpotTag);
    eng::Node* hand = layer->getChildByTag(TutorialHelper::kHandTag);
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(spot->getPosition(), c.centre);
    // The spot is a holder placed at the centre; its single child carries the touch size.
    ASSERT_EQ(spot->getChildren().size(), 1u);
    EXPECT_EQ(spot->getChildren().front()->getContentSize(), c.size);
    EXPECT_EQ(hand->getPosition(), eng::Vec2(c.centre.x, c.handY));
    EXPECT_FLOAT_EQ(hand->getScale(), c.scale);
  }
}

TEST_F(CreatureScreens, TheBottomBannerLeadsToTheTeam) {
  storeProfile();
  // Starts from another name, so the last check proves that the button itself sets the stage. The
  // selection needs it to find its way back to the team.
  Helper::selectStage() = "MainMenu";
  open<MainMenu>(MainMenu::scene());
  ASSERT_TRUE(driver->tapWidget("teamRoom_Button"));
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "TeamMenu");
  EXPECT_EQ(Helper::selectStage(), "TeamMenu");
}

}  // namespace
