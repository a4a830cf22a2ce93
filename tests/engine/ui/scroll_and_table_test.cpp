// Scroll views on the engine clock, and table views: visible cells only, reuse, taps and drags.

#include <gtest/gtest.h>

#include "engine/testing/test_driver.h"
#include "engine/ui/ui.h"

using namespace eng;

namespace {

// Drives table views and scroll views with simulated touches and clock steps, then reads back
// offsets, percents and live cells. Cells acts as data source and delegate at once: it takes a
// cell from the reuse queue before creating one, so "built" counts new cells and "asked" counts
// requests, and tests may change "count" between reloads. The Tables fixture starts its scene in
// SetUp, while Scrolling leaves the scene stopped and the view unattached so that a test can act
// before the screen runs.
struct Cells : TableViewDataSource, TableViewDelegate {
  unsigned count;
  Size size;
  int built = 0, asked = 0;
  std::vector<unsigned> touched;
  Cells(unsigned n, Size s) : count(n), size(s) {}
  Size cellSizeForTable(TableView*) override { return size; }
  // The index is not stored here; the table assigns it, and tableCellTouched later reads it back
  // through getIdx().
  RefPtr<TableViewCell> tableCellAtIndex(TableView* table, unsigned) override {
    ++asked;
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) {
      cell = TableViewCell::create();
      ++built;
    }
    return cell;
  }
  unsigned numberOfCellsInTableView(TableView*) override { return count; }
  void tableCellTouched(TableView*, TableViewCell* c) override { touched.push_back(c->getIdx()); }
};

class Tables : public testing::Test {
 protected:
  void SetUp() override {
    scene_ = Scene::create();
    driver_.director().runWithScene(scene_);
    driver_.stepFrames(1);
  }
  // reloadData comes last, once direction and delegate are set, because it lays out the cells.
  // With the table at (100, 100), a 300 x 50 view covers x 100 to 400 and y 100 to 150 in the
  // world, which is what the tap positions count on.
  RefPtr<TableView> addTable(Cells& cells, Size view, TableView::Direction d) {
    auto t = TableView::create(&cells, view);
    t->setDirection(d);
    t->setDelegate(&cells);
    t->setPosition(100, 100);
    scene_->addChild(t);
    t->reloadData();
    return t;
  }
  // The tables hold plain pointers to these sources. Members are destroyed in reverse order, so
  // the sources are declared before the scene and the driver in order to outlive them.
  Cells big_{50, {100, 50}};
  Cells small_{3, {100, 50}};
  TestDriver driver_;
  RefPtr<Scene> scene_;
};

TEST_F(Tables, VerticalTopDownShowsIndexZeroAtTheTop) {
  auto t = addTable(big_, {100, 200}, TableView::Direction::Vertical);
  ASSERT_EQ(t->liveCellCount(), 4u);
  for (unsigned i = 0; i < 4; ++i) ASSERT_NE(t->cellAtIndex(i), nullptr) << i;
  // Cell 0 fills the top 50 points of the view.
  Vec2 top = t->cellAtIndex(0)->convertToWorldSpace({0, 0});
  // The table's bottom is at 100, and cell 0 starts 200 - 50 = 150 above it.
  EXPECT_FLOAT_EQ(top.y, 100 + 150);
  // y 280 is 180 up in the view, inside cell 0 (150 to 200); y 110 is 10 up, inside cell 3 (0 to
  // 50).
  driver_.tap({150, 280});
  driver_.tap({150, 110});
  EXPECT_EQ(big_.touched, (std::vector<unsigned>{0, 3}));
  // Dragging up brings later cells in.
  driver_.drag({150, 120}, {150, 295}, 5);
  EXPECT_EQ(t->cellAtIndex(0), nullptr);
  EXPECT_NE(t->cellAtIndex(6), nullptr);
  EXPECT_EQ(big_.touched.size(), 2u);
}

TEST_F(Tables, ShortContentStaysAtTheTopAndCannotScroll) {
  auto t = addTable(small_, {100, 200}, TableView::Direction::Vertical);
  EXPECT_EQ(t->liveCellCount(), 3u);
  // Three rows fill 150 of the 200 points, so the content is lifted by the remaining 50 to touch
  // the top.
  EXPECT_FLOAT_EQ(t->getContentOffset().y, 50);
  driver_.drag({150, 150}, {150, 290}, 4);
  EXPECT_FLOAT_EQ(t->getContentOffset().y, 50);
}

TEST_F(Tables, ReloadWithFewerCellsReusesAndKeepsTheOffsetInBounds) {
  auto t = addTable(big_, {300, 50}, TableView::Direction::Horizontal);
  // This is the far end of the list: 300 - 50 * 100 = -4700, with cells 47 to 49 showing.
  t->setContentOffset({-4700, 0});
  EXPECT_NE(t->cellAtIndex(49), nullptr);
  int builtBefore = big_.built;
  big_.count = 5;
  t->reloadData();
  // Five cells are 500 wide, so the lowest allowed offset is now 300 - 500 = -200, which shows
  // cells 2 to 4.
  EXPECT_FLOAT_EQ(t->getContentOffset().x, -200);
  EXPECT_EQ(t->liveCellCount(), 3u);
  EXPECT_NE(t->cellAtIndex(4), nullptr);
  EXPECT_EQ(big_.built, builtBefore);  // all from the reuse queue
  big_.count = 0;
  t->reloadData();
  EXPECT_EQ(t->liveCellCount(), 0u);
  driver_.tap({150, 125});  // nothing to touch, nothing breaks
  EXPECT_TRUE(big_.touched.empty());
}

TEST_F(Tables, TouchesAreSharedWithSpritesInCells) {
  auto t = addTable(big_, {300, 50}, TableView::Direction::Horizontal);
  // A touch-aware sprite in cell 1, swallowing at priority 1 as the creature tiles do.
  int spriteTaps = 0;
  auto sprite = Node::create();
  sprite->setContentSize({100, 50});
  TouchHandler h;
  h.priority = 1;
  h.swallows = true;
  // The return value decides whether the sprite takes the touch. The callbacks capture locals by
  // reference, so every tap has to happen inside this test.
  h.onBegan = [&](const Touch& touch) { return sprite->hitTest(touch.location); };
  h.onEnded = [&](const Touch&) { ++spriteTaps; };
  sprite->addTouchHandler(std::move(h));
  t->cellAtIndex(1)->addChild(sprite);
  driver_.tap({250, 125});
  EXPECT_EQ(spriteTaps, 1);
  // The tap lands 150 into the view, on cell 1, and the table still reports it although the sprite
  // swallows touches.
  EXPECT_EQ(big_.touched, std::vector<unsigned>{1});
  driver_.tap({50, 125});  // outside the view: the table does not take it
  EXPECT_EQ(big_.touched.size(), 1u);
}

TEST_F(Tables, UpdateCellAtIndexAsksAgain) {
  auto t = addTable(big_, {300, 50}, TableView::Direction::Horizontal);
  // The first reload has already asked for cells, so the check compares against the count at this
  // point.
  int asked = big_.asked;
  t->updateCellAtIndex(1);
  EXPECT_EQ(big_.asked, asked + 1);
  t->updateCellAtIndex(40);  // not visible: nothing to do
  EXPECT_EQ(big_.asked, asked + 1);
  EXPECT_EQ(t->liveCellCount(), 3u);
}

class Scrolling : public testing::Test {
 protected:
  void SetUp() override {
    scene_ = Scene::create();
    layer_ = UILayer::create();
    scene_->addChild(layer_);
    sv_ = ScrollView::create();
    sv_->setSize({1000, 500});
    // The strip can travel 3840 - 1000 = 2840 points, so each percent moves the inner container by
    // 28.4.
    sv_->setInnerContainerSize({3840, 500});
  }
  TestDriver driver_;
  RefPtr<Scene> scene_;
  RefPtr<UILayer> layer_;
  RefPtr<ScrollView> sv_;
};

TEST_F(Scrolling, ScrollRequestedBeforeTheScreenRunsPlaysOnTheClock) {
  // The chapter screen scrolls its strip before the scene runs.
  sv_->scrollToPercentHorizontal(50, 1.0f, false);
  layer_->addWidget(sv_);
  driver_.director().runWithScene(scene_);
  driver_.stepSeconds(0.5);
  EXPECT_NEAR(sv_->getScrolledPercentHorizontal(), 25, 2);  // linear
  // 1.1 seconds have now passed, beyond the one-second scroll, so the end position is exact: 2840
  // * 0.5 = 1420 to the left.
  driver_.stepSeconds(0.6);
  EXPECT_FLOAT_EQ(sv_->getScrolledPercentHorizontal(), 50);
  EXPECT_FLOAT_EQ(sv_->getInnerContainer()->getPositionX(), -1420);
  EXPECT_FALSE(sv_->isAutoScrolling());
}

TEST_F(Scrolling, FollowsTheTimeScale) {
  layer_->addWidget(sv_);
  driver_.director().runWithScene(scene_);
  driver_.director().getScheduler().setTimeScale(2);
  sv_->scrollToPercentHorizontal(100, 1.0f, true);
  // Half a second at double speed completes the one-second scroll.
  driver_.stepSeconds(0.5);
  EXPECT_FLOAT_EQ(sv_->getScrolledPercentHorizontal(), 100);
}

TEST_F(Scrolling, PercentsAreClampedAndZeroTimeJumps) {
  struct Case {
    float in, out;
  } cases[] = {{-20, 0}, {0, 0}, {37, 37}, {100, 100}, {150, 100}, {NAN, 0}};
  for (auto c : cases) {
    sv_->scrollToPercentHorizontal(c.in, 0, false);
    EXPECT_NEAR(sv_->getScrolledPercentHorizontal(), c.out, 1e-3) << c.in;
  }
  sv_->setDirection(ScrollDirection::Vertical);
  sv_->setInnerContainerSize({1000, 1500});
  sv_->scrollToTop(0, false);
  // y grows upwards, so showing the top means moving the container down by the full 1500 - 500 =
  // 1000.
  EXPECT_FLOAT_EQ(sv_->getInnerContainer()->getPositionY(), -1000);
  sv_->scrollToBottom(0, false);
  EXPECT_FLOAT_EQ(sv_->getInnerContainer()->getPositionY(), 0);
}

TEST_F(Scrolling, DragOnEmptyAreaMovesWithinBoundsAndStopsAutoScroll) {
  layer_->addWidget(sv_);
  driver_.director().runWithScene(scene_);
  driver_.stepFrames(1);
  sv_->scrollToPercentHorizontal(100, 5.0f, false);
  driver_.drag({500, 250}, {800, 250}, 3);  // towards the start: already there
  EXPECT_FALSE(sv_->isAutoScrolling());
  EXPECT_FLOAT_EQ(sv_->getInnerContainer()->getPositionX(), 0);
  driver_.drag({800, 250}, {300, 250}, 5);
  EXPECT_FLOAT_EQ(sv_->getInnerContainer()->getPositionX(), -500);
  // Ten drags of 800 points far exceed the 2340 left, so the strip must stop at its end.
  for (int i = 0; i < 10; ++i) driver_.drag({900, 250}, {100, 250}, 4);
  EXPECT_FLOAT_EQ(sv_->getScrolledPercentHorizontal(), 100);
}

TEST_F(Scrolling, ClippedChildrenOutsideTheViewAreNotTouchable) {
  auto far = Button::create();
  far->setName("far_Button");
  far->setContentSize({100, 100});
  far->setPosition(3000, 250);
  sv_->addChild(far);
  layer_->addWidget(sv_);
  driver_.director().runWithScene(scene_);
  driver_.stepFrames(1);
  EXPECT_EQ(layer_->widgetAt(far->getWorldCenter()), nullptr);
  // The button's position moves from 3000 to 3000 - 2840 = 160, inside the view. Its world centre
  // is read again afterwards because scrolling has changed it.
  sv_->scrollToPercentHorizontal(100, 0, false);
  EXPECT_EQ(layer_->widgetAt(far->getWorldCenter()), far.get());
}

}  // namespace
