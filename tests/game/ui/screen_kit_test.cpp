// The screen kit on the real dialog layout: one bind checks the whole table and names the layout
// and widget that fail; onTap acts on release, once, with the click sound.
#include "game/screens/kit/screen_kit.h"

#include <algorithm>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/ui_layer.h"
#include "tests/game/ui/ui_test_env.h"

namespace {

// Stands in for a screen's handler object and counts the calls. With refuse set, a confirm behaves
// like an action that could not be carried out and gives the widget back for another try.
struct Dialog : eng::Ref {
  int confirms = 0;
  int cancels = 0;
  bool refuse = false;
  void confirmCallback(eng::Node* sender) {
    ++confirms;
    if (refuse) kit::unlock(dynamic_cast<eng::Widget*>(sender));
  }
  void cancelCallback(eng::Node*) { ++cancels; }
};

// A row without a handler is only looked up and checked for its kind. Confirm keeps the default
// tap style, which locks the widget and plays the click; cancel switches both off.
const kit::WidgetTable<Dialog> kTable(
    "ConfirmMenu",
    {{"note_Label", "Label"},
     {"confirm_Button", "Button", &Dialog::confirmCallback},
     {"cancel_Button", "Button", &Dialog::cancelCallback, {.lock = false, .click = false}}});

class ScreenKit : public gametest::UiTestEnv {
 protected:
  // Each call puts a new copy of the layout on the screen and lets root_ hold it. An unreadable
  // layout gives null, which the bind then has to report.
  eng::Widget* loadLayout() {
    auto ui = eng::UILayer::create();
    screen->addChild(ui);
    root_ = eng::LayoutReader::widgetFromScreen("ConfirmMenu");
    if (root_) ui->addWidget(root_);
    return root_.get();
  }
  // Counts the calls recorded by the test audio that match this text exactly, so other effects and
  // music do not count.
  int clicks() const {
    return static_cast<int>(std::count(audio->calls.begin(), audio->calls.end(),
                                       std::string("playEffect music/menu/click.mp3")));
  }
  eng::RefPtr<eng::Widget> root_;
};

TEST_F(ScreenKit, BindFindsEveryWidgetOfTheTable) {
  Dialog d;
  kit::Bound bound;
  ASSERT_TRUE(kTable.bind(&d, loadLayout(), bound));
  EXPECT_NE(bound.get<eng::Label>("note_Label"), nullptr);
  EXPECT_NE(bound.get<eng::Button>("confirm_Button"), nullptr);
  // Asking for a bound widget as another type gives null, not a wrongly typed pointer.
  EXPECT_EQ(bound.get<eng::Label>("confirm_Button"), nullptr);  // not a label
  EXPECT_EQ(kTable.names().layout, "ConfirmMenu");
  ASSERT_EQ(kTable.names().widgets.size(), 3u);
  EXPECT_EQ(kTable.names().widgets[1].name, "confirm_Button");
  EXPECT_EQ(kTable.names().widgets[1].kind, "Button");
}

TEST_F(ScreenKit, BindFailsOnceNamingTheLayoutAndTheWidget) {
  struct Case {
    kit::LayoutWidgets table;
    // The expected text is the complete message: layout path, widget name, and either the kind
    // that was wanted or both kinds.
    const char* error;
  } cases[] = {
      {{"ConfirmMenu", {{"note_Label", "Label"}, {"gone_Button", "Button"}}},
       "Export/UI/ConfirmMenu.ExportJson: missing widget \"gone_Button\" (Button)"},
      {{"ConfirmMenu", {{"note_Label", "Button"}}},
       "Export/UI/ConfirmMenu.ExportJson: widget \"note_Label\" is a Label, not a Button"},
  };
  for (const Case& c : cases) {
    // Opened anew for each case, so the count below covers one bind. The first table begins with a
    // widget that does exist, so the empty result also shows that earlier finds are dropped on
    // failure.
    gametest::LogLines log;
    kit::Bound bound;
    std::string error;
    EXPECT_FALSE(kit::findAll(c.table, loadLayout(), bound, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(bound.empty());  // nothing half-bound
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.rfind("Error: ", 0) == 0; }),
              1);
  }
  kit::Bound bound;
  std::string error;
  // A null root means the layout was not read. The widget list is empty, so the error can only
  // come from the root.
  EXPECT_FALSE(kit::findAll({"NoSuchMenu", {}}, nullptr, bound, &error));
  EXPECT_EQ(error, "Export/UI/NoSuchMenu.ExportJson: the layout could not be read");
}

TEST_F(ScreenKit, TapActsOnReleaseOnceWithTheClick) {
  Dialog d;
  kit::Bound bound;
  ASSERT_TRUE(kTable.bind(&d, loadLayout(), bound));
  auto* confirm = bound.get<eng::Button>("confirm_Button");
  ASSERT_TRUE(driver->pressWidget("confirm_Button"));
  driver->stepFrames(1);
  EXPECT_EQ(d.confirms, 0);  // not on the press
  ASSERT_TRUE(driver->releaseOnWidget("confirm_Button"));
  driver->stepFrames(1);
  EXPECT_EQ(d.confirms, 1);
  EXPECT_EQ(clicks(), 1);
  EXPECT_FALSE(confirm->isTouchEnabled());  // a second tap cannot run it again
  // The result is ignored on purpose: whether the driver can tap a locked widget does not matter,
  // only that the handler does not run again.
  driver->tapWidget("confirm_Button");
  driver->stepFrames(1);
  EXPECT_EQ(d.confirms, 1);

  // A refused action unlocks its widget; a widget tapped without lock takes every tap.
  kit::unlock(confirm);
  // The handler runs and then unlocks its sender, so the count goes from 1 to 2 and the button can
  // still be touched.
  d.refuse = true;
  driver->tapWidget("confirm_Button");
  driver->stepFrames(1);
  EXPECT_EQ(d.confirms, 2);
  EXPECT_TRUE(confirm->isTouchEnabled());
  driver->tapWidget("cancel_Button");
  driver->stepFrames(1);
  driver->tapWidget("cancel_Button");
  driver->stepFrames(1);
  EXPECT_EQ(d.cancels, 2);
  // One click from the first confirm and one from the refused one; the two cancels add nothing. A
  // refused action therefore still makes its sound.
  EXPECT_EQ(clicks(), 2);  // the cancel style plays none
}

TEST_F(ScreenKit, ClickIsSilentWhileEffectsAreOff) {
  // Set before the tap, as the setting is looked at when the click would play. Only the sound is
  // dropped; the handler must still run.
  Helper::isEffect() = false;
  Dialog d;
  kit::Bound bound;
  ASSERT_TRUE(kTable.bind(&d, loadLayout(), bound));
  driver->tapWidget("confirm_Button");
  driver->stepFrames(1);
  EXPECT_EQ(d.confirms, 1);
  EXPECT_EQ(clicks(), 0);
}

}  // namespace
