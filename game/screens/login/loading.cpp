/*
 * Shows the opening animation with a loading text, then puts the login over it. init builds the
 * opening and a stripped LoadMenu overlay and schedules showLogin, which swaps the overlay for the
 * login scene. That scene is added as a child rather than replacing this one, so the opening is
 * not torn down.
 */
#include "game/screens/login/loading.h"

#include "engine/assets/armature.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/services/log.h"
#include "engine/ui/label.h"
#include "game/screens/login/login.h"
#include "game/screens/login/login_art.h"
#include "game/screens/ui/load_menu.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/timer_helper.h"

eng::RefPtr<eng::Scene> Loading::scene() {
  auto scene = eng::Scene::create();
  scene->setName("Loading");
  scene->addChild(create());
  return scene;
}

eng::RefPtr<Loading> Loading::create() {
  auto layer = eng::make<Loading>();
  layer->init();
  return layer;
}

Loading::~Loading() = default;

bool Loading::init() {
  setName("Loading");
  registerLoginPlaceholderArt();
  eng::logLine("texture cache:\n" + eng::TextureCache::shared().describe());
  TimerHelper::isNestRecoverTime() = false;
  TimerHelper::isMineRecoverTime() = false;

  ViewPopupHelper::initMenuAnimation("LoginMenu");
  const eng::Size win = eng::Director::shared().getWinSize();
  auto opening = eng::Armature::create("loginMenu");
  opening->setName("loginMenu");
  opening->getAnimation()->play("opening", 0);
  opening->setPosition(win.width / 2, win.height / 2);
  addChild(opening);

  auto overlay = LoadMenu::create();
  // Only the text of the overlay is kept; the background, spinner and dimming would cover the
  // opening.
  overlay->loadingBackground->setVisible(false);
  overlay->loadingSpinner->setVisible(false);
  overlay->dimLayer->setVisible(false);
  overlay->loadingLabel->setText(kText);
  // Moves the label relative to where the overlay placed it: from y 320 it would go to 70.
  eng::Vec2 at = overlay->loadingLabel->getPosition();
  overlay->loadingLabel->setPosition(at.x, at.y - kTextDrop);
  loadMenu_ = overlay.get();
  addChild(overlay);

  scheduleOnce([this](float dt) { showLogin(dt); }, kLoginDelay, kLoginKey);
  ViewPopupHelper::initMenuSoundLoad();
  return true;
}

void Loading::showLogin(float) {
  // The layer's child list owns the overlay, so the plain pointer is cleared as soon as the
  // overlay is removed.
  if (loadMenu_) {
    loadMenu_->remove();
    loadMenu_ = nullptr;
  }
  addChild(Login::scene());
}
