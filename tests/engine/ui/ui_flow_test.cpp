// A screen-like flow through the UI kit: a layout with every widget kind, driven by widget name
// through the test driver.

#include <gtest/gtest.h>

#include "engine/services/file_utils.h"
#include "engine/testing/test_driver.h"
#include "engine/ui/ui.h"

using namespace eng;

namespace {

struct Recorder {
  std::vector<TouchEventType> seen;
  TouchEventCallback listener() {
    return [this](Ref*, TouchEventType t) { seen.push_back(t); };
  }
};

// Fifty cells of 100 x 90, each labelled with its index; counts the cells it had to build.
struct FiftyCells : TableViewDataSource, TableViewDelegate {
  unsigned count = 50;
  int built = 0;
  std::vector<unsigned> touched;
  Size cellSizeForTable(TableView*) override { return {100, 90}; }
  RefPtr<TableViewCell> tableCellAtIndex(TableView* table, unsigned idx) override {
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) {
      cell = TableViewCell::create();
      ++built;
    }
    cell->removeAllChildren();
    auto label = Label::create(std::to_string(idx), "", 20);
    label->setName("cell_Label");
    cell->addChild(label);
    return cell;
  }
  unsigned numberOfCellsInTableView(TableView*) override { return count; }
  void tableCellTouched(TableView*, TableViewCell* cell) override {
    touched.push_back(cell->getIdx());
  }
};

class UiFlow : public testing::Test {
 protected:
  void SetUp() override {
    savedPaths_ = FileUtils::shared().searchPaths();
    FileUtils::shared().setSearchPaths({std::string(LONGGU_TEST_DATA) + "/ui"});
    scene_ = Scene::create();
    layer_ = UILayer::create();
    scene_->addChild(layer_);
    root_ = layer_->addLayout("UiKitFlow", &error_);
    driver_.director().runWithScene(scene_);
    driver_.stepFrames(1);
  }
  void TearDown() override { FileUtils::shared().setSearchPaths(savedPaths_); }

  FiftyCells cells_;  // outlives the table view that points at it
  TestDriver driver_;
  std::vector<std::string> savedPaths_;
  RefPtr<Scene> scene_;
  RefPtr<UILayer> layer_;
  Widget* root_ = nullptr;
  std::string error_;
};

TEST_F(UiFlow, EveryKindLoadsWithItsFields) {
  ASSERT_NE(root_, nullptr) << error_;
  EXPECT_EQ(root_->getLayoutFile(), "Export/UI/UiKitFlow.ExportJson");
  EXPECT_NE(requireWidget<Layout>(root_, "flow_Panel"), nullptr);
  auto* ok = requireWidget<Button>(root_, "ok_Button");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->getTitleText(), "确定");
  EXPECT_EQ(ok->getPressedTexture(), "btn_ok_down.png");
  EXPECT_EQ(ok->getContentSize(), Size(160, 60));
  EXPECT_EQ(driver_.widgetText("title_LabelBMFont"), "Lv 1");
  auto* atlas = requireWidget<LabelAtlas>(root_, "score_LabelAtlas");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->getContentSize(), Size(60, 30));
  EXPECT_EQ(requireWidget<ImageView>(root_, "head_ImageView")->getTexture(), "head_dragon.png");
  EXPECT_FLOAT_EQ(driver_.widgetPercent("exp_LoadingBar"), 40);
  EXPECT_EQ(driver_.widgetText("info_TextArea"), "第一行\nline two");
  EXPECT_EQ(requireWidget<TextArea>(root_, "info_TextArea")->getContentSize(), Size(300, 100));
  EXPECT_EQ(requireWidget<TextField>(root_, "name_TextField")->getMaxLength(), 8);
  auto* sv = requireWidget<ScrollView>(root_, "chapter_ScrollView");
  ASSERT_NE(sv, nullptr);
  EXPECT_EQ(sv->getInnerContainerSize(), Size(3840, 200));
  // Children of a scroll view live in its inner container and are still found by name.
  EXPECT_EQ(sv->getChildByName("chapter12_Button")->getTag(), 12);
  EXPECT_FALSE(driver_.widgetBright("grey_Button"));
  EXPECT_FALSE(driver_.widgetShown("hiddenInside_Button"));
  EXPECT_TRUE(driver_.widgetShown("ok_Button"));
}

TEST_F(UiFlow, TapSlideOffTypeScrollAndReadBack) {
  ASSERT_NE(root_, nullptr) << error_;
  auto* result = seek<Label>(root_, "result_Label");

  // A tap: began then ended, and the handler's effect is visible through the driver.
  auto* ok = seek<Button>(root_, "ok_Button");
  Recorder okEvents;
  ok->addTouchEventListener([&](Ref* sender, TouchEventType t) {
    okEvents.seen.push_back(t);
    if (t == TouchEventType::Ended && sender == ok) result->setText("ok pressed");
  });
  ASSERT_TRUE(driver_.pressWidget("ok_Button"));
  EXPECT_FLOAT_EQ(ok->getScale(), 1.1f);  // pressed zoom
  ASSERT_TRUE(driver_.releaseOnWidget("ok_Button"));
  EXPECT_FLOAT_EQ(ok->getScale(), 1.0f);
  EXPECT_EQ(okEvents.seen, (std::vector{TouchEventType::Began, TouchEventType::Ended}));
  EXPECT_EQ(driver_.widgetText("result_Label"), "ok pressed");

  // Sliding off a button before letting go cancels it.
  Recorder slideEvents;
  seek<Button>(root_, "slide_Button")->addTouchEventListener(slideEvents.listener());
  ASSERT_TRUE(driver_.pressWidget("slide_Button"));
  driver_.move({400, 520});
  driver_.release({400, 520});
  EXPECT_EQ(slideEvents.seen,
            (std::vector{TouchEventType::Began, TouchEventType::Moved, TouchEventType::Cancelled}));

  // Greyed and disabled buttons take nothing.
  Recorder dead;
  seek<Button>(root_, "grey_Button")->addTouchEventListener(dead.listener());
  seek<Button>(root_, "hiddenInside_Button")->addTouchEventListener(dead.listener());
  // The driver says so instead of pressing whatever lies beneath.
  EXPECT_FALSE(driver_.tapWidget("grey_Button"));
  EXPECT_NE(
      driver_.lastError().find("widget \"grey_Button\" would not get the touch: it is greyed"),
      std::string::npos)
      << driver_.lastError();
  EXPECT_FALSE(driver_.tapWidget("hiddenInside_Button"));
  EXPECT_NE(driver_.lastError().find(
                "\"hiddenInside_Button\" would not get the touch: it is inside disabled"),
            std::string::npos)
      << driver_.lastError();
  EXPECT_TRUE(dead.seen.empty());

  // Typing: the field takes at most 8 characters, counted as characters, not bytes.
  ASSERT_TRUE(driver_.typeInto("name_TextField", "龙骨玩家abc123xyz"));
  EXPECT_EQ(driver_.widgetText("name_TextField"), "龙骨玩家abc1");
  EXPECT_TRUE(driver_.widgetFocused("name_TextField"));

  // A table of fifty cells builds only what shows, and reuses cells while scrolling.
  auto table = TableView::create(&cells_, {600, 90});
  table->setDirection(TableView::Direction::Horizontal);
  table->setDelegate(&cells_);
  table->setPosition(12, 300);
  layer_->addChild(table);
  table->reloadData();
  EXPECT_EQ(table->liveCellCount(), 6u);
  size_t mostLive = table->liveCellCount();
  for (int i = 0; i < 20; ++i) {
    driver_.drag({550, 345}, {50, 345}, 5);
    mostLive = std::max(mostLive, table->liveCellCount());
  }
  EXPECT_LE(mostLive, 7u);
  EXPECT_LE(cells_.built, 8);
  EXPECT_NE(table->cellAtIndex(49), nullptr);
  EXPECT_EQ(table->cellAtIndex(0), nullptr);
  EXPECT_FLOAT_EQ(table->getContentOffset().x, 600 - 5000);
  EXPECT_TRUE(cells_.touched.empty());  // drags are not taps
  // The last cell spans x 512..612 in the world at the end of the list.
  driver_.tap({560, 345});
  EXPECT_EQ(cells_.touched, std::vector<unsigned>{49});
  auto* label = dynamic_cast<Label*>(table->cellAtIndex(49)->getChildByName("cell_Label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "49");

  // The chapter strip scrolls on the engine clock, eased.
  auto* sv = seek<ScrollView>(root_, "chapter_ScrollView");
  sv->scrollToPercentHorizontal(100, 1.0f, true);
  driver_.stepSeconds(0.5);
  EXPECT_GT(driver_.widgetPercent("chapter_ScrollView"), 80);  // eased out: fast start
  EXPECT_LT(driver_.widgetPercent("chapter_ScrollView"), 100);
  driver_.stepSeconds(0.5);
  EXPECT_FLOAT_EQ(driver_.widgetPercent("chapter_ScrollView"), 100);

  // A drag that starts on a chapter button scrolls the strip and cancels the button.
  Recorder chapter;
  seek<Button>(root_, "chapter12_Button")->addTouchEventListener(chapter.listener());
  Vec2 c = seek<Widget>(root_, "chapter12_Button")->getWorldCenter();
  EXPECT_NEAR(c.x, 862, 0.01);
  driver_.drag(c, c + Vec2{284, 0}, 4);
  EXPECT_EQ(chapter.seen.front(), TouchEventType::Began);
  EXPECT_EQ(chapter.seen.back(), TouchEventType::Cancelled);
  EXPECT_EQ(std::count(chapter.seen.begin(), chapter.seen.end(), TouchEventType::Ended), 0);
  EXPECT_NEAR(driver_.widgetPercent("chapter_ScrollView"), 90, 0.01);
}

}  // namespace
