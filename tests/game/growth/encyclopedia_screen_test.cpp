// The encyclopedia: tabs, lists, trees.
#include <gtest/gtest.h>

#include "engine/ui/table_view.h"
#include "game/screens/creatures/encyclopedia_menu.h"
#include "tests/game/growth/growth_test_env.h"

namespace {

// Opens the book through the real scene and drives it by widget names. The list exists only while
// a list tab is shown, so pointers into it do not outlive a change to a tree tab.
class EncyclopediaScreenTest : public growthtest::GrowthEnv {
 protected:
  EncyclopediaMenu* openBook() {
    storeRoster({{0, 5}});
    return open<EncyclopediaMenu>(EncyclopediaMenu::scene());
  }
  unsigned columns(EncyclopediaMenu* book) {
    EncyclopediaScrollView* list = book->list();
    // A tree tab leaves no list, and the count is then 0 instead of a null access.
    return list ? list->numberOfCellsInTableView(list->table()) : 0;
  }
};

TEST_F(EncyclopediaScreenTest, OpensOnTheHeroListAndTheOthersHaveEightColumns) {
  EncyclopediaMenu* book = openBook();
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(driver->widgetFocused("heroTab_Button"));
  EXPECT_FALSE(driver->widgetShown("tree_Panel"));
  // A column holds two tiles, so 28 heroes fill 14 columns.
  EXPECT_EQ(columns(book), 14u);
  EXPECT_EQ(book->list()->creatures().size(), 28u);
  EXPECT_EQ(book->list()->creatures().at(0)->category, 52);
  EXPECT_EQ(driver->widgetText("race_LabelBMFont"), "Hero");
  ASSERT_TRUE(driver->tapWidget("otherTab_Button"));
  EXPECT_EQ(columns(book), 8u);
  EXPECT_TRUE(driver->widgetFocused("otherTab_Button"));
  EXPECT_FALSE(driver->widgetFocused("heroTab_Button"));
  EXPECT_EQ(driver->widgetText("info_Label"), "无技能，不能进化，高等级上限");
}

TEST_F(EncyclopediaScreenTest, TreeTabsReplaceTheListAndListTabsRebuildIt) {
  EncyclopediaMenu* book = openBook();
  ASSERT_TRUE(driver->tapWidget("puppetTab_Button"));
  // The list is gone, not just hidden, while a tree is shown.
  EXPECT_EQ(book->list(), nullptr);
  EXPECT_TRUE(driver->widgetShown("tree_Panel"));
  // Button names count from 1 and each button's tag is its species, so head_Button4 carries 46.
  // The species follow the tree's layout, not their numbers.
  const int expected[12] = {42, 43, 44, 46, 45, 47, 36, 37, 38, 40, 39, 41};
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(book->widget("tree_Panel/head_Button" + std::to_string(k + 1))->getTag(),
              expected[k]);
  EXPECT_EQ(driver->widgetText("race_LabelBMFont"), "Puppet");
  ASSERT_TRUE(driver->tapWidget("heroTab_Button"));
  EXPECT_FALSE(driver->widgetShown("tree_Panel"));
  EXPECT_EQ(columns(book), 14u);
}

// Every detail popup of the book, from a list's tile or a tree's head, is a fresh level-1
// creature of that species: nothing spent, one point to spend and an empty exp bar. A pressed
// head is marked until it is released.
TEST_F(EncyclopediaScreenTest, DetailPopupsShowAFreshLevelOneCreature) {
  EncyclopediaMenu* book = openBook();
  ASSERT_NE(book->list(), nullptr);
  eng::TableViewCell* column = book->list()->table()->cellAtIndex(0);
  ASSERT_NE(column, nullptr);
  eng::Node* tile = column->getChildByTag(1);  // the second hero: species 53, below the first
  ASSERT_NE(tile, nullptr);
  struct Case {
    const char* opener;
    int species;
  };
  // The hero row must run first: `tile` belongs to the list, which the puppet tab of the second
  // row removes.
  for (const Case& c : {Case{"hero list", 53}, Case{"puppet tree", 43}}) {
    SCOPED_TRACE(c.opener);
    if (c.species == 53) {
      const eng::Size size = tile->getContentSize();
      // The tile is tapped by position, at its centre converted to world coordinates.
      driver->tap(tile->convertToWorldSpace({size.width / 2, size.height / 2}));
    } else {
      ASSERT_TRUE(driver->tapWidget("puppetTab_Button"));
      // Press and release are separate steps so that the mark can be checked between them.
      ASSERT_TRUE(driver->pressWidget("tree_Panel/head_Button2"));
      eng::Node* mark = book->getChildByTag(EncyclopediaMenu::kClickedTag);
      ASSERT_NE(mark, nullptr);
      // The mark is a child of the book while the head sits in tree_Panel, hence the fixed offset
      // between their positions.
      EXPECT_EQ(mark->getPosition(),
                book->widget("tree_Panel/head_Button2")->getPosition() + eng::Vec2(103, 303));
      ASSERT_TRUE(driver->releaseOnWidget("tree_Panel/head_Button2"));
      EXPECT_EQ(book->getChildByTag(EncyclopediaMenu::kClickedTag), nullptr);
    }
    // Gives the popup time to open before its contents are read.
    driver->stepSeconds(0.6);
    ASSERT_EQ(countNamed("CreatureInfo"), 1);
    EXPECT_EQ(driver->widgetText("creatureName_Label"), Helper::creatureData(c.species)->name);
    EXPECT_EQ(driver->widgetText("under_ImageView/level_LabelBMFont"), "Lv 1");
    EXPECT_FLOAT_EQ(driver->widgetPercent("exp_LoadingBar"), 0);
    for (const char* spent : {"damage_Label", "hp_Label", "speed_Label"})
      EXPECT_EQ(driver->widgetText(spent), "0") << spent;
    EXPECT_EQ(driver->widgetText("upgradePoint_LabelBMFont"), "1");
    // The layer prefix selects the popup's own close button. The wait after it lets the popup
    // leave, so that the next round again counts exactly one.
    ASSERT_TRUE(driver->tapWidget("CreatureInfo_UILayer/close_Button"));
    driver->stepSeconds(0.7);
    EXPECT_EQ(countNamed("CreatureInfo"), 0);
  }
}

}  // namespace
