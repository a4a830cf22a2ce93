// The loading overlay: its dot cycle, and that nothing beneath it can be touched.
#include "game/screens/ui/load_menu.h"

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_layer.h"
#include "tests/game/ui/ui_test_env.h"

namespace {

class LoadMenuTest : public gametest::UiTestEnv {};

TEST_F(LoadMenuTest, DotsCycleOneTwoThreeOneEverySecond) {
  auto overlay = LoadMenu::create();
  screen->addChild(overlay);
  const std::string base = LoadMenu::kText;  // already ends in one dot
  EXPECT_EQ(overlay->loadingLabel->getStringValue(), base);
  // These are the dots added to the base text after each second. The cycle has four steps, not
  // three: one, two, three, one. One dot therefore shows for two seconds in a row where the cycle
  // starts again.
  const char* dots[] = {"", ".", "..", "", "", ".", "..", ""};
  for (const char* more : dots) {
    driver->stepSeconds(1.0);
    EXPECT_EQ(overlay->loadingLabel->getStringValue(), base + more);
  }
  overlay->remove();
  EXPECT_EQ(overlay->getParent(), nullptr);
  driver->stepSeconds(2);  // its tick went with it
}

TEST_F(LoadMenuTest, BlocksEveryTouchUntilRemoved) {
  auto ui = eng::UILayer::create();
  auto button = eng::Button::create();
  button->setName("under_Button");
  button->setSize({200, 100});
  button->setPosition(512, 384);
  int taps = 0;
  button->addTouchEventListener([&](eng::Ref*, eng::TouchEventType t) {
    // A tap also reports its beginning, so only the Ended event is counted, once per tap.
    if (t == eng::TouchEventType::Ended) ++taps;
  });
  ui->addWidget(button);
  screen->addChild(ui);
  // This first tap proves that the button can be hit at this point; without it, an unchanged count
  // under the overlay would prove nothing.
  driver->tap({512, 384});
  EXPECT_EQ(taps, 1);
  auto overlay = LoadMenu::create();
  screen->addChild(overlay);
  driver->tap({512, 384});
  driver->tap({10, 10});
  EXPECT_EQ(taps, 1);
  overlay->remove();
  // The button must react again, which shows that the overlay only shielded it and left no block
  // behind.
  driver->tap({512, 384});
  EXPECT_EQ(taps, 2);
}

}  // namespace
