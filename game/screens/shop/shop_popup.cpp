/*
 * Gives the shop popups their common backdrop and message dialog, and lets them refresh the hub
 * and the banners without holding pointers to them. The refresh functions search the running scene
 * by type at each call, so they do nothing where no such layer is present. Both show stored data,
 * so a caller must save its changes first.
 */
#include "game/screens/shop/shop_popup.h"

#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/base/top_banner_menu.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"

namespace shoppopup {

namespace {

// Walks the tree depth first, testing the node itself before its children, and goes on below a
// match, so nested ones are found too.
template <class T>
void collect(eng::Node* node, std::vector<T*>& out) {
  if (auto* t = dynamic_cast<T*>(node)) out.push_back(t);
  for (const auto& child : node->getChildren()) collect(child.get(), out);
}

template <class T>
std::vector<T*> inRunningScene() {
  std::vector<T*> out;
  // With no running scene the list is empty, and callers simply have nothing to loop over.
  if (eng::Node* scene = eng::Director::shared().getRunningScene()) collect(scene, out);
  return out;
}

}  // namespace

eng::UILayer* addStand(eng::Node* popup, const std::string& name, int opacity, bool blockBelow) {
  const eng::Size win = eng::Director::shared().getWinSize();
  if (blockBelow) ViewPopupHelper::unTouch(popup);
  // Opacity here runs from 0 to 255, unlike the 0 to 1 of message(): 178 / 255 is about 0.7.
  popup->addChild(eng::ColorLayer::create(eng::Color4B{0, 0, 0, static_cast<uint8_t>(opacity)},
                                          win.width, win.height));
  auto ui = eng::UILayer::create();
  ui->setName(name);
  ui->setTouchEnabled(true);
  auto cover = eng::Layout::create();
  cover->setTouchEnabled(true);
  cover->setSize(win);
  // The cover spans the window wherever the layer stands.
  cover->setPosition(-static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  ui->addWidget(cover);
  // With an offset of 40 the layer stands at 40 and the cover at -40 inside it, so the cover
  // begins at the window's left edge.
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  popup->addChild(ui);
  // The popup holds the layer as its child; the bare pointer is for use while that lasts.
  return ui.get();
}

void message(eng::Node* parent, const std::string& text, float opacity) {
  if (!parent) return;
  auto dialog = Confirm::create();
  dialog->initLayer(text, nullptr, opacity);
  ViewPopupHelper::popupShow(dialog->getUILayer());
  parent->addChild(dialog);
}

void refreshHubMarkers() {
  const std::vector<MainMenu*> hubs = inRunningScene<MainMenu>();
  if (hubs.empty()) return;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  for (MainMenu* hub : hubs) {
    // A marker needs both a building above level 0 and a countdown that has run out; a hub without
    // the tagged node is passed over.
    if (eng::Node* m = hub->getChildByTag(MainMenu::kMineTipsTag))
      m->setVisible(p->buildingMine > 0 && TimerHelper::mineRecoverTime() <= 0);
    if (eng::Node* m = hub->getChildByTag(MainMenu::kNestTipsTag))
      m->setVisible(p->buildingNest > 0 && TimerHelper::nestRecoverTime() <= 0);
  }
}

void refreshTopBanner() {
  for (TopBannerMenu* banner : inRunningScene<TopBannerMenu>()) banner->initTxtView();
}

}  // namespace shoppopup
