// Known scenes drawn offscreen and checked pixel by pixel: no display is needed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/clipping_node.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/services/file_utils.h"
#include "engine/testing/test_driver.h"
#include "tests/engine/services/support/log_capture.h"
#include "tests/engine/services/support/temp_dir.h"
#include "tests/support/param_name.h"

using namespace eng;
using eng::sdl::OffscreenRenderer;

namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// Draws one text in a box, as a label widget would.
struct TextNode : Node {
  std::string text;
  TextStyle style;
  // The text box starts at the node's origin and has its content size, so a test places text with
  // setPosition and setContentSize alone.
  void draw(Renderer& r, const Affine& world, uint8_t opacity) override {
    r.drawText(world, text, {0, 0, size_.width, size_.height}, style, opacity);
  }
};

// The tolerance applies to each channel and absorbs rounding in blending. The channels are
// promoted to int before the subtraction, so a negative difference does not wrap around.
bool near(Color4B a, Color4B b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string str(Color4B c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a) + ")";
}

// `actual` is evaluated again for the failure message, so it must have no side effects. A braced
// colour needs parentheses around it, because the preprocessor would split it at its commas.
#define EXPECT_COLOR(actual, expected) \
  EXPECT_TRUE(near(actual, expected)) << str(actual) << " != " << str(expected)

// Base of the drawing tests: start() builds a driver, an offscreen renderer and a running scene,
// the test adds nodes, render() draws, and at() reads single pixels. Picture files go into a
// temporary folder that is the only search path.
class Offscreen : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = FileUtils::shared().searchPaths();
    FileUtils::shared().setSearchPaths({dir_.path()});
    // The caches are shared by the whole process and several tests write different pictures under
    // a name such as "halves.png" or look up missing ones, so they are emptied before and after a
    // test.
    TextureCache::shared().removeAll();
    SpriteFrameCache::shared().removeAll();
    PlaceholderHints::shared().clear();
  }
  void TearDown() override {
    FileUtils::shared().setSearchPaths(saved_);
    TextureCache::shared().removeAll();
    SpriteFrameCache::shared().removeAll();
    PlaceholderHints::shared().clear();
  }

  // A scene in a driver whose window is `w` x `h` pixels, drawn by render().
  RefPtr<Scene> start(int w, int h) {
    driver_ = std::make_unique<TestDriver>(Size(static_cast<float>(w), static_cast<float>(h)));
    off_ = std::make_unique<OffscreenRenderer>(w, h);
    // EXPECT rather than ASSERT, because ASSERT may only be used in functions that return void.
    EXPECT_TRUE(off_->ok()) << off_->error();
    auto scene = Scene::create();
    // Added first and so drawn beneath what a test adds: a spot that nothing else covers reads as
    // opaque black.
    scene->addChild(ColorLayer::create(kBlack));
    driver_->director().runWithScene(scene);
    return scene;
  }
  void render() { off_->render(driver_->director()); }
  // Takes design points with y counted up from the bottom. off_->pixel(), used directly by some
  // tests, takes window pixels with rows counted down from the top.
  Color4B at(float x, float y) { return off_->pixelAtPoint({x, y}); }

  // A picture file: left half `left`, right half `right` (w x h pixels).
  void writeHalves(const std::string& name, int w, int h, Color4B left, Color4B right) {
    std::vector<uint32_t> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Color4B c = x < w / 2 ? left : right;
        // Packs alpha, red, green and blue from the high byte to the low one, so kRed becomes
        // 0xFFFF0000. The cast comes before the shift because an alpha of 255 shifted by 24 does
        // not fit in an int.
        px[static_cast<size_t>(y * w + x)] =
            (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
      }
    ASSERT_TRUE(sdl::writePng(dir_.file(name), w, h, px));
  }

  // Members are destroyed in reverse order: the renderer goes before the driver it draws, and the
  // folder goes last.
  testsupport::TempDir dir_;
  std::vector<std::string> saved_;
  std::unique_ptr<TestDriver> driver_;
  std::unique_ptr<OffscreenRenderer> off_;
};

struct WindowCase {
  int width, height;
};

// Joins the fixture with a parameter. WithParamInterface is used because Offscreen is already a
// testing::Test.
class ColorLayerAtPoint : public Offscreen, public testing::WithParamInterface<WindowCase> {};

// The fixed-height mapping: a design point lands on the same pixel share whatever the window.
TEST_P(ColorLayerAtPoint, FillsItsRectangleOnly) {
  auto scene = start(GetParam().width, GetParam().height);
  // Covers x 200..300 and y 300..400. The samples below lie one or two points from the edges,
  // since in the 384-high window one pixel is two points wide and closer samples could share a
  // pixel with the edge.
  auto blue = ColorLayer::create(kBlue, 100, 100);
  blue->setPosition(200, 300);
  scene->addChild(blue);
  auto half = ColorLayer::create({255, 0, 0, 128}, 50, 50);
  half->setPosition(600, 100);
  scene->addChild(half);
  render();
  EXPECT_COLOR(at(250, 350), kBlue);
  EXPECT_COLOR(at(201, 301), kBlue);
  EXPECT_COLOR(at(298, 398), kBlue);
  EXPECT_COLOR(at(302, 350), kBlack);
  EXPECT_COLOR(at(250, 402), kBlack);
  EXPECT_COLOR(at(198, 350), kBlack);
  // Half-transparent red over black.
  EXPECT_COLOR(at(625, 125), (Color4B{128, 0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(Windows, ColorLayerAtPoint,
                         testing::Values(WindowCase{1024, 768}, WindowCase{1366, 768},
                                         WindowCase{683, 384}, WindowCase{1920, 1080}),
                         testsupport::ReadableName());

TEST_F(Offscreen, TheVisibleWidthFollowsTheWindow) {
  // At 1366 x 768 the design's 1024 points are not stretched: x = 1300 is still on screen.
  auto scene = start(1366, 768);
  // Spans x 1300..1366. In a 768-high window a point is one pixel, so column 1350 is inside and
  // column 1290 is just left of it.
  auto right = ColorLayer::create(kGreen, 66, 768);
  right->setPosition(1300, 0);
  scene->addChild(right);
  render();
  EXPECT_COLOR(off_->pixel(1350, 10), kGreen);
  EXPECT_COLOR(off_->pixel(1290, 10), kBlack);
}

struct PoseCase {
  const char* name;
  float scaleX;
  bool flipX;
  float rotation;
  // The colours expected 10 points left and right of the sprite's centre, whatever the pose.
  Color4B leftSeen, rightSeen;
};

class SpritePose : public Offscreen, public testing::WithParamInterface<PoseCase> {};

TEST_P(SpritePose, MirrorsAndTurnsThePicture) {
  writeHalves("halves.png", 40, 20, kRed, kGreen);
  auto scene = start(1024, 768);
  auto s = Sprite::create("halves.png");
  // The size comes from the picture file; if it was not read, the samples below would mean
  // nothing.
  ASSERT_EQ(s->getContentSize(), Size(40, 20));
  s->setPosition(500, 400);
  s->setScaleX(GetParam().scaleX);
  s->setFlipX(GetParam().flipX);
  s->setRotation(GetParam().rotation);
  scene->addChild(s);
  render();
  // The 40-point picture centred on 500 covers 480..520, so 490 and 510 are the middles of its
  // halves and 525 lies just outside.
  EXPECT_COLOR(at(490, 400), GetParam().leftSeen);
  EXPECT_COLOR(at(510, 400), GetParam().rightSeen);
  EXPECT_COLOR(at(525, 400), kBlack);
}

// A negative scale and a flip each swap the halves, so together they cancel out. A half turn swaps
// them as well.
INSTANTIATE_TEST_SUITE_P(Poses, SpritePose,
                         testing::Values(PoseCase{"Upright", 1, false, 0, kRed, kGreen},
                                         PoseCase{"MirroredByScale", -1, false, 0, kGreen, kRed},
                                         PoseCase{"MirroredByFlip", 1, true, 0, kGreen, kRed},
                                         PoseCase{"FlipUndoesScale", -1, true, 0, kRed, kGreen},
                                         PoseCase{"HalfTurn", 1, false, 180, kGreen, kRed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Offscreen, RotationIsClockwise) {
  writeHalves("halves.png", 40, 20, kRed, kGreen);
  auto scene = start(1024, 768);
  auto s = Sprite::create("halves.png");
  s->setPosition(500, 400);
  s->setRotation(90);  // the right half turns to point down
  scene->addChild(s);
  render();
  // y grows upwards, so 390 is below the centre, where the green right half points after the turn.
  EXPECT_COLOR(at(500, 390), kGreen);
  EXPECT_COLOR(at(500, 410), kRed);
}

struct BigCase {
  const char* name;
  float scale, rotation;
};

class BigPicture : public Offscreen, public testing::WithParamInterface<BigCase> {};

// Large textured quads are where software rasterizers break down: every quarter of a big
// picture must land where it belongs, whole.
TEST_P(BigPicture, DrawsEveryQuarterInPlace) {
  // Large enough to fill most of the 1366 x 768 window at full scale while still fitting inside
  // it.
  const int w = 900, h = 700;
  std::vector<uint32_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)  // red top-left, green top-right, blue bottom-left, white
      px[static_cast<size_t>(y * w + x)] = y < h / 2 ? (x < w / 2 ? 0xFFFF0000u : 0xFF00FF00u)
                                                     : (x < w / 2 ? 0xFF0000FFu : 0xFFFFFFFFu);
  ASSERT_TRUE(sdl::writePng(dir_.file("big.png"), w, h, px));
  auto scene = start(1366, 768);
  auto s = Sprite::create("big.png");
  s->setPosition(683, 384);
  s->setScale(GetParam().scale);
  s->setRotation(GetParam().rotation);
  scene->addChild(s);
  render();
  // Sample each quarter's middle, turned with the picture.
  float rad = GetParam().rotation * 3.14159265f / 180;
  // Takes an offset from the picture's centre, scales it and turns it clockwise with the sprite.
  // For QuarterTurn, (-225, 175) scales to (-180, 140) and lands on (683 + 140, 384 + 180) = (823,
  // 564): the top-left quarter ends up at the top right.
  auto sample = [&](float lx, float ly) {
    float x = lx * GetParam().scale, y = ly * GetParam().scale;
    return at(683 + x * std::cos(rad) + y * std::sin(rad),
              384 - x * std::sin(rad) + y * std::cos(rad));
  };
  EXPECT_COLOR(sample(-225, 175), kRed);
  EXPECT_COLOR(sample(225, 175), kGreen);
  EXPECT_COLOR(sample(-225, -175), kBlue);
  EXPECT_COLOR(sample(225, -175), kWhite);
  // Ten points from two opposite corners of the 900 x 700 picture, to catch one that is cut short
  // at its edges.
  EXPECT_COLOR(sample(-440, 340), kRed);
  EXPECT_COLOR(sample(440, -340), kWhite);
}

// The scales keep the turned pictures inside the window, since the corner samples would otherwise
// fall off it: at 0.8 a quarter turn stands 900 * 0.8 = 720 high, below 768.
INSTANTIATE_TEST_SUITE_P(Sizes, BigPicture,
                         testing::Values(BigCase{"OneToOne", 1, 0}, BigCase{"Halved", 0.5f, 0},
                                         BigCase{"QuarterTurn", 0.8f, 90},
                                         BigCase{"Tilted", 0.6f, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Offscreen, TintAndOpacityModulateThePicture) {
  writeHalves("white.png", 20, 20, kWhite, kWhite);
  auto scene = start(1024, 768);
  auto tinted = Sprite::create("white.png");
  tinted->setPosition(100, 100);
  // A tint multiplies the picture's channels, so white turns into the tint itself.
  tinted->setColor({255, 0, 0});
  scene->addChild(tinted);
  auto faded = Sprite::create("white.png");
  faded->setPosition(200, 100);
  // White at 128 over black gives 255 * 128 / 255 = 128 in each colour channel.
  faded->setOpacity(128);
  scene->addChild(faded);
  // Opacity cascades: a child of a half-transparent parent is half transparent.
  auto parent = Node::create();
  parent->setOpacity(128);
  auto child = Sprite::create("white.png");
  child->setPosition(300, 100);
  parent->addChild(child);
  scene->addChild(parent);
  render();
  EXPECT_COLOR(at(100, 100), kRed);
  EXPECT_COLOR(at(200, 100), (Color4B{128, 128, 128, 255}));
  EXPECT_COLOR(at(300, 100), (Color4B{128, 128, 128, 255}));
}

TEST_F(Offscreen, SpriteFramesCutTheirRegionOutOfTheSheet) {
  // A 40 x 20 sheet: red left, green right; one frame per half, and the green half once more
  // as a rotated frame (a 10 x 20 region holding a 20 x 10 picture).
  writeHalves("sheet.png", 40, 20, kRed, kGreen);
  // The region is given in sheet pixels and is followed by the size the sprite will have; the
  // green frame below starts at x = 20, where the green half begins.
  SpriteFrameCache::shared().addSpriteFrame({"red.png", "sheet.png", {0, 0, 20, 20}, {20, 20}});
  SpriteFrameCache::shared().addSpriteFrame({"green.png", "sheet.png", {20, 0, 20, 20}, {20, 20}});
  SpriteFrameCache::shared().addSpriteFrame(
      {"turned.png", "sheet.png", {25, 0, 10, 20}, {20, 10}, true});
  auto scene = start(1024, 768);
  auto red = Sprite::createWithSpriteFrameName("red.png");
  red->setPosition(100, 100);
  auto green = Sprite::createWithSpriteFrameName("green.png");
  green->setPosition(200, 100);
  auto turned = Sprite::createWithSpriteFrameName("turned.png");
  turned->setPosition(300, 100);
  scene->addChild(red);
  scene->addChild(green);
  scene->addChild(turned);
  EXPECT_EQ(turned->getContentSize(), Size(20, 10));
  render();
  // Samples near opposite corners show that a frame fills its whole rectangle and takes no colour
  // from its neighbour.
  EXPECT_COLOR(at(92, 92), kRed);
  EXPECT_COLOR(at(108, 108), kRed);
  EXPECT_COLOR(at(192, 92), kGreen);
  EXPECT_COLOR(at(208, 108), kGreen);
  // The turned frame covers x 290..310 and y 95..105. Drawn without turning it would be only 10
  // wide, and x = 292 and 308 would stay black.
  EXPECT_COLOR(at(292, 97), kGreen);
  EXPECT_COLOR(at(308, 103), kGreen);
  EXPECT_COLOR(at(312, 100), kBlack);
}

TEST_F(Offscreen, MissingPicturesGetPlaceholdersThatTellThemApart) {
  auto scene = start(1024, 768);
  // These files were not written to the test folder, so the sprites fall back to placeholders.
  auto a = Sprite::create("head_dragon.png");
  a->setPosition(100, 100);
  auto b = Sprite::create("head_turtle.png");
  b->setPosition(300, 100);
  scene->addChild(a);
  scene->addChild(b);
  // The hint applies to names that begin with this prefix, so "stage_bg_1.png" gets its colour and
  // label.
  PlaceholderHints::shared().setPrefix("stage_bg_", {{10, 200, 30}, "第一章"});
  auto bg = Sprite::create("stage_bg_1.png");
  bg->setPosition(500, 100);
  scene->addChild(bg);
  render();
  EXPECT_EQ(off_->lastFrameStats().placeholders, 3);
  // Fill, border and the label differ inside one placeholder...
  Color4B fillA = at(100 - 25, 100 - 25), borderA = at(100 - 31.5f, 100);
  // A tolerance of 10 instead of 2 demands a difference that is plain to see, not just a rounding
  // step.
  EXPECT_FALSE(near(fillA, borderA, 10));
  EXPECT_FALSE(near(fillA, kBlack, 10));
  // ...and two different pictures have different fills.
  EXPECT_FALSE(near(fillA, at(300 - 25, 100 - 25), 10));
  // The game's hint sets the colour.
  EXPECT_COLOR(at(500 - 25, 100 - 25), (Color4B{10, 200, 30, 255}));
  // A picture's own name is a developer's view: written only when names are asked for, while
  // the game's hint label is always written.
  auto ink = [&](float cx, float cy, Color4B fill) {
    // Counts the samples in a 50 x 50 square around the centre that differ from the fill by more
    // than 30. The square stops short of the border, so only lettering counts.
    int n = 0;
    for (float y = cy - 25; y < cy + 25; ++y)
      for (float x = cx - 25; x < cx + 25; ++x) n += !near(at(x, y), fill, 30);
    return n;
  };
  EXPECT_EQ(ink(100, 100, fillA), 0);
  EXPECT_GT(ink(500, 100, {10, 200, 30, 255}), 50);
  PlaceholderHints::shared().setShowNames(true);
  render();
  // Put back straight after drawing, because the setting is shared by the whole process. The
  // finished frame keeps its pixels, so the ink can still be counted below.
  PlaceholderHints::shared().setShowNames(false);
  EXPECT_GT(ink(100, 100, fillA), 50);
}

TEST_F(Offscreen, ChineseLabelsLeaveInkInTheirBoxOnly) {
  auto scene = start(1366, 768);
  auto label = make<TextNode>();
  label->text = "拼命加载中，有图有真相.";
  label->style.font = "微软雅黑";
  label->style.size = 18;
  label->style.color = {255, 255, 255};
  label->setContentSize({300, 40});
  label->setPosition(400, 300);
  scene->addChild(label);
  render();
  int inside = 0, outside = 0;
  // Scans the 300 x 40 box with a margin of at least 50 points around it. In this window a point
  // is a pixel, so the sums are pixel counts.
  for (int y = 250; y < 400; ++y)
    for (int x = 350; x < 750; ++x) {
      // Faint, antialiased edges fall below 100 and are not counted as ink.
      bool lit = at(static_cast<float>(x), static_cast<float>(y)).r > 100;
      bool inBox = x >= 400 && x < 700 && y >= 300 && y < 340;
      (inBox ? inside : outside) += lit;
    }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
}

struct InkCase {
  const char* name;
  Color3B color;
  uint8_t opacity;
  // Over black this is the text colour times opacity / 255: white at 128 gives 128 in each
  // channel.
  Color4B brightest;  // the strongest ink over black
};

class TextInk : public Offscreen, public testing::WithParamInterface<InkCase> {};

TEST_P(TextInk, KeepsItsColourAndOpacity) {
  auto scene = start(1024, 768);
  auto label = make<TextNode>();
  label->text = "龙骨龙骨";
  label->style.size = 30;
  label->style.color = GetParam().color;
  label->setOpacity(GetParam().opacity);
  label->setContentSize({200, 40});
  label->setPosition(100, 100);
  scene->addChild(label);
  render();
  // Glyph edges are blended and darker, so the brightest pixel stands for a fully covered stroke.
  // The large font size makes such pixels likely, and the check below allows a tolerance of 6.
  Color4B best{0, 0, 0, 255};
  for (float y = 100; y < 140; ++y)
    for (float x = 100; x < 300; ++x) {
      Color4B c = at(x, y);
      if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
    }
  EXPECT_TRUE(near(best, GetParam().brightest, 6)) << str(best);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, TextInk,
    testing::Values(InkCase{"White", {255, 255, 255}, 255, {255, 255, 255, 255}},
                    InkCase{"Gold", {255, 200, 0}, 255, {255, 200, 0, 255}},
                    InkCase{"HalfFaded", {255, 255, 255}, 128, {128, 128, 128, 255}},
                    InkCase{"FadedRed", {255, 0, 0}, 128, {128, 0, 0, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Offscreen, TextAlignsInItsBoxAndWraps) {
  auto scene = start(1024, 768);
  TextStyle style;
  style.size = 20;
  // Two square glyphs at size 20 are about 40 wide. The bounds are loose because the exact advance
  // depends on the font found.
  Size one = off_->renderer().measureText("龙骨", style);
  EXPECT_GT(one.width, 30);
  EXPECT_LT(one.width, 50);
  EXPECT_GT(one.height, 18);
  // Left-aligned text starts at the box's left edge; right-aligned ends at its right edge.
  auto left = make<TextNode>();
  left->text = "龙骨";
  left->style = style;
  // 0 aligns to the left edge and 2, used below, to the right edge.
  left->style.hAlign = 0;
  left->setContentSize({200, 30});
  left->setPosition(100, 500);
  auto right = make<TextNode>();
  right->text = "龙骨";
  right->style = style;
  right->style.hAlign = 2;
  right->setContentSize({200, 30});
  right->setPosition(100, 400);
  // Too wide for one line: it wraps into the box's height.
  auto wrapped = make<TextNode>();
  // Twenty characters about 20 points wide in a 100-point box make roughly four lines of five.
  wrapped->text = "一二三四五六七八九十一二三四五六七八九十";
  wrapped->style = style;
  // Starts the text at the top of the box, which spans y 300..500, so the ink is looked for in
  // 420..500.
  wrapped->style.vAlign = 0;
  wrapped->setContentSize({100, 200});
  wrapped->setPosition(500, 300);
  scene->addChild(left);
  scene->addChild(right);
  scene->addChild(wrapped);
  render();
  // Counts the bright pixels in a half-open rectangle, so neighbouring ranges do not count a
  // column twice.
  auto inkInColumns = [&](float x0, float x1, float y0, float y1) {
    int n = 0;
    for (float y = y0; y < y1; ++y)
      for (float x = x0; x < x1; ++x) n += at(x, y).r > 100;
    return n;
  };
  EXPECT_GT(inkInColumns(100, 100 + one.width, 500, 530), 20);
  // The box is 200 wide and the text about 40, so an empty far half tells left alignment from
  // centring or right alignment.
  EXPECT_EQ(inkInColumns(200, 300, 500, 530), 0);
  EXPECT_GT(inkInColumns(300 - one.width, 300, 400, 430), 20);
  EXPECT_EQ(inkInColumns(100, 200, 400, 430), 0);
  // Wrapped: ink in the box's upper rows, none to the right of the box.
  EXPECT_GT(inkInColumns(500, 600, 420, 500), 20);
  EXPECT_EQ(inkInColumns(600, 700, 300, 500), 0);
  // A one-line box narrower than its text does not wrap: the line overflows both sides.
  auto narrow = make<TextNode>();
  narrow->text = "一二三四五六七八";
  narrow->style = style;
  // Only high enough for one line. Eight glyphs are about 160 wide and centred on x = 230, so they
  // reach from about 150 to 310, well beyond the box's 200..260.
  narrow->setContentSize({60, 26});
  narrow->setPosition(200, 100);
  scene->addChild(narrow);
  render();
  EXPECT_GT(inkInColumns(150, 200, 100, 126), 20);
  EXPECT_GT(inkInColumns(260, 310, 100, 126), 20);
  // A wrapped second line would leave ink in these rows below the box.
  EXPECT_EQ(inkInColumns(150, 310, 60, 100), 0);
}

TEST_F(Offscreen, GlyphsAreRenderedOncePerFontSizeAndCodePoint) {
  auto scene = start(1024, 768);
  auto label = make<TextNode>();
  label->text = "金钱不足！金钱";
  label->setContentSize({300, 40});
  scene->addChild(label);
  render();
  size_t first = off_->glyphCount();
  EXPECT_EQ(first, 5u);  // 金 钱 不 足 ！
  render();
  // Drawing the same text again adds no glyphs: the count grows with new glyphs, not with frames.
  EXPECT_EQ(off_->glyphCount(), first);
  label->style.size = 30;
  render();
  // The new size needs its own five glyphs while the old five are kept, which makes 10.
  EXPECT_EQ(off_->glyphCount(), 2 * first);
}

TEST_F(Offscreen, MalformedTextStillDraws) {
  auto scene = start(1024, 768);
  auto label = make<TextNode>();
  // 0xFF and 0xFE never occur in UTF-8, and the last two bytes begin a three-byte character that
  // is cut off by the start of the next one.
  label->text = std::string("ok \xff\xfe \xe9\xbe") + "龙";  // stray and truncated bytes
  label->setContentSize({300, 40});
  label->setPosition(100, 100);
  scene->addChild(label);
  render();
  int lit = 0;
  for (float y = 100; y < 140; ++y)
    for (float x = 100; x < 400; ++x) lit += at(x, y).r > 100;
  // Asks only that readable text still appears; what is drawn in place of the bad bytes is left
  // open.
  EXPECT_GT(lit, 20);
}

struct ClipCase {
  const char* name;
  bool inverted;
  float stencilRotation;
  // Markers rather than colours: kWhite means that the content shows there and kBlack that it is
  // clipped away.
  Color4B inside, outside;
  bool masked;  // drawn through the read-back mask (not scissor rectangles)
};

class Clipping : public Offscreen, public testing::WithParamInterface<ClipCase> {};

TEST_P(Clipping, ShowsTheContentInsideOrOutsideTheStencil) {
  auto scene = start(1024, 768);
  // A 100 x 100 stencil centred on (300, 300), possibly turned 45 degrees.
  auto stencil = ColorLayer::create(kWhite, 100, 100);
  // With the anchor in use and set to the middle, the position names the stencil's centre and the
  // rotation turns it about that point.
  stencil->setIgnoreAnchorPointForPosition(false);
  stencil->setAnchorPoint({0.5f, 0.5f});
  stencil->setPosition(300, 300);
  stencil->setRotation(GetParam().stencilRotation);
  auto clip = ClippingNode::create(stencil);
  clip->setInverted(GetParam().inverted);
  // Created without a size, this layer reaches far from the stencil, so the sample at (100, 600)
  // has content to show when the clip is inverted.
  auto content = ColorLayer::create({200, 100, 50, 255});
  clip->addChild(content);
  // Half-transparent content keeps its colour through the mask.
  auto glass = ColorLayer::create({0, 0, 255, 128}, 40, 40);
  glass->setPosition(280, 280);
  clip->addChild(glass);
  scene->addChild(clip);
  render();
  Color4B content4{200, 100, 50, 255};
  // Turns a marker into the pixel expected: the content's colour, or the black background.
  auto expect = [&](Color4B shown) { return shown == kWhite ? content4 : kBlack; };
  EXPECT_COLOR(at(330, 290), expect(GetParam().inside));  // inside the square and the diamond
  EXPECT_COLOR(at(100, 600), expect(GetParam().outside));
  // The corner of the upright square, outside the turned one.
  bool cornerInside = GetParam().stencilRotation == 0;
  EXPECT_COLOR(at(345, 345), expect(cornerInside ? GetParam().inside : GetParam().outside));
  Color4B glassOver =
      GetParam().inside == kWhite ? Color4B{100, 50, 153, 255} : Color4B{0, 0, 0, 255};
  // Blue at 128 over (200, 100, 50) leaves 127/255 of the content, about (100, 50, 25), and adds
  // 128 to blue, giving 153. The tolerance is 3 because the mask may round once more.
  EXPECT_TRUE(near(at(300, 300), glassOver, 3)) << str(at(300, 300));
  // An upright stencil must be cut with rectangles even when inverted; only the turned ones may
  // need the read-back mask.
  EXPECT_EQ(off_->lastFrameStats().maskedClips, GetParam().masked ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Stencils, Clipping,
                         testing::Values(ClipCase{"Rect", false, 0, kWhite, kBlack, false},
                                         ClipCase{"InvertedRect", true, 0, kBlack, kWhite, false},
                                         ClipCase{"TurnedRect", false, 45, kWhite, kBlack, true},
                                         ClipCase{"InvertedTurnedRect", true, 45, kBlack, kWhite,
                                                  true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Offscreen, NestedClipsIntersect) {
  auto scene = start(1024, 768);
  auto outer = ClippingNode::create(ColorLayer::create(kWhite, 200, 200));  // (0,0)-(200,200)
  auto innerStencil = ColorLayer::create(kWhite, 200, 200);
  innerStencil->setPosition(100, 100);  // (100,100)-(300,300)
  auto inner = ClippingNode::create(innerStencil);
  // Fills well beyond both stencils, so the clips alone decide where green appears: in their
  // overlap, x and y 100..200.
  inner->addChild(ColorLayer::create(kGreen));
  outer->addChild(inner);
  // Drawn after the inner clip, clipped by the outer one only.
  auto late = ColorLayer::create(kRed, 50, 50);
  outer->addChild(late);
  scene->addChild(outer);
  render();
  EXPECT_COLOR(at(150, 150), kGreen);
  // (250, 250) is inside the inner stencil only and (50, 150) inside the outer one only; both must
  // stay black.
  EXPECT_COLOR(at(250, 250), kBlack);
  EXPECT_COLOR(at(50, 150), kBlack);
  // Outside the inner stencil, so red here proves that the inner clip was lifted once its node had
  // been drawn.
  EXPECT_COLOR(at(25, 25), kRed);
}

TEST_F(Offscreen, AnEmptyStencilShowsNothingUnlessInverted) {
  auto scene = start(1024, 768);
  // A plain Node draws nothing, so it is a stencil that covers no pixel. Inverted, that leaves the
  // content whole.
  auto shown = ClippingNode::create(Node::create());
  shown->setInverted(true);
  shown->addChild(ColorLayer::create(kGreen, 100, 100));
  auto hidden = ClippingNode::create(Node::create());
  auto red = ColorLayer::create(kRed, 100, 100);
  red->setPosition(200, 0);
  hidden->addChild(red);
  scene->addChild(shown);
  scene->addChild(hidden);
  render();
  EXPECT_COLOR(at(50, 50), kGreen);
  EXPECT_COLOR(at(250, 50), kBlack);
}

TEST_F(Offscreen, ScreenshotsAreWrittenAsPng) {
  // Called before driver_->screenshot(), here and in the failure test below.
  sdl::installScreenshots();
  auto scene = start(1024, 768);
  scene->addChild(ColorLayer::create(kBlue, 100, 100));
  std::string path = dir_.file("shot.png");
  ASSERT_TRUE(driver_->screenshot(path));
  std::ifstream in(path, std::ios::binary);
  // The first 24 bytes of a PNG reach to the end of the width and height fields, which is enough
  // to read its size.
  std::string head(24, '\0');
  in.read(head.data(), 24);
  Size size;
  ASSERT_TRUE(TextureCache::readPngSize(head, size));
  EXPECT_EQ(size, Size(1024, 768));
  // Read back as a picture: blue in the bottom-left corner.
  TextureCache::shared().removeAll();
  auto shot = Sprite::create("shot.png");
  // The bottom-left anchor at the default position makes the picture cover the window exactly.
  shot->setAnchorPoint({0, 0});
  scene->removeAllChildren();
  // A white backdrop replaces the black one, so any transparency in the saved file would show as
  // white instead of passing for black.
  scene->addChild(ColorLayer::create({255, 255, 255, 255}));
  scene->addChild(shot);
  render();
  // Row 760 of 768 is near the bottom, because pixel rows count from the top.
  EXPECT_COLOR(off_->pixel(10, 760), kBlue);
  EXPECT_COLOR(off_->pixel(300, 100), kBlack);  // the clear colour, made opaque in the file
}

TEST_F(Offscreen, ScreenshotFailuresAreReported) {
  testsupport::LogCapture log;
  sdl::installScreenshots();
  auto scene = start(64, 48);
  // The parent folders do not exist, so the file cannot be opened; the call returns false and the
  // log names the file.
  EXPECT_FALSE(driver_->screenshot(dir_.file("no/such/folder/shot.png")));
  EXPECT_TRUE(log.contains({"screenshot", "shot.png"}));
}

TEST_F(Offscreen, AnUnreadablePictureFallsBackToItsPlaceholder) {
  testsupport::LogCapture log;
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // the sprite looks for the file.
  std::ofstream(dir_.file("broken.png")) << "not a picture";
  auto scene = start(1024, 768);
  auto s = Sprite::create("broken.png");
  s->setPosition(100, 100);
  scene->addChild(s);
  render();
  // The file exists but cannot be decoded, and it is counted like a missing one.
  EXPECT_EQ(off_->lastFrameStats().placeholders, 1);
  EXPECT_TRUE(log.contains({"broken.png"}));
}

}  // namespace

namespace {

// The frame's shortcuts keep the pixels: a full-window first fill stands in for the clear, a
// full-window translucent black darkens what lies below it, a large opaque fill hides what it
// covers, and the draw order still decides.
TEST_F(Offscreen, FrameShortcutsDrawTheSamePixels) {
  auto scene = start(400, 300);
  // 300 rows of 400 pixels are 768 x 1024 design points at this window's scale.
  auto sky = ColorLayer::create({40, 80, 120, 255}, 2000, 768);
  // Spans x -200..1800, past both edges of the 1024 visible points, so this fill covers the whole
  // window.
  sky->setPosition(-200, 0);
  scene->addChild(sky);
  writeHalves("pic.png", 8, 8, kRed, kGreen);
  auto picture = Sprite::create("pic.png");
  // Makes the 8-pixel picture 80 points wide, x 160..240, so the sample at 180 lies in its red
  // half.
  picture->setScale(10);
  picture->setPosition(200, 600);
  scene->addChild(picture);
  auto hidden = ColorLayer::create(kBlue, 100, 100);
  hidden->setPosition(500, 100);
  scene->addChild(hidden);
  auto cover = ColorLayer::create(kGreen, 400, 300);
  // Covers x 450..850 and y 50..350, which contains the whole blue square at 500..600 and
  // 100..200.
  cover->setPosition(450, 50);
  scene->addChild(cover);
  auto onTop = ColorLayer::create(kWhite, 40, 40);
  onTop->setPosition(600, 200);
  scene->addChild(onTop);
  render();
  EXPECT_COLOR(at(100, 100), (Color4B{40, 80, 120, 255}));
  EXPECT_COLOR(at(520, 120), kGreen);  // covered by the later fill
  EXPECT_COLOR(at(610, 210), kWhite);  // drawn after the cover
  EXPECT_COLOR(at(180, 600), kRed);

  // Black at 128 leaves 127/255 of what lies below it: 40, 80, 120 becomes 20, 40, 60 and 255
  // becomes 127.
  auto dim = ColorLayer::create({0, 0, 0, 128}, 2000, 768);
  dim->setPosition(-200, 0);
  scene->addChild(dim);
  auto bright = ColorLayer::create(kWhite, 40, 40);
  bright->setPosition(100, 400);
  scene->addChild(bright);
  // Draws the same scene again with two more layers, so the second frame must not depend on what
  // the first one left behind.
  render();
  EXPECT_COLOR(at(100, 100), (Color4B{20, 40, 60, 255}));
  EXPECT_COLOR(at(180, 600), (Color4B{127, 0, 0, 255}));
  EXPECT_COLOR(at(610, 210), (Color4B{127, 127, 127, 255}));
  EXPECT_COLOR(at(110, 410), kWhite);  // above the dim
}

// A frame drawn over the last one redraws only where its quads changed, and shows exactly what
// a whole frame shows: each change to a scene of fills, a scaled picture, text, a turned
// square, a clipped panel and an opaque cover is drawn both ways and compared pixel by pixel.
struct Parts {
  RefPtr<ColorLayer> sky, square, underCover, cover, onCover, clipped;
  RefPtr<Sprite> picture, turned;
  RefPtr<TextNode> clock;
  RefPtr<Scene> scene;
};

struct FrameChange {
  const char* name;
  std::function<void(Parts&)> change;
  bool partial;  // drawn over the last frame (false: drawn whole)
  bool nothing;  // nothing needed drawing at all
};

class FrameOverTheLast : public Offscreen, public testing::WithParamInterface<FrameChange> {};

TEST_P(FrameOverTheLast, ShowsWhatAWholeFrameShows) {
  Parts p;
  p.scene = start(683, 384);
  p.sky = ColorLayer::create({40, 80, 120, 255}, 2000, 768);
  p.sky->setPosition(-200, 0);
  p.scene->addChild(p.sky);
  writeHalves("pic.png", 8, 8, kRed, kGreen);
  // A checker of one-pixel squares: a scaled copy sampled from a shifted start would show.
  std::vector<uint32_t> checker(64);
  for (size_t i = 0; i < checker.size(); ++i)
    checker[i] = ((i / 8 + i % 8) % 2) ? 0xFFFF0000u : 0xFF00FF00u;
  ASSERT_TRUE(sdl::writePng(dir_.file("checker.png"), 8, 8, checker));
  p.picture = Sprite::create("checker.png");
  p.picture->setScale(7.3f);
  p.picture->setPosition(200, 600);
  p.scene->addChild(p.picture);
  p.square = ColorLayer::create({250, 200, 20, 255}, 30, 30);
  p.square->setPosition(100, 100);
  p.scene->addChild(p.square);
  p.turned = Sprite::create("pic.png");
  p.turned->setScale(5);
  p.turned->setRotation(30);
  p.turned->setPosition(800, 600);
  p.scene->addChild(p.turned);
  p.underCover = ColorLayer::create(kBlue, 50, 50);
  p.underCover->setPosition(520, 120);
  p.scene->addChild(p.underCover);
  p.cover = ColorLayer::create({90, 90, 90, 255}, 300, 250);
  p.cover->setPosition(450, 50);
  p.scene->addChild(p.cover);
  p.onCover = ColorLayer::create(kWhite, 40, 40);
  p.onCover->setPosition(600, 200);
  p.scene->addChild(p.onCover);
  auto clip = ClippingNode::create(ColorLayer::create(kWhite, 200, 120));
  clip->setPosition(100, 300);
  p.clipped = ColorLayer::create({0, 200, 100, 200}, 120, 60);
  p.clipped->setPosition(150, 80);
  clip->addChild(p.clipped);
  p.scene->addChild(clip);
  p.clock = make<TextNode>();
  p.clock->text = "剩余时间02:05:09";
  p.clock->style.size = 24;
  p.clock->style.color = {140, 230, 140};
  p.clock->setContentSize({300, 40});
  p.clock->setPosition(500, 400);
  p.scene->addChild(p.clock);
  render();
  render();  // the same frame again
  EXPECT_EQ(off_->lastFrameStats().redrawnPixels, 0);

  GetParam().change(p);
  render();
  const double all = 683.0 * 384.0;
  const double redrawn = off_->lastFrameStats().redrawnPixels;
  if (GetParam().nothing) {
    EXPECT_EQ(redrawn, 0);
  } else if (GetParam().partial) {
    EXPECT_GT(redrawn, 0);
    EXPECT_LT(redrawn, all / 4);
  } else {
    EXPECT_EQ(redrawn, all);
  }
  OffscreenRenderer whole(683, 384);
  whole.render(driver_->director());
  EXPECT_EQ(off_->differingPixels(whole), 0u);
  // And the frame after it, back as it was.
  render();
  OffscreenRenderer again(683, 384);
  again.render(driver_->director());
  EXPECT_EQ(off_->differingPixels(again), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FrameOverTheLast,
    testing::Values(
        FrameChange{"SquareMoves", [](Parts& p) { p.square->setPosition(104.5f, 97.25f); }, true,
                    false},
        FrameChange{"TextChanges", [](Parts& p) { p.clock->text = "剩余时间02:05:08"; }, true,
                    false},
        FrameChange{"ScaledPictureMovesAFraction",
                    [](Parts& p) { p.picture->setPosition(200.4f, 600.7f); }, true, false},
        FrameChange{"ChangeOverPartOfTheScaledPicture",
                    [](Parts& p) {
                      p.square->setPosition(215, 610);
                      p.square->setLocalZOrder(2);
                    },
                    true, false},
        FrameChange{"TurnedPictureTurns", [](Parts& p) { p.turned->setRotation(33); }, true, false},
        FrameChange{"ClippedContentMoves", [](Parts& p) { p.clipped->setPosition(170, 40); }, true,
                    false},
        FrameChange{"NodeRemoved", [](Parts& p) { p.square->removeFromParent(); }, true, false},
        FrameChange{"NodeAddedBetween",
                    [](Parts& p) {
                      auto dot = ColorLayer::create(kRed, 20, 20);
                      dot->setPosition(300, 200);
                      p.scene->addChild(dot, 0);
                      p.square->setLocalZOrder(1);
                      p.turned->setLocalZOrder(1);
                      p.underCover->setLocalZOrder(1);
                      p.cover->setLocalZOrder(1);
                      p.onCover->setLocalZOrder(1);
                    },
                    true, false},
        FrameChange{"ChangeUnderAnOpaqueCover",
                    [](Parts& p) { p.underCover->setPosition(530, 130); }, true, true},
        FrameChange{"ChangeOverTheCover", [](Parts& p) { p.onCover->setPosition(610, 190); }, true,
                    false},
        FrameChange{"CoverMovesOffWhatItHid", [](Parts& p) { p.cover->setPosition(600, 50); }, true,
                    false},
        FrameChange{"SkyChangesColour",
                    [](Parts& p) {
                      p.sky->setColor({50, 80, 120});
                    },
                    false, false},
        FrameChange{"NothingChanges", [](Parts&) {}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// A whole frame paints the clear colour only where no opaque fill overwrites it: drawn over a
// frame of another colour, it must show exactly what a frame on a fresh surface shows, with
// fills at fractional edges, clipped, translucent, small and partly outside the window.
TEST_F(Offscreen, AWholeFrameOverAnotherLeavesNothingOfIt) {
  RefPtr<Scene> scene = start(683, 384);
  scene->removeAllChildren();
  auto old = ColorLayer::create({255, 0, 255, 255}, 683, 384);
  scene->addChild(old);
  render();
  old->removeFromParent();

  auto add = [&](Node* parent, Color4B colour, float x, float y, float w, float h) {
    auto layer = ColorLayer::create(colour, w, h);
    layer->setPosition(x, y);
    parent->addChild(layer);
  };
  add(scene.get(), {30, 60, 90, 255}, 100.5f, 50.25f, 200.3f, 120.7f);
  add(scene.get(), {200, 30, 30, 255}, 250.49f, 100.51f, 150.5f, 180.5f);  // over the first
  add(scene.get(), {20, 200, 20, 255}, 600.5f, -40.5f, 200, 200);          // off the window
  add(scene.get(), {250, 250, 0, 120}, 40, 250, 300, 100);                 // translucent
  add(scene.get(), {0, 0, 250, 255}, 500.5f, 300.5f, 20, 20);              // small
  auto clip = ClippingNode::create(ColorLayer::create(kWhite, 150, 90));
  clip->setPosition(420.5f, 180.5f);
  add(clip.get(), {240, 240, 240, 255}, -50, -50, 300, 300);  // clipped to the stencil
  scene->addChild(clip);
  off_->redrawAll();
  render();

  OffscreenRenderer fresh(683, 384);
  fresh.render(driver_->director());
  EXPECT_EQ(off_->differingPixels(fresh), 0u);
  EXPECT_EQ(off_->lastFrameStats().redrawnPixels, 683.0 * 384.0);
  for (auto [x, y] : {std::pair{5.f, 5.f}, {99.f, 60.f}, {419.f, 200.f}, {360.f, 20.f}}) {
    const Color4B c = at(x, y);
    EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << x << "," << y << " kept the old frame";
  }
}

// Fills and glyphs written straight into the surface's pixels must give exactly the pixels SDL's
// own fills and copies give: translucent fills of many alphas and sizes, at fractional edges,
// partly off the window, under a scissor clip, over a noisy picture SDL copies, text opaque,
// translucent and tinted by a dimmed backdrop, so the order of SDL's draws and the direct writes
// counts too.
TEST_F(Offscreen, DirectFillsDrawWhatSdlDraws) {
  RefPtr<Scene> scene = start(512, 384);
  std::vector<uint32_t> noise(512 * 384);
  uint32_t seed = 12345;
  for (auto& p : noise) p = seed = seed * 1664525u + 1013904223u;
  ASSERT_TRUE(sdl::writePng(dir_.file("noise.png"), 512, 384, noise));
  auto picture = Sprite::create("noise.png");
  picture->setAnchorPoint({0, 0});
  picture->setScale(2);
  scene->addChild(picture);
  auto text = [&](const char* words, float y, uint8_t opacity) {
    auto t = RefPtr<TextNode>(new TextNode);
    t->text = words;
    t->style.size = 40;
    t->style.color = {250, 240, 10};
    t->setContentSize({700, 80});
    t->setPosition(30, y);
    t->setOpacity(opacity);
    scene->addChild(t);
  };
  text("龙骨 fills", 600, 255);
  auto add = [](Node* parent, Color4B colour, float x, float y, float w, float h) {
    auto layer = ColorLayer::create(colour, w, h);
    layer->setPosition(x, y);
    parent->addChild(layer);
  };
  float x = -20.5f;
  for (uint8_t alpha : {1, 37, 128, 200, 254, 255}) {
    for (float w : {5.25f, 40.5f, 300.7f, 700.f}) {
      add(scene.get(), {200, 90, 30, alpha}, x, 40.5f + w / 3, w, 90.25f);
      x += 17.75f;
    }
  }
  add(scene.get(), {20, 40, 220, 140}, 100, 560, 400, 160);  // over the text
  auto clip = ClippingNode::create(ColorLayer::create(kWhite, 250, 200));
  clip->setPosition(600.5f, 300.5f);
  add(clip.get(), {10, 250, 120, 99}, -100, -50, 500, 400);
  add(clip.get(), {90, 10, 250, 255}, 50, 50, 50, 50);
  scene->addChild(clip);
  text("再来", 560, 180);  // over the fill
  // A large translucent fill under later opaque ones, one of them clipped: what they overwrite
  // is left out of it.
  add(scene.get(), {250, 250, 250, 90}, 150.5f, 100.5f, 800, 500);
  add(scene.get(), {60, 60, 60, 255}, 700.25f, 400.75f, 300, 300);
  auto clipCover = ClippingNode::create(ColorLayer::create(kWhite, 200, 150));
  clipCover->setPosition(100.5f, 50.5f);
  add(clipCover.get(), {200, 0, 200, 255}, -40, -40, 400, 400);
  scene->addChild(clipCover);
  render();

  OffscreenRenderer plain(512, 384);
  plain.setDirectDrawing(false);
  plain.render(driver_->director());
  EXPECT_EQ(off_->differingPixels(plain), 0u);
  // The direct one copied only the picture and the glyphs, no tiles of a fill's colour, and
  // wrote fewer pixels in all.
  const sdl::RenderStats& direct = off_->lastFrameStats();
  const sdl::RenderStats& sdl = plain.lastFrameStats();
  EXPECT_LT(direct.copiedPixels, sdl.copiedPixels);
  EXPECT_LT(direct.copiedPixels + direct.filledPixels, sdl.copiedPixels + sdl.filledPixels);

  // A popup's dimmed backdrop tints everything below it, the glyphs too.
  auto dim = ColorLayer::create({0, 0, 0, 178}, 2000, 768);
  dim->setPosition(-200, 0);
  scene->addChild(dim);
  text("弹出 popup", 300, 255);
  off_->redrawAll();
  render();
  plain.redrawAll();
  plain.render(driver_->director());
  EXPECT_EQ(off_->differingPixels(plain), 0u);
}

// Turned fills are written directly too, as the pixels whose centres they hold: against SDL's
// triangles they differ only along their outlines (where either may take a pixel), and two
// translucent fills that share an edge neither overlap nor leave a gap along it.
TEST_F(Offscreen, TurnedFillsDifferFromSdlOnlyAlongTheirOutlines) {
  RefPtr<Scene> scene = start(512, 384);
  scene->removeAllChildren();
  scene->addChild(ColorLayer::create({40, 90, 140, 255}));
  struct Turned {
    float x, y, w, h, degrees;
    Color4B colour;
  };
  const Turned turned[] = {{200, 200, 180, 120, 30, {250, 200, 20, 255}},
                           {600, 300, 90, 300, -61, {10, 250, 90, 130}},
                           {300, 520, 40, 40, 45, {255, 255, 255, 77}},
                           {900, 600, 300, 90, 10, {200, 30, 30, 200}}};
  float outline = 0;
  for (const Turned& t : turned) {
    auto layer = ColorLayer::create(t.colour, t.w, t.h);
    layer->setPosition(t.x, t.y);
    layer->setRotation(t.degrees);
    scene->addChild(layer);
    outline += 2 * (t.w + t.h) / 2;  // design points are half pixels here
  }
  render();
  OffscreenRenderer plain(512, 384);
  plain.setDirectDrawing(false);
  plain.render(driver_->director());
  const size_t differ = off_->differingPixels(plain);
  EXPECT_LT(static_cast<float>(differ), outline) << "of " << outline << " outline pixels";
  for (const Turned& t : turned) {  // well inside each fill
    const float rad = t.degrees * 3.14159265f / 180, cx = t.w / 2, cy = t.h / 2;
    const Vec2 centre{t.x + cx * std::cos(rad) + cy * std::sin(rad),
                      t.y - cx * std::sin(rad) + cy * std::cos(rad)};
    EXPECT_EQ(str(off_->pixelAtPoint(centre)), str(plain.pixelAtPoint(centre)));
    EXPECT_NE(str(off_->pixelAtPoint(centre)), str(Color4B{40, 90, 140, 255})) << t.degrees;
  }

  // Two translucent squares turned alike, the second against the first's right edge.
  scene->removeAllChildren();
  scene->addChild(ColorLayer::create({0, 0, 0, 255}));
  const float rad = 20 * 3.14159265f / 180;
  for (int i = 0; i < 2; ++i) {
    auto square = ColorLayer::create({255, 255, 255, 128}, 200, 200);
    square->setPosition(300 + 200 * i * std::cos(rad), 200 - 200 * i * std::sin(rad));
    square->setRotation(20);
    scene->addChild(square);
  }
  render();
  const Color4B once = at(300 + 100 * std::cos(rad) + 100 * std::sin(rad),
                          200 - 100 * std::sin(rad) + 100 * std::cos(rad));
  ASSERT_GT(once.r, 100);
  ASSERT_LT(once.r, 160);
  for (float along = 10; along < 190; along += 2.5f) {  // the shared edge, from its foot up
    const Vec2 p{300 + 200 * std::cos(rad) + along * std::sin(rad),
                 200 - 200 * std::sin(rad) + along * std::cos(rad)};
    for (float dx = -1.5f; dx <= 1.5f; dx += 0.5f)
      EXPECT_EQ(str(at(p.x + dx, p.y)), str(once)) << along << " " << dx;
  }
}
