#include "game/screens/ui/option_menu.h"

#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/widget.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/tap.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/game_proxy.h"
#include "game/services/helper.h"

namespace {

// The switches stay touchable (a second press is a no-op) and play their click themselves,
// since the effects switch decides whether the click is heard.
constexpr kit::TapStyle kSwitch{false, false};

// The platform keeps the callback for as long as its dialog is up; it holds no state, so one
// for the whole run serves every exit.
ExitCallBackImpl& exitCallBack() {
  static ExitCallBackImpl callback;
  return callback;
}

void setFocus(eng::Widget* on, eng::Widget* off) {
  if (on) on->setFocused(true);
  if (off) off->setFocused(false);
}

}  // namespace

eng::RefPtr<eng::Scene> OptionMenu::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<OptionMenu> OptionMenu::create() {
  auto layer = eng::make<OptionMenu>();
  layer->init();
  return layer;
}

bool OptionMenu::init() {
  setName(kName);
  initLayer();
  return true;
}

const kit::WidgetTable<OptionMenu>& OptionMenu::widgetTable() {
  using O = OptionMenu;
  static const kit::WidgetTable<OptionMenu> table(
      kLayout,
      {{"option_Panel", "Panel"},
       {"option_Panel/aboutUs_Panel", "Panel"},
       {"option_Panel/setting_Panel", "Panel"},
       {"option_Panel/logout_Button", "Button", &O::logoutCallback, kSwitch},
       {"option_Panel/help_Button", "Button"},
       {"option_Panel/aboutUs_Button", "Button", &O::aboutUsCallback, kSwitch},
       {"option_Panel/option_Button", "Button", &O::optionCallback, kSwitch},
       {"under_ImageView", "ImageView"},
       {"under_ImageView/musicOpen_Button", "Button", &O::musicOpenCallback, kSwitch},
       {"under_ImageView/musicClose_Button", "Button", &O::musicCloseCallback, kSwitch},
       {"under_ImageView/effectOpen_Button", "Button", &O::effectOpenCallback, kSwitch},
       {"under_ImageView/effectClose_Button", "Button", &O::effectCloseCallback, kSwitch}});
  return table;
}

void OptionMenu::initLayer() {
  auto ui = eng::UILayer::create();
  ui->setName("OptionMenu_UILayer");
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  std::string error;
  root_ = widgetTable().load(this, ui.get(), widgets_, &error);
  // Without its layout the screen still has the banner to leave by.
  if (root_) {
    for (const char* name : {"option_Panel/logout_Button", "option_Panel/aboutUs_Button",
                             "option_Panel/option_Button"})
      widgets_.get(name)->setPressedActionEnabled(true);
    widgets_.get("option_Panel/help_Button")->setEnabled(false);
    showSwitches();
  }
  addChild(UnderBannerMenu::create());
}

void OptionMenu::showSwitches() {
  if (!root_) return;
  eng::Widget* musicOpen = widgets_.get("under_ImageView/musicOpen_Button");
  eng::Widget* musicClose = widgets_.get("under_ImageView/musicClose_Button");
  eng::Widget* effectOpen = widgets_.get("under_ImageView/effectOpen_Button");
  eng::Widget* effectClose = widgets_.get("under_ImageView/effectClose_Button");
  if (Helper::isBackgroundMusic())
    setFocus(musicOpen, musicClose);
  else
    setFocus(musicClose, musicOpen);
  if (Helper::isEffect())
    setFocus(effectOpen, effectClose);
  else
    setFocus(effectClose, effectOpen);
}

void OptionMenu::aboutUsCallback(eng::Node*) {
  screens::clickSound();
  widgets_.get("option_Panel/aboutUs_Panel")->setVisible(true);
  widgets_.get("option_Panel/setting_Panel")->setVisible(false);
}

void OptionMenu::optionCallback(eng::Node*) {
  screens::clickSound();
  widgets_.get("option_Panel/aboutUs_Panel")->setVisible(false);
  widgets_.get("option_Panel/setting_Panel")->setVisible(true);
}

void OptionMenu::musicOpenCallback(eng::Node*) {
  screens::clickSound();
  const bool wasOn = Helper::isBackgroundMusic();
  Helper::isBackgroundMusic() = true;
  // Pressing "on" again does not restart the tune from its beginning.
  if (!wasOn || !eng::AudioEngine::shared().backend().isMusicPlaying())
    Helper::soundManagerBgSound(kMenuMusic, true);
  Helper::saveSoundSwitches();
  showSwitches();
}

void OptionMenu::musicCloseCallback(eng::Node*) {
  screens::clickSound();
  eng::AudioEngine::shared().backend().stopMusic();
  Helper::isBackgroundMusic() = false;
  Helper::saveSoundSwitches();
  showSwitches();
}

void OptionMenu::effectOpenCallback(eng::Node*) {
  // Effects are still off here: switching them on is silent.
  screens::clickSound();
  Helper::isEffect() = true;
  Helper::saveSoundSwitches();
  showSwitches();
}

void OptionMenu::effectCloseCallback(eng::Node*) {
  // Effects are still on here: the press that switches them off is heard.
  screens::clickSound();
  eng::AudioEngine::shared().backend().stopAllEffects();
  Helper::isEffect() = false;
  Helper::saveSoundSwitches();
  showSwitches();
}

void OptionMenu::helperCallback(eng::Node*) {}

void OptionMenu::logoutCallback(eng::Node* sender) { exitCallback(sender); }

void OptionMenu::exitCallback(eng::Node*) {
  screens::clickSound();
  GameProxy::Exit(&exitCallBack());
}
