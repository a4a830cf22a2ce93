// The encyclopedia: tabs, lists, trees.
#include <gtest/gtest.h>

#include "game/screens/creatures/encyclopedia_menu.h"
#include "tests/game/growth/growth_test_env.h"

namespace {

class EncyclopediaScreenTest : public growthtest::GrowthEnv {
 protected:
  EncyclopediaMenu* openBook() {
    storeRoster({{0, 5}});
    return open<EncyclopediaMenu>(EncyclopediaMenu::scene());
  }
  unsigned columns(EncyclopediaMenu* book) {
    EncyclopediaScrollView* list = book->list();
    return list ? list->numberOfCellsInTableView(list->table()) : 0;
  }
};

TEST_F(EncyclopediaScreenTest, OpensOnTheHeroListAndTheOthersHaveEightColumns) {
  EncyclopediaMenu* book = openBook();
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(driver->widgetFocused("heroTab_Button"));
  EXPECT_FALSE(driver->widgetShown("tree_Panel"));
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
  EXPECT_EQ(book->list(), nullptr);
  EXPECT_TRUE(driver->widgetShown("tree_Panel"));
  const int expected[12] = {42, 43, 44, 46, 45, 47, 36, 37, 38, 40, 39, 41};
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(book->widget("tree_Panel/head_Button" + std::to_string(k + 1))->getTag(),
              expected[k]);
  EXPECT_EQ(driver->widgetText("race_LabelBMFont"), "Puppet");
  ASSERT_TRUE(driver->tapWidget("heroTab_Button"));
  EXPECT_FALSE(driver->widgetShown("tree_Panel"));
  EXPECT_EQ(columns(book), 14u);
}

}  // namespace
