#pragma once
// Screen tests of the mine, the nest, the storage, the gold exchange and the rewards: the base
// screens' environment (real tables and layouts), a seeded random source, the countdowns reset
// per test, and helpers to put a popup on the hub and read the dialog on screen.

#include <string>

#include "engine/services/random.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/ui/confirm.h"
#include "game/services/timer_helper.h"
#include "tests/game/base/base_test_env.h"

namespace shoptest {

class ShopEnv : public basetest::BaseEnv {
 protected:
  void SetUp() override {
    BaseEnv::SetUp();
    TimerHelper::state() = TimerState{};
    eng::Random::shared().seed(16);
  }
  void TearDown() override {
    TimerHelper::state() = TimerState{};
    BaseEnv::TearDown();
  }

  // The hub with `popup` over it (tag 119), popped in.
  template <class Popup>
  Popup* onHub(eng::RefPtr<Popup> popup) {
    hub = open<MainMenu>(MainMenu::scene());
    popup->setTag(MainMenu::kPopupTag);
    ViewPopupHelper::popupShow(popup->getUILayer());
    hub->addChild(popup);
    driver->stepSeconds(0.6);
    return popup.get();
  }

  // The text of the topmost dialog on screen, or empty.
  std::string dialogText() const {
    std::string text;
    driver->walk([&](eng::Node* n, int) {
      if (auto* c = dynamic_cast<Confirm*>(n)) text = c->getText();
    });
    return text;
  }
  // Taps the dialog's confirm button and lets it close.
  void confirmDialog() {
    ASSERT_TRUE(driver->tapWidget("confirm_Button")) << dialogText();
    driver->stepSeconds(0.6);
  }

  MainMenu* hub = nullptr;
};

}  // namespace shoptest
