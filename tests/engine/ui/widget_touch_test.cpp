// How widgets take touches: state rules, hit order, stacked UI layers, clipping and listeners
// that change the tree.

#include <gtest/gtest.h>

#include <functional>

#include "engine/testing/test_driver.h"
#include "engine/ui/ui.h"
#include "tests/support/param_name.h"

using namespace eng;

namespace {

// Collects the events of one widget. The listener holds a pointer to this object, so the recorder
// must stay in place and outlive any touch sent to the widget.
struct Recorder {
  std::vector<TouchEventType> seen;
  TouchEventCallback listener() {
    return [this](Ref*, TouchEventType t) { seen.push_back(t); };
  }
};

// Makes a button without a picture, so its touch area comes from the size given here. Placed by
// its centre, the default size at (200, 200) covers x 150 to 250 and y 175 to 225; the taps in
// these tests rely on that.
RefPtr<Button> makeButton(const std::string& name, Vec2 at, Size size = {100, 50}) {
  auto b = Button::create();
  b->setName(name);
  b->setContentSize(size);
  b->setPosition(at);
  return b;
}

// Gives each test a running scene with one empty UI layer, one frame already stepped.
class WidgetTouch : public testing::Test {
 protected:
  void SetUp() override {
    scene_ = Scene::create();
    layer_ = UILayer::create();
    scene_->addChild(layer_);
    driver_.director().runWithScene(scene_);
    driver_.stepFrames(1);
  }
  // Declared first so that it is destroyed last, after the scene and layer references below have
  // been let go.
  TestDriver driver_;
  RefPtr<Scene> scene_;
  RefPtr<UILayer> layer_;
};

// One state to try: the setup may change the button or its parent, and the flag says whether a tap
// must then reach the listener.
struct StateCase {
  const char* what;
  std::function<void(Button& b, Layout& parent)> setup;
  bool touched;
};

class WidgetState : public WidgetTouch, public testing::WithParamInterface<StateCase> {};

TEST_P(WidgetState, DecidesWhetherTheButtonTakesTheTouch) {
  auto parent = Layout::create();
  parent->setContentSize({400, 400});
  layer_->addWidget(parent);
  auto b = makeButton("b_Button", {200, 200});
  parent->addChild(b);
  // The setup runs once the button is in the tree, so the change is made to an attached widget,
  // before the tap.
  GetParam().setup(*b, *parent);
  Recorder r;
  b->addTouchEventListener(r.listener());
  driver_.tap({200, 200});
  EXPECT_EQ(!r.seen.empty(), GetParam().touched) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetState,
    testing::Values(
        StateCase{"plain", [](Button&, Layout&) {}, true},
        // An invisible button stays a hotspot.
        StateCase{"invisible", [](Button& b, Layout&) { b.setVisible(false); }, true},
        StateCase{"disabled", [](Button& b, Layout&) { b.setEnabled(false); }, false},
        StateCase{"parent disabled", [](Button&, Layout& p) { p.setEnabled(false); }, false},
        StateCase{"not bright", [](Button& b, Layout&) { b.setBright(false); }, false},
        StateCase{"touch off", [](Button& b, Layout&) { b.setTouchEnabled(false); }, false},
        StateCase{"outside a clipping parent",
                  [](Button& b, Layout& p) {
                    // The parent shrinks to 150x150 while the button stays centred at (200, 200),
                    // so the tap lands on the button but outside the clipped area.
                    p.setClippingEnabled(true);
                    p.setContentSize({150, 150});
                    (void)b;
                  },
                  false}),
    testsupport::ReadableName());

TEST_F(WidgetTouch, ReleasingBackInsideEndsAndDispatcherCancelCancels) {
  auto b = makeButton("b_Button", {200, 200});
  layer_->addWidget(b);
  Recorder r;
  b->addTouchEventListener(r.listener());
  driver_.press({200, 200});
  // Leaving the button drops the highlight but keeps the touch: Moved still arrives. Coming back
  // to (210, 205), inside the button, lights it again, and where the finger is on release makes
  // the touch end as Ended.
  driver_.move({600, 600});
  EXPECT_FALSE(b->isHighlighted());
  driver_.move({210, 205});
  EXPECT_TRUE(b->isHighlighted());
  driver_.release({210, 205});
  EXPECT_EQ(r.seen, (std::vector{TouchEventType::Began, TouchEventType::Moved,
                                 TouchEventType::Moved, TouchEventType::Ended}));
  r.seen.clear();
  driver_.press({200, 200});
  // The finger is still inside the button here, so Cancelled comes from the dispatcher's cancel
  // and not from the position.
  driver_.cancel({200, 200});
  EXPECT_EQ(r.seen, (std::vector{TouchEventType::Began, TouchEventType::Cancelled}));
}

TEST_F(WidgetTouch, TopmostSiblingWinsAndMissesFallThrough) {
  auto low = makeButton("low_Button", {200, 200});
  auto high = makeButton("high_Button", {220, 200});
  layer_->addWidget(high);
  layer_->addWidget(low);
  // The high button was added first, so without this z order the later sibling would be on top.
  // The two overlap from x 170 to 250, and the tap at 210 hits both.
  high->setLocalZOrder(5);
  Recorder lowEvents, highEvents;
  low->addTouchEventListener(lowEvents.listener());
  high->addTouchEventListener(highEvents.listener());

  // A handler after the UI layer sees only the touches no widget took.
  int below = 0;
  auto catcher = Node::create();
  TouchHandler h;
  h.priority = 10;
  h.onBegan = [&](const Touch&) {
    ++below;
    return true;
  };
  catcher->addTouchHandler(std::move(h));
  scene_->addChild(catcher);

  driver_.tap({210, 200});
  EXPECT_TRUE(lowEvents.seen.empty());
  // A tap is a press and a release, hence two events: Began and Ended.
  EXPECT_EQ(highEvents.seen.size(), 2u);
  EXPECT_EQ(below, 0);  // swallowed
  // This point is outside both buttons, so the touch passes the UI layer and reaches the handler.
  driver_.tap({700, 700});
  EXPECT_EQ(below, 1);
}

class StackedLayers : public WidgetTouch, public testing::WithParamInterface<bool> {};

// A popup's UI layer drawn above the screen takes the touch, whichever layer entered first.
TEST_P(StackedLayers, TheLayerDrawnOnTopDecides) {
  bool popupEntersFirst = GetParam();
  auto screenButton = makeButton("confirm_Button", {512, 384});
  layer_->addWidget(screenButton);
  auto popup = UILayer::create();
  auto blocker = Layout::create();
  blocker->setName("blocker_Panel");
  blocker->setContentSize({1024, 768});
  // A plain panel is made touchable so that it takes the touches that miss the popup's button. It
  // was added before that button and therefore lies under it.
  blocker->setTouchEnabled(true);
  popup->addWidget(blocker);
  auto popupButton = makeButton("confirm_Button", {300, 300});
  popup->addWidget(popupButton);
  if (popupEntersFirst) {
    // Taking the layer out and adding it again after the popup reverses the order of entering,
    // while z orders 10 and 0 keep the drawing order the same. The fixture's reference keeps the
    // layer alive in between.
    layer_->removeFromParent();
    scene_->addChild(popup, 10);
    scene_->addChild(layer_, 0);
  } else {
    scene_->addChild(popup, 10);
  }
  driver_.stepFrames(1);
  Recorder screen, onPopup;
  screenButton->addTouchEventListener(screen.listener());
  popupButton->addTouchEventListener(onPopup.listener());
  // The centre of the screen button is covered by the popup's panel, which must take this tap
  // although it has no listener.
  driver_.tap({512, 384});
  EXPECT_TRUE(screen.seen.empty());
  // The driver finds the topmost of the two same-named buttons.
  ASSERT_TRUE(driver_.tapWidget("confirm_Button"));
  EXPECT_EQ(onPopup.seen.size(), 2u);
  EXPECT_TRUE(screen.seen.empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, StackedLayers, testing::Bool(), testsupport::ReadableName());

// Covers two changes made from inside a callback: a button that removes itself on Ended, and a
// button that removes its whole layer on Began, while the finger is still down.
TEST_F(WidgetTouch, ListenerMayRemoveItsWidgetOrLayer) {
  auto b = makeButton("close_Button", {200, 200});
  layer_->addWidget(b);
  std::vector<TouchEventType> seen;
  b->addTouchEventListener([&](Ref* sender, TouchEventType t) {
    seen.push_back(t);
    if (t == TouchEventType::Ended) static_cast<Widget*>(sender)->removeFromParent();
  });
  // The test gives up its own reference, so it does not keep the button alive when the listener
  // removes it from the tree.
  b.reset();
  driver_.tap({200, 200});
  driver_.stepFrames(2);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(layer_->getWidgetByName("close_Button"), nullptr);

  auto c = makeButton("leave_Button", {200, 200});
  layer_->addWidget(c);
  c->addTouchEventListener([&](Ref*, TouchEventType t) {
    if (t == TouchEventType::Began) layer_->removeFromParent();
  });
  c.reset();
  driver_.press({200, 200});
  driver_.release({200, 200});  // the layer is gone: nothing may crash
  driver_.stepFrames(1);
  // The layer was the scene's one child, so a count of zero shows that the removal took effect.
  EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(WidgetTouch, PressedZoomRestoresTheOwnScale) {
  auto b = makeButton("zoom_Button", {200, 200});
  b->setScale(0.5f);
  b->setPressedActionEnabled(true);
  layer_->addWidget(b);
  driver_.press({200, 200});
  // The zoom is ten percent of the button's own scale: 0.5 becomes 0.55. Sliding off must bring
  // back 0.5 and not 1, and the release outside must not change it again.
  EXPECT_FLOAT_EQ(b->getScaleX(), 0.55f);
  driver_.move({900, 700});
  EXPECT_FLOAT_EQ(b->getScaleX(), 0.5f);
  driver_.release({900, 700});
  EXPECT_FLOAT_EQ(b->getScaleX(), 0.5f);
}

TEST_F(WidgetTouch, FocusedAndDimmedButtonsShowTheirPictures) {
  auto b = Button::create("tab.png", "tab_on.png", "tab_off.png");
  EXPECT_EQ(b->currentTexture(), "tab.png");
  b->setFocused(true);
  EXPECT_EQ(b->currentTexture(), "tab_on.png");
  // The button is still focused here, so the dimmed picture takes precedence over the focused one.
  // A button with a single picture, as below, keeps showing that picture when dimmed.
  b->setBright(false);
  EXPECT_EQ(b->currentTexture(), "tab_off.png");
  auto plain = Button::create("only.png");
  plain->setBright(false);
  EXPECT_EQ(plain->currentTexture(), "only.png");
}

// Percent is held to 0..100. NaN compares false with both bounds, so simple range checks would let
// it through; it must come out as 0.
TEST(LoadingBar, PercentIsClamped) {
  struct Case {
    float in, out;
  } cases[] = {{-5, 0}, {0, 0}, {42.5f, 42.5f}, {100, 100}, {250, 100}, {NAN, 0}, {-INFINITY, 0}};
  auto bar = LoadingBar::create();
  for (auto c : cases) {
    bar->setPercent(c.in);
    EXPECT_FLOAT_EQ(bar->getPercent(), c.out) << c.in;
  }
}

// Two bars share one name in different panels. A search by name from the root gives the bar of the
// panel added first; starting at the other panel, or using a path or a tag, reaches the second
// bar.
TEST(WidgetLookup, SeekByNameTagAndPath) {
  auto root = Layout::create();
  root->setName("root_Panel");
  auto a = Layout::create();
  a->setName("friend1_Panel");
  auto b = Layout::create();
  b->setName("friend2_Panel");
  auto barA = LoadingBar::create();
  barA->setName("hp_LoadingBar");
  auto barB = LoadingBar::create();
  barB->setName("hp_LoadingBar");
  barB->setTag(7);
  root->addChild(a);
  root->addChild(b);
  a->addChild(barA);
  b->addChild(barB);
  // The search includes the widget it starts from.
  EXPECT_EQ(seekWidgetByName(root.get(), "root_Panel"), root.get());
  EXPECT_EQ(seekWidgetByName(root.get(), "hp_LoadingBar"), barA.get());
  EXPECT_EQ(seekWidgetByName(b.get(), "hp_LoadingBar"), barB.get());
  EXPECT_EQ(seekWidgetByPath(root.get(), "friend2_Panel/hp_LoadingBar"), barB.get());
  EXPECT_EQ(seekWidgetByTag(root.get(), 7), barB.get());
  EXPECT_EQ(seek<LoadingBar>(root.get(), "friend1_Panel"), nullptr);  // wrong kind
  EXPECT_EQ(root->getChildByName("hp_LoadingBar"), nullptr);          // not a direct child
  EXPECT_EQ(seekWidgetByName(nullptr, "x"), nullptr);
}

}  // namespace
