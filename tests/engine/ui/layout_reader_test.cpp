// Layout files: what a valid file gives, and how a broken one is refused.

#include <gtest/gtest.h>

#include "engine/services/file_utils.h"
#include "engine/services/log.h"
#include "engine/testing/test_driver.h"
#include "engine/ui/ui.h"
#include "tests/support/param_name.h"

using namespace eng;

namespace {

// Each test hands a layout text or screen name to the reader and checks either the widget tree it
// gives or the exact refusal. Broken texts sit in one table and run through a single parameterised
// test, which looks for the same error in the out-parameter, in lastError() and in the log. The
// remaining tests cover a missing file, the fields and defaults of a valid layout, and
// requireWidget, whose errors name the path that was passed in when the tree was read. A
// TestDriver is made first in each test, before any widget exists.
const std::string kPath = "Export/UI/Bad.ExportJson";

// The widget text is pasted in unchecked, so it must be one complete JSON value: doc("{}") gives
// {"version": 1, "root": {}}.
std::string doc(const std::string& rootWidget) {
  return R"({"version": 1, "root": )" + rootWidget + "}";
}

// A row with an empty error would match any message, so each row needs text that singles out its
// own mistake.
struct BadCase {
  const char* what;
  std::string text;
  std::string error;  // expected error text after "<path>: "
};

class BrokenLayout : public testing::TestWithParam<BadCase> {};

TEST_P(BrokenLayout, IsRefusedWithAnErrorNamingFileAndWidget) {
  TestDriver driver;
  std::vector<std::string> logged;
  // The sink writes into a local vector by reference, so it has to be removed before that vector
  // goes out of scope.
  int sink = addLogSink([&](const std::string& line) { logged.push_back(line); });
  // Starting from a non-empty value makes the test fail if the reader refuses the text but leaves
  // the error string untouched.
  std::string error = "stale";
  RefPtr<Widget> w = LayoutReader::widgetFromJsonText(GetParam().text, kPath, &error);
  removeLogSink(sink);
  EXPECT_EQ(w, nullptr);
  // rfind with position 0 can match only at the very start, so this is a "starts with" check.
  EXPECT_EQ(error.rfind(kPath + ": ", 0), 0u) << error;
  // A substring match lets a row quote only the telling part, such as "\"width\" must be a number
  // from 0" without the upper limit.
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  EXPECT_EQ(LayoutReader::lastError(), error);
  // The logged line is compared whole, so the error must reach the sink with nothing added before
  // or after it.
  EXPECT_NE(std::find(logged.begin(), logged.end(), error), logged.end());
}

// The first loop opens the panels and the second closes each one's children array and object.
// deepNest(2) gives p0_Panel, inside it p1_Panel, inside that leaf_Label; the row using 70
// therefore goes past the limit of 64.
std::string deepNest(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i)
    s += R"({"name": "p)" + std::to_string(i) + R"(_Panel", "kind": "Panel", "children": [)";
  s += R"({"name": "leaf_Label", "kind": "Label"})";
  for (int i = 0; i < depth; ++i) s += "]}";
  return doc(s);
}

// A widget without a name is identified by its place instead, as in a_Panel/children[0]. In the
// "wrong version" row the root is empty too, so the version has to be reported although the root
// also lacks a name and a kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLayout,
    testing::Values(
        BadCase{"bad json", "{\"root\": ", "JSON parse error"},
        BadCase{"not an object", "[1, 2]", "the document must be a JSON object"},
        BadCase{"no root", R"({"version": 1})", "missing \"root\" widget"},
        BadCase{"wrong version", R"({"version": 2, "root": {}})", "\"version\" must be 1"},
        BadCase{"unknown kind", doc(R"({"name": "a_Slider", "kind": "Slider"})"),
                "widget \"a_Slider\": unknown kind \"Slider\""},
        BadCase{"no name", doc(R"({"kind": "Panel"})"), "widget at root: missing \"name\""},
        BadCase{"no kind", doc(R"({"name": "a_Panel"})"), "widget \"a_Panel\": missing \"kind\""},
        BadCase{"nested wrong type", doc(R"({"name": "a_Panel", "kind": "Panel", "children": [
                      {"name": "ok_Button", "kind": "Button", "x": "10"}]})"),
                "widget \"ok_Button\": \"x\" must be a number"},
        BadCase{"child without name",
                doc(R"({"name": "a_Panel", "kind": "Panel", "children": [{"kind": "Label"}]})"),
                "widget at a_Panel/children[0]: missing \"name\""},
        BadCase{"typo", doc(R"({"name": "a_Label", "kind": "Label", "colur": [1, 2, 3]})"),
                "widget \"a_Label\": unknown field \"colur\" for a Label"},
        BadCase{"field of another kind",
                doc(R"({"name": "a_Label", "kind": "Label", "percent": 5})"),
                "unknown field \"percent\" for a Label"},
        BadCase{"half a size", doc(R"({"name": "a_Panel", "kind": "Panel", "width": 5})"),
                "\"width\" and \"height\" go together"},
        BadCase{"negative size",
                doc(R"({"name": "a_Panel", "kind": "Panel", "width": -5, "height": 5})"),
                "\"width\" must be a number from 0"},
        BadCase{"colour range",
                doc(R"({"name": "a_Label", "kind": "Label", "colour": [0, 0, 300]})"),
                "\"colour\" must be an array of 3 whole numbers from 0 to 255"},
        BadCase{"percent range",
                doc(R"({"name": "e_LoadingBar", "kind": "LoadingBar", "percent": 150})"),
                "widget \"e_LoadingBar\": \"percent\" must be a number from 0 to 100"},
        BadCase{"bad choice",
                doc(R"({"name": "s_ScrollView", "kind": "ScrollView", "direction": "up"})"),
                "\"direction\" must be one of \"none\", \"vertical\", \"horizontal\", \"both\""},
        BadCase{"start char", doc(R"({"name": "n_LabelAtlas", "kind": "LabelAtlas",
                                     "startChar": "01"})"),
                "\"startChar\" must be one character"},
        BadCase{"children not array",
                doc(R"({"name": "a_Panel", "kind": "Panel", "children": {}})"),
                "\"children\" must be an array"},
        BadCase{"too deep", deepNest(70), "widgets nest deeper than 64"}),
    testsupport::ReadableName());

// The bare screen name is expanded to Export/UI/<name>.ExportJson, which is the path the error
// shows. A failed load must not leave a half-built tree under the layer's own root widget.
TEST(LayoutReader, MissingFileIsAnErrorAndLeavesTheLayerEmpty) {
  TestDriver driver;
  auto layer = UILayer::create();
  std::string error;
  EXPECT_EQ(layer->addLayout("NoSuchScreen", &error), nullptr);
  EXPECT_EQ(error, "Export/UI/NoSuchScreen.ExportJson: layout file not found");
  EXPECT_EQ(layer->getRootWidget()->getChildrenCount(), 0u);
}

// "_note" is accepted without an error, while the misspelt "colur" in the table above is refused.
TEST(LayoutReader, AppliesCommonFieldsAndDefaults) {
  TestDriver driver;
  std::string error;
  RefPtr<Widget> root = LayoutReader::widgetFromJsonText(doc(R"({
    "name": "main_Panel", "kind": "Layout", "width": 1024, "height": 768, "_note": "ignored",
    "children": [
      {"name": "top_Label", "kind": "Label", "text": "上", "zOrder": 3, "tag": 9,
       "colour": [10, 20, 30], "opacity": 128, "scale": 2, "scaleY": 3, "visible": false},
      {"name": "plain_ImageView", "kind": "ImageView", "x": 5, "y": 6, "width": 7, "height": 8,
       "anchor": [1, 0], "touchEnabled": true, "bright": false},
      {"name": "go_Button", "kind": "Button", "enabled": false, "pressedZoom": true,
       "focused": true},
      {"name": "s_ScrollView", "kind": "ScrollView", "direction": "vertical",
       "width": 100, "height": 100, "innerWidth": 50, "innerHeight": 400}
    ]})"),
                                                         kPath, &error);
  ASSERT_NE(root, nullptr) << error;
  EXPECT_EQ(error, "");
  // A file may say "Layout", but the widget built from it reports its kind as "Panel".
  EXPECT_STREQ(root->kind(), "Panel");
  // The panel's default anchor is its corner, unlike the label below, which defaults to its
  // centre.
  EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));
  EXPECT_FALSE(root->isTouchEnabled());

  auto* top = seek<Label>(root.get(), "top_Label");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->getLocalZOrder(), 3);
  EXPECT_EQ(top->getTag(), 9);
  EXPECT_EQ(top->getColor(), (Color3B{10, 20, 30}));
  // The one "colour" field has to reach both the node's colour and the text style.
  EXPECT_EQ(top->getTextStyle().color, (Color3B{10, 20, 30}));
  EXPECT_EQ(top->getOpacity(), 128);
  // "scale" sets both axes and "scaleY" then overrides one of them: 2 and 3 give (2, 3).
  EXPECT_FLOAT_EQ(top->getScaleX(), 2);
  EXPECT_FLOAT_EQ(top->getScaleY(), 3);
  EXPECT_FALSE(top->isVisible());
  EXPECT_EQ(top->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // Drawing order puts the higher z last.
  EXPECT_EQ(root->getWidgetChildren().back(), top);

  auto* img = seek<ImageView>(root.get(), "plain_ImageView");
  EXPECT_EQ(img->getPosition(), Vec2(5, 6));
  EXPECT_EQ(img->getContentSize(), Size(7, 8));
  EXPECT_EQ(img->getAnchorPoint(), Vec2(1, 0));
  EXPECT_TRUE(img->isTouchEnabled());
  EXPECT_FALSE(img->isBright());

  auto* go = seek<Button>(root.get(), "go_Button");
  // Enabled and touch-enabled are separate flags: the file turns off the first, and the second
  // keeps the button's default of true.
  EXPECT_FALSE(go->isEnabled());
  EXPECT_TRUE(go->isTouchEnabled());
  EXPECT_TRUE(go->isPressedActionEnabled());
  EXPECT_TRUE(go->isFocused());

  auto* sv = seek<ScrollView>(root.get(), "s_ScrollView");
  EXPECT_EQ(sv->getDirection(), ScrollDirection::Vertical);
  // The inner width of 50 is raised to the view's 100, while the height of 400 stays as given.
  EXPECT_EQ(sv->getInnerContainerSize(), Size(100, 400));  // never narrower than the view
  EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), 0);    // starts at the top
}

TEST(RequireWidget, NamesTheFileAndTheWidget) {
  TestDriver driver;
  RefPtr<Widget> root =
      LayoutReader::widgetFromJsonText(doc(R"({"name": "a_Panel", "kind": "Panel", "children": [
            {"name": "note_Label", "kind": "Label"}]})"),
                                       "Export/UI/ConfirmMenu.ExportJson");
  ASSERT_NE(root, nullptr);
  // The three rows are a hit, a name that is absent, and a name that exists with another type. The
  // last two must give different messages.
  struct Case {
    const char* name;
    bool asButton;
    std::string error;
  } cases[] = {
      {"note_Label", false, ""},
      {"confirm_Button", true,
       "Export/UI/ConfirmMenu.ExportJson: missing widget \"confirm_Button\" (Button)"},
      {"note_Label", true,
       "Export/UI/ConfirmMenu.ExportJson: widget \"note_Label\" is not a Button"},
  };
  for (auto& c : cases) {
    std::string error;
    // The widget type is a template argument and cannot be stored in the table, so a flag picks
    // between the two calls.
    bool found = c.asButton ? requireWidget<Button>(root.get(), c.name, &error) != nullptr
                            : requireWidget<Label>(root.get(), c.name, &error) != nullptr;
    EXPECT_EQ(found, c.error.empty()) << c.name;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // With no root there is no file to name, so the message says "(no layout)" instead of a path.
  EXPECT_EQ(requireWidget<Label>(nullptr, "note_Label", &error), nullptr);
  EXPECT_EQ(error, "(no layout): missing widget \"note_Label\" (Label)");
}

}  // namespace
