#include "game/screens/base/under_banner_menu.h"

#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/banners.h"
#include "game/screens/base/top_banner_menu.h"
#include "game/screens/screen_state.h"
#include "game/screens/screens.h"
#include "game/screens/tap.h"
#include "game/screens/ui/view_popup_helper.h"

eng::RefPtr<UnderBannerMenu> UnderBannerMenu::create() {
  auto banner = eng::make<UnderBannerMenu>();
  banner->init();
  return banner;
}

bool UnderBannerMenu::init() {
  setName("UnderBannerMenu");
  auto ui = eng::UILayer::create();
  ui->setName("UnderBannerMenu_UILayer");
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  std::string error;
  root_ = ui->addLayout(kLayout, &error);
  auto top = TopBannerMenu::create();
  addChild(top);
  topBanner_ = top.get();
  if (!root_) {
    eng::log("UnderBannerMenu: %s", error.c_str());
    return false;
  }
  eng::Widget* panel = eng::requireWidget<eng::Widget>(root_, "underButton_Panel");
  if (!panel) return false;
  if (auto* friends = eng::requireWidget<eng::Button>(panel, "friends_Button")) {
    friends->setPressedActionEnabled(true);
    screens::greyOut(friends);
  }
  struct Hook {
    const char* name;
    void (UnderBannerMenu::*handler)(eng::Widget*);
  } hooks[] = {
      {"option_Button", &UnderBannerMenu::optionCallback},
      {"storeRoom_Button", &UnderBannerMenu::storeRoomCallback},
      {"bookRoom_Button", &UnderBannerMenu::bookRoomCallback},
      {"teamRoom_Button", &UnderBannerMenu::teamRoomCallback},
      {"feedRoom_Button", &UnderBannerMenu::feedRoomCallback},
      {"mainCastle_Button", &UnderBannerMenu::mainCastleCallback},
  };
  for (const Hook& h : hooks) {
    if (auto* b = eng::requireWidget<eng::Button>(panel, h.name)) {
      b->setPressedActionEnabled(true);
      auto handler = h.handler;
      screens::onTap(b, [this, handler](eng::Widget* w) { (this->*handler)(w); });
    }
  }
  const std::string focused = rules::focusedBannerButton(screenstate::selectStage());
  if (!focused.empty()) {
    if (auto* b = eng::requireWidget<eng::Widget>(panel, focused)) b->setFocused(true);
  }
  return true;
}

void UnderBannerMenu::go(eng::Widget* sender, const std::string& button) {
  const rules::BannerTarget* target = rules::bannerTarget(button);
  if (!target) return;
  if (target->clickSound) screens::clickSound();
  if (sender) {
    sender->setTouchEnabled(false);
    sender->setFocused(true);
  }
  // Already there: the button stays as it is.
  if (screenstate::selectStage() == target->stage) return;
  eng::RefPtr<eng::Scene> scene = screens::sceneNamed(target->stage);
  if (!scene) {
    eng::log("UnderBannerMenu: no screen \"%s\" in this build", target->stage);
    if (sender) {
      sender->setTouchEnabled(true);
      sender->setFocused(false);
    }
    return;
  }
  if (target->clearsSelectCreature) screenstate::selectCreature() = nullptr;
  screenstate::selectStage() = target->stage;
  // The screen holding the banner stops its timers before the fade.
  if (eng::Node* holder = getParent()) holder->unscheduleAllCallbacks();
  ViewPopupHelper::sceneTransition(scene);
}

void UnderBannerMenu::mainCastleCallback(eng::Widget* s) { go(s, "mainCastle_Button"); }
void UnderBannerMenu::teamRoomCallback(eng::Widget* s) { go(s, "teamRoom_Button"); }
void UnderBannerMenu::feedRoomCallback(eng::Widget* s) { go(s, "feedRoom_Button"); }
void UnderBannerMenu::bookRoomCallback(eng::Widget* s) { go(s, "bookRoom_Button"); }
void UnderBannerMenu::storeRoomCallback(eng::Widget* s) { go(s, "storeRoom_Button"); }
void UnderBannerMenu::optionCallback(eng::Widget* s) { go(s, "option_Button"); }
void UnderBannerMenu::friendCallback(eng::Widget*) {}
