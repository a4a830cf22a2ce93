/*
 * Runs the mine's popup on top of the common building popup. A tick each second reads the shared
 * countdown in TimerHelper and offers the free draw when it has run out, the paid one otherwise.
 * Either way the price is taken first, cash or a restarted countdown, and then startDraw sets
 * drawing_ and plays the armature. The armature's COMPLETE event rolls, credits and shows the
 * reward. drawing_ means that a reward is still owed, so onExit settles it if the popup closes too
 * early.
 */
#include "game/screens/base/mine_menu.h"

#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_layer.h"
#include "game/model/records.h"
#include "game/rules/mine.h"
#include "game/screens/shop/shop_popup.h"
#include "game/screens/tap.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// The level is the offset from the mine's first row, so level 3 reads row kMine + 3.
const BuildingBaseData* currentRow(const UserProfile& p) {
  return Helper::buildingData(buildingrow::kMine + p.buildingMine);
}

std::string question() {
  return "是否使用" + Helper::intToString(rules::kMineDrawCash) + "彩钻立即刷新宝库？";
}

}  // namespace

// The same values go to makeTable in widgetTable(); change both together.
MineMenu::MineMenu() : BuildingMenu({"mine", buildingrow::kMine, kLayout, true, false}) {}

// initLayer runs on the finished object: inside the constructor, virtual calls such as table()
// would not reach this class.
eng::RefPtr<MineMenu> MineMenu::create() {
  auto menu = eng::make<MineMenu>();
  menu->setName("MineMenu");
  menu->initLayer();
  if (eng::Widget* stuff = menu->widget("stuff_ImageView")) stuff->setVisible(false);
  return menu;
}

// Built at the first call and then shared by reference, so callers may keep the reference.
const kit::WidgetTable<BuildingMenu>& MineMenu::widgetTable() {
  static const kit::WidgetTable<BuildingMenu> table = makeTable(
      {"mine", buildingrow::kMine, kLayout, true, false}, {{"time_Label", "Label"},
                                                           {"draw_Button", "Button"},
                                                           {"complete_Button", "Button"},
                                                           {"stuff_ImageView", "ImageView"}});
  return table;
}

// The percentages are worked out anew from the mine data at each call; an index outside them
// answers 0.
int MineMenu::minePercent(int i) {
  const std::vector<int> p = rules::minePercents(Helper::allMineData());
  return i >= 0 && i < static_cast<int>(p.size()) ? p[static_cast<size_t>(i)] : 0;
}

int MineMenu::getBasePercent(int n, const std::vector<int>& p) { return rules::basePercent(p, n); }

void MineMenu::onViewFilled(int level) {
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  if (auto* time = widget("time_Label"))
    screens::setText(time, "剩余时间" + TimerHelper::mineTime(TimerHelper::mineRecoverTime()));
  // A refill can find the tick of an earlier filling still scheduled; it is dropped first, and a
  // mine of level 0 gets none.
  unschedule(kUpdateKey);
  if (level > 0) schedule([this](float dt) { update(dt); }, 1.0f, kUpdateKey);
  if (eng::Widget* title = widget("lvTitle_LabelBMFont")) title->setLocalZOrder(1000);
  // Both buttons share one handler, which tells them apart by widget name.
  for (const char* name : {"draw_Button", "complete_Button"}) {
    eng::Widget* b = widget(name);
    if (!b) continue;
    b->setPressedActionEnabled(true);
    kit::onTap(b, [this](eng::Node* w) { btnDrawCallback(w); }, {true, false});
  }
  if (eng::Widget* complete = widget("complete_Button")) complete->setEnabled(false);
  // Sets the buttons at once instead of a second later, and does so for an unbuilt mine too, which
  // has no tick.
  update(0);
}

// Does not save the profile itself. After a raise past level 1 the tick stays off until
// onViewFilled schedules it again.
void MineMenu::onRaised(UserProfile& profile, int newLevel) {
  if (newLevel == 1) {
    // Building the mine makes the first draw ready at once.
    profile.isMineCanDraw = 1;
    TimerHelper::mineRecoverTime() = 0;
  } else {
    // The running countdown goes on; the new level's hours count from the next free draw.
    unschedule(kUpdateKey);
  }
}

void MineMenu::update(float) {
  // Only reveals the picture once the armature is gone or finished. The reward itself is left to
  // movementEventCallFunc or onExit, so drawing_ is not touched here.
  if (drawing_) {
    auto* draw = getUILayer() ? dynamic_cast<eng::Armature*>(getUILayer()->getChildByTag(kDrawTag))
                              : nullptr;
    if (!draw || draw->getAnimation()->isComplete()) {
      if (eng::Widget* stuff = widget("stuff_ImageView")) stuff->setVisible(true);
    }
  }
  eng::Widget* time = widget("time_Label");
  eng::Widget* draw = widget("draw_Button");
  eng::Widget* complete = widget("complete_Button");
  // Without all three widgets neither the text nor the buttons are changed.
  if (!time || !draw || !complete) return;
  if (rules::freeDrawReady(TimerHelper::mineRecoverTime())) {
    screens::setText(time, "--:--:--");
    draw->setEnabled(false);
    complete->setVisible(true);
    complete->setEnabled(true);
  } else {
    screens::setText(time, "剩余时间" + TimerHelper::mineTime(TimerHelper::mineRecoverTime()));
    draw->setEnabled(true);
    complete->setVisible(false);
    complete->setEnabled(false);
  }
}

// prize_ is a plain pointer to a node the UI layer owns, so it is cleared together with the
// removal; a second call then does nothing.
void MineMenu::hidePrize() {
  if (prize_) prize_->removeFromParentAndCleanup(true);
  prize_ = nullptr;
}

void MineMenu::btnDrawCallback(eng::Node* sender) {
  auto* button = dynamic_cast<eng::Widget*>(sender);
  if (!button) return;
  if (button->getName() == "draw_Button") {
    auto ask = Confirm::create();
    ask->initLayer(
        question(), [this](Confirm* dialog, eng::Node* s) { useGemCallback(dialog, s); }, 0.7f);
    ViewPopupHelper::popupShow(ask->getUILayer());
    // The dialog hangs under this popup, whose plain pointer its callback holds.
    addChild(ask);
    kit::unlock(button);
    return;
  }
  // The free draw.
  if (drawing_ || !rules::freeDrawReady(TimerHelper::mineRecoverTime())) {
    // The buttons change only once a second, so the countdown is tested again at the tap; a draw
    // still running is refused as well.
    kit::unlock(button);
    return;
  }
  hidePrize();
  checkButtonDisable(widget("upgrade_Button"), buildingrow::kMine,
                     UserProfileManager::loadProfile()->buildingMine);
  Helper::soundManagerEffect(kit::kClickSound, Helper::isEffect());
  kit::unlock(button);
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  // reRefTime() takes no argument: the kind of timer is put in this shared field just before, so
  // keep the two lines in this order.
  TimerHelper::reRefType() = "MineRecover";
  TimerHelper::sharedTimerHelper()->reRefTime();
  TimerHelper::isMineRecoverTime() = true;
  p->isMineCanDraw = 0;
  TimerHelper::mineRecoverTime() = rules::mineWaitSeconds(currentRow(*p));
  // The spent free draw is stored before the animation starts, so closing the popup midway cannot
  // give it back.
  UserProfileManager::saveProfile(p.get());
  shoppopup::refreshHubMarkers();
  startDraw();
  update(0);
}

void MineMenu::useGemCallback(Confirm* questionDialog, eng::Node*) {
  // Keeps the popup alive until the method returns, whatever the dialog's removal releases.
  eng::RefPtr<MineMenu> keep(this);
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  // Time may have passed since the question opened, so cash and drawing_ are both tested now.
  // During a running draw the dialog closes without a message, even if cash is short.
  if (!rules::canPayMineDraw(p->cash) || drawing_) {
    if (!drawing_) shoppopup::message(this, kNoCash);
    if (questionDialog) questionDialog->removeFromParentAndCleanup(true);
    return;
  }
  p->cash -= rules::kMineDrawCash;
  if (eng::Widget* draw = widget("draw_Button")) draw->setTouchEnabled(false);
  hidePrize();
  startDraw();
  UserProfileManager::saveProfile(p.get());
  shoppopup::refreshTopBanner();
  if (questionDialog) ViewPopupHelper::popupHidden(questionDialog->getUILayer());
}

void MineMenu::startDraw() {
  eng::UILayer* ui = getUILayer();
  if (!ui) return;
  // update() finds the armature by kDrawTag, so an older one with that tag has to go first.
  if (eng::Node* old = ui->getChildByTag(kDrawTag)) old->removeFromParentAndCleanup(true);
  auto draw = eng::Armature::create("draw");
  draw->getAnimation()->play("Animation1", 0);
  draw->setPosition(kDrawX, kDrawY);
  draw->setTag(kDrawTag);
  draw->getAnimation()->setMovementEventCallFunc(
      [this](eng::Armature* a, eng::MovementEventType type, const std::string& id) {
        movementEventCallFunc(a, type, id);
      });
  // Must be on before the armature joins the layer: movementEventCallFunc ignores events that
  // arrive while it is off.
  drawing_ = true;
  ui->addChild(draw);
}

void MineMenu::movementEventCallFunc(eng::Armature*, eng::MovementEventType type,
                                     const std::string&) {
  // Other event types, and a COMPLETE for a draw already settled, stop here, so one draw pays one
  // reward.
  if (type != eng::MovementEventType::COMPLETE || !drawing_) return;
  const std::string t = randomCreatureMine();
  drawing_ = false;
  if (eng::Widget* stuff = widget("stuff_ImageView")) stuff->setVisible(true);
  if (!t.empty()) {
    const rules::PrizeLook look = rules::prizeLook(t);
    hidePrize();
    auto picture = eng::Sprite::createWithSpriteFrameName(look.picture);
    picture->setName("prize_Sprite");
    picture->setPosition(kPrizeX, kPrizeY);
    auto caption = eng::Label::create(look.caption, "微软雅黑", 20);
    caption->setName("prize_Label");
    caption->setAnchorPoint({0, 0.5f});
    caption->setPosition(0, -30);
    caption->setColor({210, 100, 100});
    // As a child of the picture, the caption disappears with it in hidePrize().
    picture->addChild(caption);
    getUILayer()->addChild(picture, 1000);
    prize_ = picture.get();
  }
  // Undoes the lock set by useGemCallback, also when nothing was won.
  if (eng::Widget* draw = widget("draw_Button")) draw->setTouchEnabled(true);
}

// A random number below kDrawBound picks a row by the percentages, and creditMinePrize books that
// row's prize on the profile and returns its text. An empty text is kept in lastPrize_ too, but
// nothing is saved then.
std::string MineMenu::randomCreatureMine() {
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const std::vector<int> percents = rules::minePercents(Helper::allMineData());
  const int r = static_cast<int>(Helper::getRandom(rules::kDrawBound));
  const std::string text = rules::creditMinePrize(*p, rules::drawRow(percents, r));
  lastPrize_ = text;
  if (text.empty()) return text;
  UserProfileManager::saveProfile(p.get());
  shoppopup::refreshTopBanner();
  return text;
}

void MineMenu::onExit() {
  // A draw paid for (diamonds or the free draw's countdown) is owed even when the popup closes
  // before the animation ends.
  if (drawing_) {
    // Cleared first, so a late COMPLETE event finds nothing owed and does not pay again.
    drawing_ = false;
    randomCreatureMine();
  }
  BuildingMenu::onExit();
}
