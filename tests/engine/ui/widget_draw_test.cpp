// What widgets hand the renderer: disabled and invisible widgets draw nothing, missing pictures
// carry the widget's name as placeholder label, clipping brackets the children.

#include <gtest/gtest.h>

#include "engine/testing/test_driver.h"
#include "engine/ui/ui.h"

using namespace eng;

namespace {

// Turns each draw and stencil call into one line of text in the order it arrives, so a test can
// compare the whole sequence at once. Frame starts, frame ends and text measuring leave no entry.
struct RecordingRenderer : Renderer {
  std::vector<std::string> calls;
  void beginFrame(Color4B) override {}
  void endFrame() override {}
  void drawRect(const Affine&, const Rect& r, Color4B) override {
    // Sizes are cut to whole numbers, which keeps float formatting out of the expected strings.
    calls.push_back("rect " + std::to_string(int(r.size.width)) + "x" +
                    std::to_string(int(r.size.height)));
  }
  void drawImage(const Affine& world, const std::string& image, const Rect&, Color3B tint, uint8_t,
                 const std::string& label) override {
    // The widget's own origin is mapped through its world transform, so the recorded x shows where
    // the picture's corner lands. Of the tint, red alone is kept, which is enough to tell 255 from
    // 127.
    Vec2 at = world.apply({0, 0});
    calls.push_back("image " + image + " [" + label + "] tint " + std::to_string(tint.r) + " at " +
                    std::to_string(int(at.x)));
  }
  void drawText(const Affine&, const std::string& text, const Rect&, const TextStyle& style,
                uint8_t) override {
    calls.push_back("text " + text + " font " + style.font);
  }
  Size measureText(const std::string&, const TextStyle&) override { return {}; }
  void beginStencil(bool) override { calls.push_back("stencil"); }
  void beginClippedContent() override { calls.push_back("clip"); }
  void endStencil() override { calls.push_back("end"); }
};

TEST(WidgetDraw, StateDecidesWhatIsDrawn) {
  TestDriver d;
  auto scene = Scene::create();
  auto layer = UILayer::create();
  scene->addChild(layer);
  auto panel = Layout::create();
  panel->setContentSize({200, 100});
  panel->setClippingEnabled(true);
  layer->addWidget(panel);
  auto ok = Button::create("btn_ok.png");
  ok->setName("ok_Button");
  ok->setPosition(50, 50);
  // The button sits at x 50 and the expected corner is 50 minus half its width, so its anchor is
  // its centre.
  panel->addChild(ok);
  auto grey = Button::create("btn_grey.png");
  grey->setName("grey_Button");
  grey->setBright(false);
  panel->addChild(grey);
  auto gone = ImageView::create("gone.png");
  gone->setEnabled(false);
  panel->addChild(gone);
  auto ghost = ImageView::create("ghost.png");
  ghost->setVisible(false);
  panel->addChild(ghost);
  auto bmf = LabelBMFont::create("Lv 3", "font/level.fnt");
  panel->addChild(bmf);
  d.director().runWithScene(scene);
  d.stepFrames(1);

  RecordingRenderer r;
  d.director().drawScene(r);
  // The first rect is the panel's own 200x100 area, drawn as the mask between "stencil" and
  // "clip"; the children follow, and "end" closes the bracket. The disabled and the invisible
  // picture must leave no entry at all. Widths are read from the widgets, so the test does not
  // depend on picture sizes.
  std::vector<std::string> want = {"stencil",
                                   "rect 200x100",
                                   "clip",
                                   "image btn_ok.png [ok_Button] tint 255 at " +
                                       std::to_string(int(50 - ok->getContentSize().width / 2)),
                                   "image btn_grey.png [grey_Button] tint 127 at " +
                                       std::to_string(int(-grey->getContentSize().width / 2)),
                                   "text Lv 3 font font/level.fnt",
                                   "end"};
  EXPECT_EQ(r.calls, want);
}

TEST(WidgetDraw, LoadingBarCutsItsFill) {
  TestDriver d;
  // 25 percent of the 200 wide bar gives a 50x20 mask, and the picture is drawn inside it. The
  // zero anchor puts its corner at x 0, and the unnamed bar gives an empty label.
  auto bar = LoadingBar::create("exp_bar.png", 25);
  bar->setScale9Enabled(true);
  bar->setSize({200, 20});
  bar->setAnchorPoint({0, 0});
  RecordingRenderer r;
  bar->visit(r, Affine::identity(), 1);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"stencil", "rect 50x20", "clip",
                                               "image exp_bar.png [] tint 255 at 0", "end"}));
  // An empty bar skips its stencil as well as its picture, so the list stays empty.
  bar->setPercent(0);
  r.calls.clear();
  bar->visit(r, Affine::identity(), 1);
  EXPECT_TRUE(r.calls.empty());
}

TEST(WidgetDraw, DisablingAHeldButtonCancelsItsTouch) {
  TestDriver d;
  auto scene = Scene::create();
  auto layer = UILayer::create();
  scene->addChild(layer);
  auto b = Button::create();
  b->setContentSize({100, 50});
  b->setPosition(200, 200);
  layer->addWidget(b);
  std::vector<TouchEventType> seen;
  // The event is stored before the button is disabled, so Began stays first even if the cancel
  // arrives while setEnabled is still running. The release must not add an Ended.
  b->addTouchEventListener([&](Ref* sender, TouchEventType t) {
    seen.push_back(t);
    if (t == TouchEventType::Began) static_cast<Widget*>(sender)->setEnabled(false);
  });
  d.director().runWithScene(scene);
  d.stepFrames(1);
  d.press({200, 200});
  d.release({200, 200});
  EXPECT_EQ(seen, (std::vector{TouchEventType::Began, TouchEventType::Cancelled}));
}

}  // namespace
