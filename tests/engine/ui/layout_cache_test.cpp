// A layout document is checked once and its tree built each time it is asked for: the trees
// must not share widgets, and a file that changes on disk must be read again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../services/support/search_path_scope.h"
#include "../services/support/temp_dir.h"
#include "engine/testing/test_driver.h"
#include "engine/ui/ui.h"

using namespace eng;

namespace {

std::string doc(const std::string& labelText, const std::string& extra = "") {
  return R"({"version": 1, "root": {"name": "main_Panel", "kind": "Panel", "children": [
      {"name": "title_Label", "kind": "Label", "text": ")" +
         labelText + R"(", "x": 5)" + extra + R"(},
      {"name": "hp_LoadingBar", "kind": "LoadingBar", "percent": 40},
      {"name": "s_ScrollView", "kind": "ScrollView", "width": 100, "height": 100,
       "innerWidth": 50, "innerHeight": 400,
       "children": [{"name": "row_Button", "kind": "Button", "text": "去"}]}]}})";
}

// Names, kinds, geometry and state of a whole tree, to compare two builds.
std::string describe(Node* n) {
  std::string out;
  std::function<void(Node*, int)> walk = [&](Node* node, int depth) {
    out += std::string(static_cast<size_t>(depth), ' ') + node->getName();
    if (auto* w = dynamic_cast<Widget*>(node)) {
      out += std::string(" ") + w->kind() + " " + std::to_string(w->getPositionX()) + "," +
             std::to_string(w->getPositionY()) + " " + std::to_string(w->getContentSize().width) +
             "x" + std::to_string(w->getContentSize().height) + (w->isVisible() ? " v" : " -") +
             (w->isTouchEnabled() ? "t" : "-");
    }
    if (auto* l = dynamic_cast<Label*>(node)) out += " \"" + l->getString() + "\"";
    if (auto* b = dynamic_cast<LoadingBar*>(node)) out += " " + std::to_string(b->getPercent());
    if (auto* s = dynamic_cast<ScrollView*>(node))
      out += " inner " + std::to_string(s->getInnerContainerSize().height);
    out += "\n";
    for (const auto& c : node->getChildren()) walk(c.get(), depth + 1);
  };
  walk(n, 0);
  return out;
}

TEST(LayoutCache, EveryReadBuildsItsOwnEqualTree) {
  TestDriver driver;
  const std::string path = "Export/UI/Cached.ExportJson";
  RefPtr<Widget> first = LayoutReader::widgetFromJsonText(doc("甲"), path);
  RefPtr<Widget> second = LayoutReader::widgetFromJsonText(doc("甲"), path);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(describe(first.get()), describe(second.get()));
  EXPECT_EQ(second->getLayoutFile(), path);

  // What a screen does to its tree stays in that tree.
  seek<Label>(first.get(), "title_Label")->setText("乙");
  seek<LoadingBar>(first.get(), "hp_LoadingBar")->setPercent(90);
  RefPtr<Widget> third = LayoutReader::widgetFromJsonText(doc("甲"), path);
  EXPECT_EQ(describe(third.get()), describe(second.get()));
  EXPECT_EQ(seek<Label>(third.get(), "title_Label")->getString(), "甲");
  EXPECT_FLOAT_EQ(seek<LoadingBar>(third.get(), "hp_LoadingBar")->getPercent(), 40);
  EXPECT_NE(seek<Button>(third.get(), "row_Button"), seek<Button>(second.get(), "row_Button"));
}

TEST(LayoutCache, AnotherTextUnderTheSamePathIsReadAfresh) {
  TestDriver driver;
  const std::string path = "Export/UI/Changing.ExportJson";
  ASSERT_NE(LayoutReader::widgetFromJsonText(doc("一"), path), nullptr);

  RefPtr<Widget> changed = LayoutReader::widgetFromJsonText(doc("二"), path);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(seek<Label>(changed.get(), "title_Label")->getString(), "二");

  // A broken text is refused even though a good one of that path was read before, and the
  // good one still reads afterwards.
  std::string error;
  EXPECT_EQ(LayoutReader::widgetFromJsonText(doc("二", R"(, "x": "far")"), path, &error), nullptr);
  EXPECT_EQ(error, path +
                       ": widget \"title_Label\": \"x\" must be a number from -10000000 to "
                       "10000000");
  RefPtr<Widget> again = LayoutReader::widgetFromJsonText(doc("二"), path, &error);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(error, "");
}

TEST(LayoutCache, AFileRewrittenOnDiskIsReadAgain) {
  TestDriver driver;
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.file("Export/UI"));
  testsupport::SearchPathScope paths({dir.path()});
  auto write = [&](const std::string& text) {
    std::ofstream(dir.file("Export/UI/Disk.ExportJson"), std::ios::binary | std::ios::trunc)
        << text;
  };

  // Same length, other text: nothing but the content tells the two apart.
  write(doc("左"));
  RefPtr<Widget> before = LayoutReader::widgetFromScreen("Disk");
  write(doc("右"));
  RefPtr<Widget> after = LayoutReader::widgetFromScreen("Disk");
  std::filesystem::remove(dir.file("Export/UI/Disk.ExportJson"));
  std::string error;
  RefPtr<Widget> gone = LayoutReader::widgetFromScreen("Disk", &error);

  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(seek<Label>(before.get(), "title_Label")->getString(), "左");
  EXPECT_EQ(seek<Label>(after.get(), "title_Label")->getString(), "右");
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(error, "Export/UI/Disk.ExportJson: layout file not found");
}

}  // namespace
