// The dialog driven through the touch dispatcher: questions, messages, closing times, blocking.

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "tests/game/ui/ui_test_env.h"

namespace {

// Helpers for a dialog that lives on the test screen. The screen owns it once it is added, so the
// pointer from open() is good only until the dialog closes; after that it may be compared but not
// followed.
class ConfirmFlow : public gametest::UiTestEnv {
 protected:
  // Opens a dialog on the screen the way callers do: build, pop in, add; then lets the pop-in end.
  Confirm* open(const std::string& text, Confirm::Action action) {
    auto dialog = Confirm::create();
    // Has to come before the pop-in, which works on the UI layer of the finished dialog. A null
    // action makes the dialog a message instead of a question.
    dialog->initLayer(text, std::move(action), 0.7f);
    ViewPopupHelper::popupShow(dialog->getUILayer());
    screen->addChild(dialog);
    driver->stepSeconds(0.5);
    return dialog.get();
  }
  // Looks for a dialog by type among the screen's children instead of using the pointer from
  // open(), which may be dead by the time this is asked.
  bool dialogOpen() const {
    for (auto& child : screen->getChildren())
      if (dynamic_cast<Confirm*>(child.get())) return true;
    return false;
  }
};

TEST_F(ConfirmFlow, QuestionCancelClosesAfterHalfASecondWithoutTheAction) {
  int runs = 0;
  open("是否使用20彩钻？", [&](Confirm*, eng::Node*) { ++runs; });
  EXPECT_TRUE(driver->widgetShown("cancel_Button"));

  ASSERT_TRUE(driver->tapWidget("cancel_Button")) << driver->lastError();
  // The button is locked as soon as it is tapped, so further taps during the shrink cannot start a
  // second close.
  EXPECT_FALSE(driver->widgetTouchEnabled("cancel_Button"));
  driver->stepSeconds(0.4);
  EXPECT_TRUE(dialogOpen()) << "closed before the shrink ended";
  // This reaches 0.5 seconds in total, the very moment the close is due; the extra frame keeps
  // rounding in the summed steps from deciding the result.
  driver->stepSeconds(0.1);
  driver->stepFrames(1);
  EXPECT_FALSE(dialogOpen());
  EXPECT_EQ(runs, 0);
}

TEST_F(ConfirmFlow, QuestionConfirmRunsTheActionOnTheDialogUnderItsOpener) {
  Confirm* seen = nullptr;
  eng::Node* parentSeen = nullptr;
  eng::Node* senderSeen = nullptr;
  Confirm* opened = open("是否购买？", [&](Confirm* dialog, eng::Node* sender) {
    seen = dialog;
    // Read before the removal below, which clears the parent. Still being attached lets an action
    // reach the screen that opened the dialog.
    parentSeen = dialog->getParent();
    senderSeen = sender;
    dialog->removeFromParent();  // actions close the dialog themselves
  });
  // Looked up before the tap, because the action removes the dialog and its widgets can no longer
  // be found afterwards.
  eng::Widget* confirmButton = driver->findWidget("confirm_Button");

  ASSERT_TRUE(driver->tapWidget("confirm_Button"));
  EXPECT_EQ(seen, opened);
  EXPECT_EQ(parentSeen, screen.get());
  EXPECT_EQ(senderSeen, confirmButton);
  EXPECT_FALSE(dialogOpen());
}

TEST_F(ConfirmFlow, MessageShowsOneButtonMovedToTheMiddleAndClosesInHalfASecond) {
  auto layout = eng::LayoutReader::widgetFromScreen("ConfirmMenu");
  ASSERT_TRUE(layout);
  // Taken from a second, untouched copy of the layout, since the dialog moves its own button. The
  // expected place thus follows the layout file instead of a fixed number.
  const float designX = eng::seekWidgetByName(layout.get(), "confirm_Button")->getPositionX();

  open("金钱不足！", nullptr);
  EXPECT_EQ(driver->widgetText("note_Label"), "金钱不足！");
  // The cancel button stays in the tree but is both hidden and disabled, so it can be neither seen
  // nor pressed.
  EXPECT_FALSE(driver->widgetEnabled("cancel_Button"));
  EXPECT_FALSE(driver->widgetShown("cancel_Button"));
  EXPECT_FLOAT_EQ(driver->findWidget("confirm_Button")->getPositionX(),
                  designX + Confirm::kMessageButtonShift);

  ASSERT_TRUE(driver->tapWidget("confirm_Button"));
  driver->stepSeconds(0.4);
  EXPECT_TRUE(dialogOpen());
  driver->stepSeconds(0.1);
  driver->stepFrames(1);
  EXPECT_FALSE(dialogOpen());
}

TEST_F(ConfirmFlow, BackdropDimsByTheCallersOpacityAndTheDialogBlocksTheScreen) {
  int screenTaps = 0;
  auto ui = eng::UILayer::create();
  auto button = eng::Button::create("UI/test/button.png");
  button->setName("behind_Button");
  button->setPosition(300, 300);  // under the dialog, away from its buttons
  button->setSize({120, 60});
  button->addTouchEventListener([&](eng::Ref*, eng::TouchEventType t) {
    if (t == eng::TouchEventType::Ended) ++screenTaps;
  });
  ui->addWidget(button);
  screen->addChild(ui);
  driver->stepFrames(1);
  // Shows that the button does react while nothing covers it. Without this the unchanged count at
  // the end would prove nothing.
  ASSERT_TRUE(driver->tapWidget("behind_Button"));
  ASSERT_EQ(screenTaps, 1);

  Confirm* dialog = open("体力不足!", nullptr);
  // The checks on colour and opacity run only if a colour layer is found; this flag makes a
  // missing backdrop fail instead of passing unnoticed.
  bool sawBackdrop = false;
  for (auto& child : dialog->getChildren()) {
    if (auto* shade = dynamic_cast<eng::ColorLayer*>(child.get())) {
      EXPECT_EQ(shade->getColor(), (eng::Color3B{0, 0, 0}));
      EXPECT_EQ(shade->getOpacity(), 178);  // int(0.7 x 255)
      sawBackdrop = true;
    }
  }
  EXPECT_TRUE(sawBackdrop);
  // Taps the bare point, as a finger would, so the dispatcher decides who gets the touch. The
  // count has to stay at 1.
  driver->tap({300, 300});
  EXPECT_EQ(screenTaps, 1);
}

TEST_F(ConfirmFlow, MissingLayoutStillShowsTheTextAndATapClosesIt) {
  // Must happen before the dialog is built, so that reading its layout fails; the log capture also
  // has to be in place by then to catch the message.
  hideResources();
  gametest::LogLines log;
  int runs = 0;
  auto dialog = Confirm::create();
  // False reports the missing layout, yet the dialog stays usable: it can be added, shows the text
  // and closes on a tap. The given action is not run by that tap.
  EXPECT_FALSE(dialog->initLayer(
      "网络异常！", [&](Confirm*, eng::Node*) { ++runs; }, 0.7f));
  screen->addChild(dialog);
  driver->stepFrames(1);
  EXPECT_TRUE(log.contains("Export/UI/ConfirmMenu.ExportJson"));
  EXPECT_EQ(driver->widgetText(uifallback::kLabelName), "网络异常！");

  ASSERT_TRUE(driver->tapWidget(uifallback::kPanelName));
  driver->stepFrames(1);
  EXPECT_FALSE(dialogOpen());
  EXPECT_EQ(runs, 0);
}

}  // namespace
