/*
 * Shows two creature gifts with their countdowns and hands one out on a tap. The countdowns belong
 * to TimerHelper; this popup reads them once a second and never counts down itself. Button state
 * carries meaning between the methods: a dimmed button is one that waits, and update() lights it
 * again when its time comes. receive() lets the gift rule decide against the stored profile, so
 * the buttons are a display and not the check itself.
 */
#include "game/screens/shop/gift_menu.h"

#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/shop/shop_popup.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// Seconds until the gift is due; 0 or below means it can be taken.
long long countdownOf(rules::Gift gift) {
  return gift == rules::Gift::kTwoDay ? TimerHelper::every2DayRewardTime()
                                      : TimerHelper::every7DayRewardTime();
}

// The widget names of the two gifts differ in this ending alone, which lets the loops below build
// them from the gift.
const char* suffix(rules::Gift gift) { return gift == rules::Gift::kTwoDay ? "_2" : "_7"; }

}  // namespace

eng::RefPtr<eng::Scene> GiftMenu::scene() {
  auto scene = eng::Scene::create();
  scene->addChild(create());
  return scene;
}

eng::RefPtr<GiftMenu> GiftMenu::create() {
  auto menu = eng::make<GiftMenu>();
  menu->init();
  return menu;
}

const kit::WidgetTable<GiftMenu>& GiftMenu::widgetTable() {
  static const kit::WidgetTable<GiftMenu> table(
      kLayout, {{"close_Button", "Button", &GiftMenu::closeCallback},
                {"recieve_Button_2", "Button", &GiftMenu::recieve_Button_2Callback},
                {"recieve_Button_7", "Button", &GiftMenu::recieve_Button_7Callback},
                {"recieved_Button_2", "Button"},
                {"recieved_Button_7", "Button"},
                {"time_Label_2", "Label"},
                {"time_Label_7", "Label"}});
  return table;
}

bool GiftMenu::init() {
  setName("GiftMenu");
  uiLayer_ = shoppopup::addStand(this, "GiftMenu_UILayer", shoppopup::kBackdropOpacity, true);
  // initLayer() fetches widgets by name and starts the clock, so it is skipped when the layout did
  // not load.
  if (!widgetTable().load(this, uiLayer_, widgets_)) {
    uifallback::addTapArea(uiLayer_, "礼包", [this] { removeFromParentAndCleanup(true); });
    return false;
  }
  initLayer();
  return true;
}

void GiftMenu::initLayer() {
  // Touch is switched on for all three first; the switch below then turns it off for a gift still
  // waiting, so this order must stay.
  for (const char* b : {"close_Button", "recieve_Button_2", "recieve_Button_7"}) {
    widgets_.get(b)->setPressedActionEnabled(true);
    widgets_.get(b)->setTouchEnabled(true);
  }
  // A copy of the record, so that the tick need not load the profile each second; receive() renews
  // it after a gift.
  getGift_ = UserProfileManager::loadProfile()->getGift;
  for (rules::Gift gift : {rules::Gift::kSevenDay, rules::Gift::kTwoDay}) {
    auto* button = widgets_.get<eng::Button>(std::string("recieve_Button") + suffix(gift));
    switch (rules::giftButton(rules::giftReceived(getGift_, gift), countdownOf(gift))) {
      case rules::GiftButton::kHidden:
        button->setEnabled(false);
        break;
      case rules::GiftButton::kWaiting:
        button->setBright(false);
        button->setTouchEnabled(false);
        break;
      case rules::GiftButton::kReady:
        break;
    }
  }
  widgets_.get<eng::Label>("time_Label_2")
      ->setText(TimerHelper::mineTime(static_cast<double>(TimerHelper::every2DayRewardTime())));
  widgets_.get<eng::Label>("time_Label_7")
      ->setText(TimerHelper::mineTime(static_cast<double>(TimerHelper::every7DayRewardTime())));
  // Run once by hand, since the schedule would leave the first refresh for a second later.
  update(0);
  schedule([this](float dt) { update(dt); }, 1.0f, kUpdateKey);
}

void GiftMenu::update(float) {
  if (widgets_.empty()) return;
  for (rules::Gift gift : {rules::Gift::kTwoDay, rules::Gift::kSevenDay}) {
    const long long left = countdownOf(gift);
    auto* label = widgets_.get<eng::Label>(std::string("time_Label") + suffix(gift));
    if (left > 0) {
      label->setText(TimerHelper::mineTime(static_cast<double>(left)));
      continue;
    }
    label->setText("--:--:--");
    if (!rules::giftReceived(getGift_, gift)) {
      auto* button = widgets_.get(std::string("recieve_Button") + suffix(gift));
      // Acting on dimmed buttons alone means touch is restored once, when the gift comes due, and
      // not again on each tick.
      if (!button->isBright()) {  // a tap in flight keeps its lock
        button->setBright(true);
        button->setTouchEnabled(true);
      }
    }
  }
}

void GiftMenu::receive(rules::Gift gift, eng::Node* sender) {
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // The fresh profile counts here, not getGift_, which may be older than a gift taken elsewhere.
  // On success the rule has already changed the profile, which is why it is saved right after.
  const rules::GiftRefusal refusal =
      rules::receiveGift(Helper::data(), *profile, gift, countdownOf(gift));
  if (refusal != rules::GiftRefusal::kNone) {
    // Received already (in another popup) or not yet due: the button goes as it should be.
    eng::log("GiftMenu: %s not given (%s)", rules::giftWord(gift),
             refusal == rules::GiftRefusal::kReceived ? "received already" : "not yet due");
    // A received gift's button is disabled for good, while one not yet due is merely dimmed, the
    // state from which update() lights it again.
    if (auto* w = dynamic_cast<eng::Widget*>(sender))
      refusal == rules::GiftRefusal::kReceived ? w->setEnabled(false) : w->setBright(false);
    return;
  }
  UserProfileManager::saveProfile(profile.get());
  // Without this the next tick would still take the gift for unreceived.
  getGift_ = profile->getGift;
  if (auto* w = dynamic_cast<eng::Widget*>(sender)) w->setEnabled(false);
  shoppopup::message(this, kReceived);
}

void GiftMenu::recieve_Button_2Callback(eng::Node* sender) {
  receive(rules::Gift::kTwoDay, sender);
}
void GiftMenu::recieve_Button_7Callback(eng::Node* sender) {
  receive(rules::Gift::kSevenDay, sender);
}

void GiftMenu::closeCallback(eng::Node*) { ViewPopupHelper::popupHidden(uiLayer_); }
