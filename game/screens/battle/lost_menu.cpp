/*
 * Plays the defeat movement over the battle and then offers a paid revive or the way out.
 * initAnimation starts the movement and a poll; when the poll finds it finished, initLayer records
 * the stage and builds the buttons. The menu must be a child of the battle layer, because it
 * reaches the battle through its parent. The count of revives lives in the battle's marks, not in
 * the menu, so it survives the menu's removal after each revive.
 */
#include "game/screens/battle/lost_menu.h"

#include "engine/actions/interval.h"
#include "engine/assets/armature.h"
#include "engine/core/director.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_layer.h"
#include "game/model/user_profile.h"
#include "game/screens/battle/battle_results.h"
#include "game/screens/campaign/new_level.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

const char* kPollKey = "LostMenu.poll";
const char* kReviveMark = "reborn_";
constexpr float kFadeTime = 0.5f;
constexpr float kExitShiftWhenSpent = 150;

}  // namespace

// The search resumes after each full mark, so "reborn_reborn_" matches at 0 and 7 and counts 2.
int LostMenu::countRevives(const std::string& marks) {
  int count = 0;
  const std::string mark = kReviveMark;
  for (size_t at = marks.find(mark); at != std::string::npos;
       at = marks.find(mark, at + mark.size()))
    ++count;
  return count;
}

// After one revive, k is 1: the text names a cost of 10 and 2 revives left.
std::string LostMenu::noticeText(int k) {
  if (k >= kMaxRevives) return "复活次数用尽!";
  return "提示: 使用" + Helper::intToString(reviveCost(k)) +
         "彩钻可以复活你的所有怪物，清除所有负面状态，怪物血量恢复到100%! (还可以复活" +
         Helper::intToString(kMaxRevives - k) + "次)";
}

eng::RefPtr<LostMenu> LostMenu::create() {
  auto menu = eng::make<LostMenu>();
  menu->init();
  return menu;
}

bool LostMenu::init() {
  setName("LostMenu");
  return true;
}

// Gives 0 when the parent is absent or is not a RevivableBattle.
int LostMenu::revivesSoFar() const {
  auto* battle = dynamic_cast<RevivableBattle*>(getParent());
  return battle ? countRevives(battle->getReviveMarks()) : 0;
}

void LostMenu::initAnimation() {
  Helper::soundManagerEffect("music/menu/lost.mp3", Helper::isEffect());
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  eng::Size win = eng::Director::shared().getWinSize();
  // Alpha 153 of 255 is 60 percent black, so the battlefield stays visible behind the menu.
  auto shade = eng::ColorLayer::create(eng::Color4B{0, 0, 0, 153}, win.width, win.height);
  shade->setPosition(offset, 0);
  addChild(shade);

  auto armature = eng::Armature::create("lost");
  armature->getAnimation()->play("Animation1", 0);
  armature->setPosition(offset + 200, 220);
  addChild(armature);
  armature_ = armature.get();
  schedule([this](float dt) { pollAnimation(dt); }, 0, kPollKey);
}

// Waits while the movement is running. With no armature there is nothing to wait for, and the menu
// is built at once.
void LostMenu::pollAnimation(float) {
  auto* armature = static_cast<eng::Armature*>(armature_);
  const eng::ArmatureAnimation* anim = armature ? armature->getAnimation() : nullptr;
  // A movement that could not start (missing from its descriptor) counts as done.
  if (anim && !anim->isComplete() && anim->isPlaying()) return;
  // The poll is stopped before building, so it cannot fire again on a finished menu.
  unschedule(kPollKey);
  initLayer();
}

void LostMenu::initLayer() {
  // A repeated call must not record the stage a second time or stack another layer.
  if (uiLayer_) return;
  // Comes before the layout is loaded, so the stage counts as fought even when only the fallback
  // tap area can be shown.
  battleresults::recordStageFought();
  eng::UILayer* ui = battleresults::addMenuLayer(this, "LostMenu_UILayer");
  uiLayer_ = ui;

  const int k = revivesSoFar();
  root_ = widgetTable().load(this, ui, widgets_);
  if (!root_) {
    // Without its buttons the menu can only lead out; no revive is offered (nothing is charged).
    uifallback::addTapArea(ui, "失败", [this] { exitCallback(nullptr); });
    return;
  }
  auto* exit = widgets_.get<eng::Button>("exit_Button");
  auto* reborn = widgets_.get<eng::Button>("reborn_Button");
  auto* notice = widgets_.get<eng::TextArea>("notice_TextArea");
  exit->setPressedActionEnabled(true);
  reborn->setPressedActionEnabled(true);
  notice->setText(noticeText(k));
  // Once the revives are spent, the exit button moves 150 to the left and the revive button is
  // dimmed; its touch is switched off at the end.
  if (k >= kMaxRevives) {
    exit->setPositionX(exit->getPositionX() - kExitShiftWhenSpent);
    reborn->setBright(false);
  }

  // All three start fully transparent and fade in together over half a second.
  for (eng::Widget* w : {static_cast<eng::Widget*>(exit), static_cast<eng::Widget*>(reborn),
                         static_cast<eng::Widget*>(notice)}) {
    w->setOpacity(0);
    w->runAction(eng::FadeIn::create(kFadeTime));
  }
  reborn->setTouchEnabled(k < kMaxRevives);
}

const kit::WidgetTable<LostMenu>& LostMenu::widgetTable() {
  static const kit::WidgetTable<LostMenu> table(
      "LostMenu", {{"pveLose_Panel", "Panel"},
                   {"exit_Button", "Button", &LostMenu::exitCallback},
                   {"reborn_Button", "Button", &LostMenu::reBornCallback},
                   {"notice_TextArea", "TextArea"}});
  return table;
}

// The flag makes leaving final: a second tap starts no second transition, and a late tap on revive
// charges nothing.
void LostMenu::exitCallback(eng::Node*) {
  if (leaving_) return;
  leaving_ = true;
  ViewPopupHelper::sceneTransition(NewLevel::scene());
  // The battle layer goes at once: its teardown stops every timer of the fight.
  eng::Node* battle = getParent();
  // Removing the battle takes this menu with it and may destroy it, so no member may be touched
  // after this.
  if (battle && battle->getParent()) battle->removeFromParentAndCleanup(true);
}

void LostMenu::reBornCallback(eng::Node* sender) {
  if (leaving_) return;
  auto* battle = dynamic_cast<RevivableBattle*>(getParent());
  if (!battle) {
    eng::log("LostMenu: no battle to revive; nothing charged");
    return;
  }
  // Counted afresh from the marks at the tap, so the limit and the price do not depend on what the
  // layout showed when it was built.
  const int k = countRevives(battle->getReviveMarks());
  if (k >= kMaxRevives) return;
  const int cost = reviveCost(k);
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // Cash equal to the cost is enough: 5 against a cost of 5 passes and leaves 0.
  if (profile->cash < cost) {
    kit::unlock(dynamic_cast<eng::Widget*>(sender));  // refused: the button stays usable
    auto dialog = Confirm::create();
    dialog->initLayer("彩钻数量不足!", nullptr, 0.7f);
    ViewPopupHelper::popupShow(dialog->getUILayer());
    addChild(dialog);
    return;
  }

  // The payment is saved before the battle resumes. The mark added next raises the following
  // price, from 5 to 10 after the first revive.
  profile->cash -= cost;
  UserProfileManager::saveProfile(profile.get());
  battle->getReviveMarks() += kReviveMark;
  // Holds a reference to the end of the method, since removing the menu from its parent could
  // otherwise destroy it while its own code is running.
  eng::RefPtr<LostMenu> keep(this);
  battle->reviveTeam();
  removeFromParentAndCleanup(true);
}
