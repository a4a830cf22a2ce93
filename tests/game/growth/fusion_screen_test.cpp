// Fusion in the fuse popup: the preview, the transfer with the building's multiplier, the
// multi-select list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/ui/table_view.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/creatures/fuse_menu.h"
#include "game/screens/creatures/fuse_select_box.h"
#include "tests/game/growth/growth_test_env.h"

namespace {

class FusionScreenTest : public growthtest::GrowthEnv {
 protected:
  void SetUp() override {
    GrowthEnv::SetUp();
    // Consumed at level 1 (53 exp) species 76 gives 34 and species 77 gives 33.
    const_cast<CreatureBaseData*>(Helper::creatureData(76))->fuseBaseEx = -19;
    const_cast<CreatureBaseData*>(Helper::creatureData(77))->fuseBaseEx = -20;
  }
  // The hub as the player finds it back from a creature picker: the fuse popup stands again.
  FuseMenu* reopen() {
    Helper::selectStage() = FuseMenu::kStage;
    MainMenu* hub = open<MainMenu>(MainMenu::scene());
    return hub ? dynamic_cast<FuseMenu*>(hub->getChildByTag(MainMenu::kPopupTag)) : nullptr;
  }
  std::vector<float> consumedHeadsX() const {
    std::vector<float> xs;
    driver->walk([&](eng::Node* n, int) {
      if (n->getName() == "consumedHead_Button") xs.push_back(n->getPosition().x);
    });
    return xs;
  }
  // The receiver creature1 (species 0, level 3, in the team) and three to consume.
  void storeFusion(int gold) {
    storeRoster({{0, 3, 1}, {76, 1}, {76, 1}, {77, 1}, {0, 9, 2}}, [gold](UserProfile& p) {
      p.buildingFuse = 5;  // x 1.5
      p.gold = gold;
    });
  }
};

TEST_F(FusionScreenTest, ThreeConsumedWorth101GiveTheReceiver151) {
  storeFusion(1000);
  choose("creature1");
  const int exBefore = stored("creature1")->ex;
  // The receiver ticked as well changes nothing: it never consumes itself.
  Helper::fuseCreatureList() = "creature2_creature3_creature1_creature4_";
  FuseMenu* fuse = reopen();
  ASSERT_NE(fuse, nullptr);
  EXPECT_EQ(fuse->preview().expTotal, 101);
  EXPECT_EQ(driver->widgetText("exp_TextArea"), "151");
  EXPECT_EQ(driver->widgetText("gold_TextArea"), "75");  // (17 + 17 + 16) x 1.5
  EXPECT_EQ(driver->widgetText("beforeLv_TextArea"), "Lv 3");
  EXPECT_EQ(consumedHeadsX(), (std::vector<float>{710, 740, 770}));
  EXPECT_FALSE(driver->widgetShown("consumeMonster_Button"));
  EXPECT_FALSE(driver->widgetShown("expMonster_Button"));
  EXPECT_EQ(countNamed("receiverHead_Button"), 1);

  ASSERT_TRUE(driver->tapWidget("transfer_Button"));
  eng::RefPtr<UserProfile> p = profile();
  EXPECT_EQ(p->gold, 1000 - 75);
  ASSERT_EQ(p->creatureList->size(), 2u);  // three fused into one; the other team member stays
  EXPECT_EQ(stored("creature1")->ex, exBefore + 151);
  EXPECT_EQ(stored("creature1")->level, Helper::getCreatureLevel(0, exBefore + 151));
  EXPECT_TRUE(Helper::fuseCreatureList().empty());
  driver->stepSeconds(1.2);  // the popup is rebuilt on the new state
  EXPECT_EQ(countNamed("FuseMenu"), 1);
  EXPECT_TRUE(consumedHeadsX().empty());
  EXPECT_EQ(driver->widgetText("afterLv_TextArea"),
            "Lv " + std::to_string(stored("creature1")->level));
}

TEST_F(FusionScreenTest, ShortGoldIsRefusedAndChangesNothing) {
  storeFusion(74);
  choose("creature1");
  Helper::fuseCreatureList() = "creature2_creature3_creature4_";
  ASSERT_NE(reopen(), nullptr);
  ASSERT_TRUE(driver->tapWidget("transfer_Button"));
  driver->stepSeconds(0.6);
  EXPECT_EQ(dialogText(), FuseMenu::kNoGold);
  EXPECT_EQ(profile()->gold, 74);
  EXPECT_EQ(profile()->creatureList->size(), 5u);
}

TEST_F(FusionScreenTest, WithoutReceiverOrTicksTheTransferDoesNothing) {
  storeFusion(1000);
  Helper::selectCreature() = nullptr;
  Helper::fuseCreatureList() = "creature2_";
  ASSERT_NE(reopen(), nullptr);
  driver->tapWidget("transfer_Button");
  driver->stepSeconds(1.2);
  EXPECT_EQ(profile()->creatureList->size(), 5u);
  EXPECT_EQ(profile()->gold, 1000);
}

TEST_F(FusionScreenTest, ClosingForgetsTheChoices) {
  storeFusion(1000);
  choose("creature1");
  Helper::fuseCreatureList() = "creature2_";
  ASSERT_NE(reopen(), nullptr);
  ASSERT_TRUE(driver->tapWidget("fuse_Panel/close_Button") || driver->tapWidget("close_Button"));
  driver->stepSeconds(0.6);
  EXPECT_TRUE(Helper::fuseCreatureList().empty());
  EXPECT_FALSE(Helper::selectCreature());
  EXPECT_EQ(Helper::selectStage(), "");
}

// A consumed head reopens the multi-select list with the earlier ticks discarded; closing the
// list forgets what it ticked and goes back to the hub, whose popup then asks for creatures again.
TEST_F(FusionScreenTest, ReopeningTheConsumeListDiscardsTheTicksAndClosingItForgetsThem) {
  storeFusion(1000);
  choose("creature1");
  Helper::fuseCreatureList() = "creature2_creature3_";
  Helper::isSelect() = false;
  ASSERT_NE(reopen(), nullptr);
  ASSERT_EQ(consumedHeadsX().size(), 2u);
  ASSERT_TRUE(driver->tapWidget("consumedHead_Button"));
  driver->stepSeconds(1);
  ASSERT_EQ(driver->runningSceneName(), FuseSelectBox::kName);
  EXPECT_TRUE(Helper::fuseCreatureList().empty());
  EXPECT_TRUE(Helper::isSelect());
  EXPECT_EQ(Helper::selectStage(), FuseMenu::kStage);
  auto* box = dynamic_cast<FuseSelectBox*>(driver->runningScene()->getChildren().front().get());
  ASSERT_NE(box, nullptr);
  for (unsigned i : {1u, 2u})
    EXPECT_EQ(box->getGrid()->tileOf(i)->getChildByTag(FuseScrollView::kTickTag), nullptr) << i;
  eng::Node* tile = box->getGrid()->tileOf(3);
  ASSERT_NE(tile, nullptr);
  const eng::Size size = tile->getContentSize();
  driver->tap(tile->convertToWorldSpace({size.width / 2, size.height / 2}));
  driver->stepFrames(1);
  EXPECT_EQ(Helper::fuseCreatureList(), "creature4_");
  ASSERT_TRUE(driver->tapWidget("selectRoot_Panel/close_Button"));
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "MainMenu");
  EXPECT_TRUE(Helper::fuseCreatureList().empty());
  EXPECT_TRUE(driver->widgetShown("consumeMonster_Button"));
  EXPECT_TRUE(consumedHeadsX().empty());
  EXPECT_EQ(profile()->creatureList->size(), 5u);
}

TEST_F(FusionScreenTest, TheMultiSelectGridBuildsOnlyVisibleColumns) {
  std::vector<growthtest::Entry> many(1000, growthtest::Entry{0, 5});
  storeRoster(many);
  Helper::isSelect() = true;
  auto* box = open<FuseSelectBox>(FuseSelectBox::scene());
  ASSERT_NE(box, nullptr);
  FuseScrollView* grid = box->getGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->numberOfCellsInTableView(grid->table()), 500u);
  int cells = 0;
  driver->walk(
      [&](eng::Node* n, int) { cells += dynamic_cast<eng::TableViewCell*>(n) != nullptr; });
  EXPECT_LE(cells, 10);
  EXPECT_GE(cells, 5);
}

TEST_F(FusionScreenTest, TickingSkipsTeamMembersAndUntickingRemoves) {
  storeRoster({{0, 5, 1}, {0, 5}, {0, 5}});
  Helper::isSelect() = true;
  auto* box = open<FuseSelectBox>(FuseSelectBox::scene());
  FuseScrollView* grid = box->getGrid();
  for (unsigned i : {0u, 1u, 2u, 1u}) {
    eng::Node* tile = grid->tileOf(i);
    ASSERT_NE(tile, nullptr) << i;
    const eng::Size size = tile->getContentSize();
    driver->tap(tile->convertToWorldSpace({size.width / 2, size.height / 2}));
    driver->stepFrames(1);
  }
  EXPECT_EQ(Helper::fuseCreatureList(), "creature3_");
  EXPECT_EQ(grid->selection(), "creature3_");
  // The tick stands at the ticked tile's corner only.
  EXPECT_EQ(grid->tileOf(0)->getChildByTag(FuseScrollView::kTickTag), nullptr);
  EXPECT_EQ(grid->tileOf(1)->getChildByTag(FuseScrollView::kTickTag), nullptr);
  eng::Node* tick = grid->tileOf(2)->getChildByTag(FuseScrollView::kTickTag);
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->getPosition(), eng::Vec2(70, 70));
  // The ticks stay when the player confirms the choice.
  ASSERT_TRUE(driver->tapWidget("store_Panel/select_Button"));
  driver->stepSeconds(1);
  EXPECT_EQ(Helper::fuseCreatureList(), "creature3_");
}

// Outside a choice (the storage's list) a tap opens the creature's detail popup and ticks
// nothing.
TEST_F(FusionScreenTest, OutsideAChoiceATileOpensTheDetailPopup) {
  storeRoster({{0, 5}, {76, 7}});
  Helper::isSelect() = false;
  auto* box = open<FuseSelectBox>(FuseSelectBox::scene());
  ASSERT_NE(box, nullptr);
  eng::Node* tile = box->getGrid()->tileOf(1);
  ASSERT_NE(tile, nullptr);
  const eng::Size size = tile->getContentSize();
  driver->tap(tile->convertToWorldSpace({size.width / 2, size.height / 2}));
  driver->stepSeconds(0.6);
  ASSERT_EQ(countNamed("CreatureInfo"), 1);
  EXPECT_EQ(driver->widgetText("CreatureInfo_UILayer/creatureName_Label"),
            Helper::creatureData(76)->name);
  EXPECT_EQ(driver->widgetText("CreatureInfo_UILayer/under_ImageView/level_LabelBMFont"), "Lv 7");
  EXPECT_EQ(tile->getChildByTag(FuseScrollView::kTickTag), nullptr);
  EXPECT_TRUE(Helper::fuseCreatureList().empty());
}

// The list loads its tiles' sheets itself: opened after the head and tile sheets were dropped,
// its tiles and heads still have their frames (a missing one is a placeholder of another size).
TEST_F(FusionScreenTest, TheListLoadsTheSheetsOfItsTiles) {
  storeRoster({{0, 5}, {76, 5}});
  Helper::isSelect() = true;
  for (const char* sheet : {"head.plist", "other.plist"})
    eng::SpriteFrameCache::shared().removeSpriteFramesFromFile(sheet);
  ASSERT_EQ(eng::SpriteFrameCache::shared().getSpriteFrame("monsterUnder.png"), nullptr);
  auto* box = open<FuseSelectBox>(FuseSelectBox::scene());
  ASSERT_NE(box, nullptr);
  eng::Node* tile = box->getGrid()->tileOf(1);
  ASSERT_NE(tile, nullptr);
  const eng::SpriteFrame* frame =
      eng::SpriteFrameCache::shared().getSpriteFrame("monsterUnder.png");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(tile->getContentSize(), frame->originalSize);
  const eng::SpriteFrame* head = eng::SpriteFrameCache::shared().getSpriteFrame("head_catface.png");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(tile->getChildByTag(FuseScrollView::kHeadTag)->getContentSize(), head->originalSize);
}

// A tile's world box: what the player sees of it.
eng::Rect worldBox(eng::Node* n) {
  const eng::Size s = n->getContentSize();
  const eng::Vec2 a = n->convertToWorldSpace({0, 0});
  const eng::Vec2 b = n->convertToWorldSpace({s.width, s.height});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The heads are drawn inside their tiles, and no tile covers another: the two of a column or
// the next column's.
TEST_F(FusionScreenTest, TheGridsHeadsStayInsideTheirTilesAndTilesApart) {
  storeRoster({{0, 5}, {76, 5}, {52, 5}, {1, 5}});
  Helper::isSelect() = true;
  auto* box = open<FuseSelectBox>(FuseSelectBox::scene());
  ASSERT_NE(box, nullptr);
  FuseScrollView* grid = box->getGrid();
  std::vector<eng::Rect> tiles;
  for (unsigned i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    eng::Node* tile = grid->tileOf(i);
    ASSERT_NE(tile, nullptr);
    eng::Node* head = tile->getChildByTag(FuseScrollView::kHeadTag);
    ASSERT_NE(head, nullptr);
    const eng::Rect t = worldBox(tile), h = worldBox(head);
    EXPECT_GE(h.minX(), t.minX());
    EXPECT_GE(h.minY(), t.minY());
    EXPECT_LE(h.maxX(), t.maxX());
    EXPECT_LE(h.maxY(), t.maxY());
    tiles.push_back(t);
  }
  for (size_t a = 0; a < tiles.size(); ++a)
    for (size_t b = a + 1; b < tiles.size(); ++b) {
      const bool apart = tiles[a].maxX() <= tiles[b].minX() || tiles[b].maxX() <= tiles[a].minX() ||
                         tiles[a].maxY() <= tiles[b].minY() || tiles[b].maxY() <= tiles[a].minY();
      EXPECT_TRUE(apart) << a << " and " << b;
    }
}

}  // namespace
