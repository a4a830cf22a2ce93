/*
 * Builds the row of navigation buttons and turns a tap into a scene change. The layout table ties
 * a button to a callback, which passes its name to go(); go() looks up the target in the rules,
 * locks the button, builds the scene and starts the transition. screenstate::selectStage() links
 * the two halves: init() reads it to choose the focused button, and go() compares it with the
 * target and then updates it.
 */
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

// Returns false when the layout did not load, but create() does not look at the result and hands
// the banner out anyway, with a null root widget.
bool UnderBannerMenu::init() {
  setName("UnderBannerMenu");
  auto ui = eng::UILayer::create();
  ui->setName("UnderBannerMenu_UILayer");
  // Only the button layer gets the horizontal offset; the top banner is added to this layer
  // without it.
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  root_ = widgetTable().load(this, ui.get(), widgets_);
  // Created before the root check, so getTopBanner() has a banner to return even when the layout
  // failed to load.
  auto top = TopBannerMenu::create();
  addChild(top);
  topBanner_ = top.get();
  if (!root_) return false;
  eng::Widget* friends = widgets_.get("underButton_Panel/friends_Button");
  friends->setPressedActionEnabled(true);
  screens::greyOut(friends);
  int count = 0;
  const rules::BannerTarget* targets = rules::bannerTargets(count);
  for (int i = 0; i < count; ++i)
    widgets_.get(std::string("underButton_Panel/") + targets[i].button)
        ->setPressedActionEnabled(true);
  // The name is empty for a stage without a button here, and then nothing is focused.
  const std::string focused = rules::focusedBannerButton(screenstate::selectStage());
  if (!focused.empty()) widgets_.get("underButton_Panel/" + focused)->setFocused(true);
  return true;
}

const kit::WidgetTable<UnderBannerMenu>& UnderBannerMenu::widgetTable() {
  // Each button plays its own click (or none) and locks itself: see go().
  const kit::TapStyle own{false, false};
  using U = UnderBannerMenu;
  // Built once, on the first call, and shared by all banners. The paths double as the keys for
  // widgets_.get(), so a renamed path must change in init() too.
  static const kit::WidgetTable<U> table(
      kLayout, {{"underButton_Panel", "Panel"},
                {"underButton_Panel/friends_Button", "Button"},
                {"underButton_Panel/option_Button", "Button", &U::optionCallback, own},
                {"underButton_Panel/storeRoom_Button", "Button", &U::storeRoomCallback, own},
                {"underButton_Panel/bookRoom_Button", "Button", &U::bookRoomCallback, own},
                {"underButton_Panel/teamRoom_Button", "Button", &U::teamRoomCallback, own},
                {"underButton_Panel/feedRoom_Button", "Button", &U::feedRoomCallback, own},
                {"underButton_Panel/mainCastle_Button", "Button", &U::mainCastleCallback, own},
                {"tutorial_ImageView1", "ImageView"},
                {"tutorial_ImageView2", "ImageView"},
                {"tutorial_ImageView3", "ImageView"}});
  return table;
}

void UnderBannerMenu::go(eng::Node* node, const std::string& button) {
  auto* sender = dynamic_cast<eng::Widget*>(node);
  const rules::BannerTarget* target = rules::bannerTarget(button);
  if (!target) return;
  if (target->clickSound) screens::clickSound();
  if (sender) {
    // Locked before the scene is built, so a second tap cannot start a second transition. Only the
    // branch for a screen that cannot be made unlocks it again.
    sender->setTouchEnabled(false);
    sender->setFocused(true);
  }
  // Already there: the button stays as it is.
  if (screenstate::selectStage() == target->stage) return;
  // The scene is built while selectStage() and selectCreature() still hold their old values. Both
  // change only once the scene exists, so a failed lookup leaves the current selection intact.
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

void UnderBannerMenu::mainCastleCallback(eng::Node* s) { go(s, "mainCastle_Button"); }
void UnderBannerMenu::teamRoomCallback(eng::Node* s) { go(s, "teamRoom_Button"); }
void UnderBannerMenu::feedRoomCallback(eng::Node* s) { go(s, "feedRoom_Button"); }
void UnderBannerMenu::bookRoomCallback(eng::Node* s) { go(s, "bookRoom_Button"); }
void UnderBannerMenu::storeRoomCallback(eng::Node* s) { go(s, "storeRoom_Button"); }
void UnderBannerMenu::optionCallback(eng::Node* s) { go(s, "option_Button"); }
void UnderBannerMenu::friendCallback(eng::Node*) {}
