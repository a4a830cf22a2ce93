/*
 * Shows the roster for picking a single creature and then returns to the screen that asked for it.
 * The caller leaves its name in Helper::selectStage before coming here, and closeCallback maps
 * that name to the next scene. initLayer loads the frames and the profile before it builds the
 * layout and the grid, which is given the profile's roster.
 */
#include "game/screens/creatures/select_box.h"

#include "engine/assets/sprite_frame_cache.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/creatures/base_scroll_view.h"
#include "game/screens/creatures/creature_screens.h"
#include "game/screens/screens.h"
#include "game/screens/tap.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

eng::RefPtr<eng::Scene> SelectBox::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<SelectBox> SelectBox::create() {
  auto box = eng::make<SelectBox>();
  box->init();
  return box;
}

const kit::WidgetTable<SelectBox>& SelectBox::widgetTable() {
  using S = SelectBox;
  static const kit::WidgetTable<SelectBox> table(
      kLayout, {{"close_Button", "Button", &S::closeCallback, {true, false}},
                {"store_Panel", "Panel"},
                {"store_Panel/select_Button", "Button"},
                {"tutorial_ImageView1", "ImageView"}});
  return table;
}

bool SelectBox::init() {
  setName(kName);
  // Hides and disables the select button, which has no callback in this screen's table.
  initLayer(false);
  return true;
}

void SelectBox::initLayer(bool showSelect) {
  // The tiles' frames; a screen before this one may have purged them.
  for (const char* sheet : {"head.plist", "other.plist"})
    eng::SpriteFrameCache::shared().addSpriteFramesWithFile(sheet);
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  auto ui = eng::UILayer::create();
  ui->setName("SelectBox_UILayer");
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  if (widgetTable().load(this, uiLayer_, widgets_)) {
    widgets_.get("close_Button")->setPressedActionEnabled(true);
    eng::Widget* select = widgets_.get("store_Panel/select_Button");
    select->setVisible(showSelect);
    select->setEnabled(showSelect);
    if (profile->isTutorial) widgets_.get("tutorial_ImageView1")->setVisible(false);
  } else {
    // Stands in for the close button when the layout cannot be loaded; closeCallback then runs
    // with a null sender.
    uifallback::addTapArea(uiLayer_, "怪物列表无法显示", [this] { closeCallback(nullptr); });
  }
  // Removes a grid already under this tag, so getGrid finds the new one.
  removeChildByTag(kGridTag);
  addChild(UnderBannerMenu::create());
  auto grid = BaseScrollView::create();
  addChild(grid, 1, kGridTag);
  grid->initLayer(profile->creatureList);
}

BaseScrollView* SelectBox::getGrid() const {
  return dynamic_cast<BaseScrollView*>(getChildByTag(kGridTag));
}

// Chooses the next scene by the stored stage. "FuseMenu" leads to the hub, because the fusion is a
// popup there and not a scene of its own.
void SelectBox::closeCallback(eng::Node* sender) {
  if (leaving_) return;
  screens::clickSound();
  const std::string& stage = Helper::selectStage();
  eng::RefPtr<eng::Scene> next;
  if (stage == "FeedMenu") {
    next = screens::sceneNamed("FeedMenu");
  } else if (stage == "TeamMenu") {
    next = creaturescreens::teamScene();
  } else if (stage == "FuseMenu") {
    next = MainMenu::scene();
  }
  // An unknown stage or a scene that could not be made keeps the player here, so the tapped button
  // is unlocked for another try and leaving_ stays false.
  if (!next) {
    kit::unlock(dynamic_cast<eng::Widget*>(sender));
    return;
  }
  leaving_ = true;
  ViewPopupHelper::sceneTransition(next);
}

// Takes down the layout, banner and grid together; getGrid returns null afterwards.
void SelectBox::dispose() { removeAllChildrenWithCleanup(true); }
