/*
 * Switches one creature list between browsing and selling, and carries out a sale or a slot
 * purchase once a dialog confirms it. The mode and the ticked ids live in Helper, shared with
 * fusion, so they are reset on opening, on cancelling and after a sale. A completed sale or
 * purchase changes the loaded profile, saves it and moves to a newly built storage scene, which
 * reads the saved state. The leaving_ flag keeps a second confirmation from being paid during that
 * transition.
 */
#include "game/screens/shop/store_menu.h"

#include "engine/core/director.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_layer.h"
#include "game/model/game_type.h"
#include "game/rules/counters.h"
#include "game/rules/store.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/shop/shop_popup.h"
#include "game/screens/shop/store_creature_list.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// The list between the storage header and the bottom banner, in layout points.
constexpr float kListX = 20, kListY = 320;
constexpr float kListHeight = StoreCreatureList::kTileHeight;

}  // namespace

eng::RefPtr<eng::Scene> StoreMenu::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<StoreMenu> StoreMenu::create() {
  auto menu = eng::make<StoreMenu>();
  menu->init();
  return menu;
}

const kit::WidgetTable<StoreMenu>& StoreMenu::widgetTable() {
  using M = StoreMenu;
  // Built on the first call and shared by all instances: handlers are stored as member pointers,
  // and load is given the screen to bind them to.
  static const kit::WidgetTable<StoreMenu> table(
      kLayout, {{"store_Panel", "Panel"},
                {"store_Panel/roomVolume_LabelBMFont", "LabelBMFont"},
                {"store_Panel/buyStore_Button", "Button", &M::btnBuyStoreCallback, {false, true}},
                {"store_Panel/cancelSell_Button", "Button", &M::btnCancelSellCallback},
                {"store_Panel/sellMonster_Button", "Button", &M::btnSellMonsterCallback},
                {"store_Panel/confirm_Button", "Button", &M::btnConfirmCallback, {false, false}}});
  return table;
}

bool StoreMenu::init() {
  setName(kName);
  initLayer();
  return true;
}

void StoreMenu::initLayer() {
  // Always opens browsing, whatever a fusion left selected.
  Helper::isSelect() = false;
  Helper::fuseCreatureList().clear();
  auto ui = eng::UILayer::create();
  ui->setName("StoreMenu_UILayer");
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  // When the layout does not load, only the button effects are skipped; the list and the banner
  // are still added.
  if (widgetTable().load(this, uiLayer_, widgets_)) {
    for (const char* b :
         {"buyStore_Button", "cancelSell_Button", "sellMonster_Button", "confirm_Button"})
      widgets_.get(std::string("store_Panel/") + b)->setPressedActionEnabled(true);
  }
  initScrollView(false);
  addChild(UnderBannerMenu::create());
}

// Looked up by tag each time because initScrollView replaces the list; the result is null before
// the UI layer exists.
StoreCreatureList* StoreMenu::getList() const {
  return dynamic_cast<StoreCreatureList*>(uiLayer_ ? uiLayer_->getChildByTag(kListTag) : nullptr);
}

// The argument is ignored: the mode comes from Helper::isSelect(), which must be set before this
// call.
void StoreMenu::initScrollView(bool) {
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (!widgets_.empty()) {
    widgets_.get<eng::LabelBMFont>("store_Panel/roomVolume_LabelBMFont")
        ->setText(
            rules::storageText(static_cast<int>(profile->creatureList->size()), profile->maxBox));
  }
  // The old list goes first, so that the tag names a single child when getList searches for it.
  if (eng::Node* old = uiLayer_->getChildByTag(kListTag)) old->removeFromParentAndCleanup(true);
  const float width = eng::Director::shared().getVisibleSize().width;
  // The list writes its ticks straight into Helper's string, which is where sellCreature later
  // reads them.
  auto list = StoreCreatureList::create(
      profile->creatureList, Helper::isSelect(), &Helper::fuseCreatureList(),
      {width - 2 * kListX, kListHeight}, [this](const OwnedCreature& c) { showDetail(c); });
  // Subtracting the layer's own offset places the list 20 points from the window's left edge: with
  // an offset of 50 it sits at -30 inside a layer at 50.
  list->setPosition(kListX - static_cast<float>(ViewPopupHelper::horizontalOffset()), kListY);
  uiLayer_->addChild(list, 1, kListTag);
}

void StoreMenu::showDetail(const OwnedCreature& c) {
  const bool known =
      c.category >= 0 && static_cast<size_t>(c.category) < GameType::kCreatureCategoryCount;
  std::string text = (known ? GameType::CreatureCategoryValue[c.category] : std::string("?")) +
                     "  Lv " + Helper::intToString(c.level) + "  出售价格 " +
                     Helper::intToString(Helper::getCreatureSellGold(c.category, c.level));
  if (c.location > 0) text += "  (出战中)";
  shoppopup::message(this, text);
}

// Mode and selection are settled before the list is rebuilt, because the new list reads both.
// Leaving sell mode drops the ticks.
void StoreMenu::setSellMode(bool on) {
  Helper::isSelect() = on;
  if (!on) Helper::fuseCreatureList().clear();
  if (!widgets_.empty()) {
    auto* sell = widgets_.get("store_Panel/sellMonster_Button");
    sell->setVisible(!on);
    sell->setEnabled(!on);
    sell->setTouchEnabled(!on);
    // The sell button and the confirm and cancel pair swap depth, so the hidden side is never
    // drawn over the side in use.
    sell->setZOrder(on ? 0 : 10);
    for (const char* b : {"store_Panel/confirm_Button", "store_Panel/cancelSell_Button"}) {
      auto* w = widgets_.get(b);
      w->setVisible(on);
      w->setEnabled(on);
      w->setTouchEnabled(on);
      w->setZOrder(on ? 10 : 0);
    }
  }
  initScrollView(on);
}

void StoreMenu::btnSellMonsterCallback(eng::Node*) { setSellMode(true); }

void StoreMenu::btnCancelSellCallback(eng::Node*) { setSellMode(false); }

// Binds a member function to this screen, so the sale and the purchase share one way of asking.
// The dialog's initLayer must run before getUILayer, as it creates that layer.
void StoreMenu::ask(const char* text, void (StoreMenu::*action)(Confirm*, eng::Node*)) {
  auto question = Confirm::create();
  question->initLayer(
      text, [this, action](Confirm* dialog, eng::Node* sender) { (this->*action)(dialog, sender); },
      0.7f);
  confirmStore_ = question.get();
  ViewPopupHelper::popupShow(question->getUILayer());
  addChild(question);
}

void StoreMenu::btnConfirmCallback(eng::Node*) { ask(kSellQuestion, &StoreMenu::sellCreature); }

void StoreMenu::sellCreature(Confirm* question, eng::Node*) {
  if (leaving_) return;
  Helper::isSelect() = false;
  Helper::soundManagerEffect(kSellSound, Helper::isEffect());
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  const rules::Sale sale =
      rules::sellCreatures(Helper::data(), *profile->creatureList, Helper::fuseCreatureList());
  // Saturating addition keeps a very large balance at its limit instead of wrapping round.
  profile->gold = rules::saturatingAdd(profile->gold, sale.gold);
  UserProfileManager::saveProfile(profile.get());
  // The ids may be cleared only now, after the sale has read them.
  Helper::fuseCreatureList().clear();
  // The dialog is removed while its own action is running; Confirm::confirmTapped holds a
  // reference until the action returns.
  if (question) question->removeFromParentAndCleanup(true);
  confirmStore_ = nullptr;
  leaving_ = true;
  ViewPopupHelper::sceneTransition(scene());
}

void StoreMenu::btnBuyStoreCallback(eng::Node*) { ask(kSlotQuestion, &StoreMenu::buyTeamBox); }

void StoreMenu::buyTeamBox(Confirm* question, eng::Node*) {
  if (leaving_) return;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  const rules::SlotPurchase p = rules::buySlots(profile->cash, profile->maxBox);
  if (question) question->removeFromParentAndCleanup(true);
  confirmStore_ = nullptr;
  // A refusal returns before anything is saved and leaves leaving_ false, so the player can go on
  // using this screen.
  if (!p.ok) {
    shoppopup::message(this, kNoCash);
    return;
  }
  profile->cash = p.cash;
  profile->maxBox = p.maxBox;
  UserProfileManager::saveProfile(profile.get());
  leaving_ = true;
  eng::RefPtr<eng::Scene> next = scene();
  // The message is attached to the next scene's first child, the new StoreMenu, because this
  // screen is about to be replaced.
  if (!next->getChildren().empty()) shoppopup::message(next->getChildren().front().get(), kBought);
  ViewPopupHelper::sceneTransition(next);
}
