/*
 * Builds the daily login popup, marks the days reached so far and pays the reward in the same
 * pass. Opening the popup is what triggers payment: init() calls initLayer(), which grants and
 * saves without any tap. Marking needs the layout, paying does not, so the two are guarded
 * separately.
 */
#include "game/screens/shop/every_day_menu.h"

#include <string>
#include <vector>

#include "engine/ui/ui_layer.h"
#include "game/rules/daily_rewards.h"
#include "game/screens/shop/shop_popup.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

std::string panel(int day) { return "day_Panel_" + std::to_string(day); }

}  // namespace

eng::RefPtr<eng::Scene> EveryDayMenu::scene() {
  auto scene = eng::Scene::create();
  scene->addChild(create());
  return scene;
}

eng::RefPtr<EveryDayMenu> EveryDayMenu::create() {
  auto menu = eng::make<EveryDayMenu>();
  menu->init();
  return menu;
}

const kit::WidgetTable<EveryDayMenu>& EveryDayMenu::widgetTable() {
  // Built once, on first use: the close button plus a panel and three marks for each of 7 days, 1
  // + 7 * 4 = 29 entries. The marks are addressed by path, as in "day_Panel_3/today_ImageView",
  // since their names repeat in each panel.
  static const kit::WidgetTable<EveryDayMenu> table = [] {
    using Entry = kit::WidgetTable<EveryDayMenu>::Entry;
    std::vector<Entry> e = {{"close_Button", "Button", &EveryDayMenu::closeCallback}};
    for (int day = 1; day <= kDays; ++day) {
      e.push_back({panel(day), "Panel"});
      for (const char* mark : {"received_ImageView", "notoday_ImageView", "today_ImageView"})
        e.push_back({panel(day) + "/" + mark, ""});
    }
    return kit::WidgetTable<EveryDayMenu>(kLayout, std::move(e));
  }();
  return table;
}

bool EveryDayMenu::init() {
  setName("EveryDayMenu");
  // The hub's layer below keeps its touches: the popup's full-window layout takes them.
  uiLayer_ = shoppopup::addStand(this, "EveryDayMenu_UILayer", shoppopup::kBackdropOpacity, false);
  // There is no early return here: initLayer() must still run to pay the reward, and it checks
  // widgets_ before touching a widget.
  if (!widgetTable().load(this, uiLayer_, widgets_))
    uifallback::addTapArea(uiLayer_, "每日登录奖励", [this] { removeFromParentAndCleanup(true); });
  initLayer();
  return true;
}

void EveryDayMenu::initLayer() {
  if (!widgets_.empty()) widgets_.get("close_Button")->setPressedActionEnabled(true);
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  const int day = profile->loginDayNumber;
  if (day == 0) return;
  // On day 3 panels 1 to 3 are considered and 4 to 7 stay as laid out; a day number above 7 stops
  // at the last panel.
  for (int i = 1; i <= day && i <= kDays && !widgets_.empty(); ++i) {
    const rules::DayMark mark = rules::dayMark(i, day);
    if (mark == rules::DayMark::kAsLaid) continue;
    const bool today = mark == rules::DayMark::kToday;
    widgets_.get(panel(i) + "/received_ImageView")->setVisible(!today);
    widgets_.get(panel(i) + "/notoday_ImageView")->setVisible(false);
    widgets_.get(panel(i) + "/today_ImageView")->setVisible(today);
  }
  // Even behind a broken layout the day's reward is paid: it is owed once per day change.
  if (rules::grantDailyReward(*profile, day)) {
    // Saved when the grant reports a change, and before the banner rereads the store.
    UserProfileManager::saveProfile(profile.get());
    shoppopup::refreshTopBanner();
  }
}

void EveryDayMenu::closeCallback(eng::Node*) { ViewPopupHelper::popupHidden(uiLayer_); }
