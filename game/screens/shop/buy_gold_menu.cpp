/*
 * Runs the gold exchange popup: it shows what is left today and the next price, asks for
 * confirmation, then applies the exchange rule to the stored profile. The change button opens a
 * question dialog, and the dialog's answer does the work in useGemCallback. The rule decides the
 * outcome; this code writes its result back, saves it and redraws the labels and the top banner.
 */
#include "game/screens/shop/buy_gold_menu.h"

#include "engine/ui/label.h"
#include "engine/ui/ui_layer.h"
#include "game/model/game_type.h"
#include "game/rules/store.h"
#include "game/screens/shop/shop_popup.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

eng::RefPtr<BuyGoldMenu> BuyGoldMenu::create() {
  auto menu = eng::make<BuyGoldMenu>();
  menu->init();
  return menu;
}

const kit::WidgetTable<BuyGoldMenu>& BuyGoldMenu::widgetTable() {
  static const kit::WidgetTable<BuyGoldMenu> table(
      kLayout, {{"number_Label", "Label"},
                {"gold_Label", "Label"},
                {"diamond_Label", "Label"},
                {"change_Button", "Button", &BuyGoldMenu::btnChangeCallback, {false, true}},
                {"close_Button", "Button", &BuyGoldMenu::closeCallback}});
  return table;
}

bool BuyGoldMenu::init() {
  setName("BuyGoldMenu");
  uiLayer_ = shoppopup::addStand(this, "BuyGoldMenu_UILayer", shoppopup::kBackdropOpacity, true);
  // create() ignores the result of init(), so a popup whose layout failed is still handed out. The
  // tap area then gives the player a way to close it.
  if (!widgetTable().load(this, uiLayer_, widgets_)) {
    uifallback::addTapArea(uiLayer_, "兑换金币", [this] { removeFromParentAndCleanup(true); });
    return false;
  }
  for (const char* b : {"change_Button", "close_Button"})
    widgets_.get(b)->setPressedActionEnabled(true);
  const int m = rules::exchangeIndex(UserProfileManager::loadProfile()->levelTimes);
  setLabels(rules::exchangesLeft(m), m);
  return true;
}

void BuyGoldMenu::setLabels(int left, int price) {
  widgets_.get<eng::Label>("number_Label")->setText(Helper::intToString(left));
  widgets_.get<eng::Label>("gold_Label")->setText(Helper::intToString(GameType::ChangeGoldBase));
  widgets_.get<eng::Label>("diamond_Label")->setText(Helper::intToString(price));
}

void BuyGoldMenu::btnChangeCallback(eng::Node*) {
  auto question = Confirm::create();
  // The handler holds a bare pointer to this popup, and the question becomes the popup's child
  // below.
  question->initLayer(
      kQuestion, [this](Confirm* dialog, eng::Node* sender) { useGemCallback(dialog, sender); }, 0);
  ViewPopupHelper::popupShow(question->getUILayer());
  addChild(question);
}

void BuyGoldMenu::useGemCallback(Confirm* question, eng::Node*) {
  Helper::soundManagerEffect(kit::kClickSound, Helper::isEffect());
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // The profile is read afresh at the moment of confirming, and its fields change in the kDone
  // case alone, so a refusal leaves it as it was.
  const rules::Exchange e = rules::exchangeGold(profile->cash, profile->gold, profile->levelTimes);
  switch (e.result) {
    case rules::Exchange::Result::kNoneLeft:
      shoppopup::message(this, kNoneLeft, 0);
      break;
    case rules::Exchange::Result::kNoCash:
      shoppopup::message(this, kNoCash, 0);
      break;
    case rules::Exchange::Result::kDone:
      profile->cash = e.cash;
      profile->gold = e.gold;
      profile->levelTimes = e.levelTimes;
      // The price doubles as the number of the exchange just made: after the second, at 2
      // diamonds, 3 - 2 = 1 is left and the next costs 3.
      setLabels(rules::kExchangesPerDay - e.price, e.price + 1);
      // Saved before the banner is refreshed, because the banner reads its figures from the store.
      UserProfileManager::saveProfile(profile.get());
      shoppopup::message(this, kDone, 0);
      shoppopup::refreshTopBanner();
      break;
  }
  if (question) question->removeFromParentAndCleanup(true);
}

void BuyGoldMenu::closeCallback(eng::Node*) { ViewPopupHelper::popupHidden(uiLayer_); }
