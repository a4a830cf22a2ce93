#include "game/screens/battle/lost_menu.h"

#include "engine/actions/interval.h"
#include "engine/assets/armature.h"
#include "engine/core/director.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_reader.h"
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

int LostMenu::countRevives(const std::string& marks) {
  int count = 0;
  const std::string mark = kReviveMark;
  for (size_t at = marks.find(mark); at != std::string::npos;
       at = marks.find(mark, at + mark.size()))
    ++count;
  return count;
}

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

int LostMenu::revivesSoFar() const {
  auto* battle = dynamic_cast<RevivableBattle*>(getParent());
  return battle ? countRevives(battle->getReviveMarks()) : 0;
}

void LostMenu::initAnimation() {
  Helper::soundManagerEffect("music/menu/lost.mp3", Helper::isEffect());
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  eng::Size win = eng::Director::shared().getWinSize();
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

void LostMenu::pollAnimation(float) {
  auto* armature = static_cast<eng::Armature*>(armature_);
  const eng::ArmatureAnimation* anim = armature ? armature->getAnimation() : nullptr;
  // A movement that could not start (missing from its descriptor) counts as done.
  if (anim && !anim->isComplete() && anim->isPlaying()) return;
  unschedule(kPollKey);
  initLayer();
}

void LostMenu::initLayer() {
  if (uiLayer_) return;
  battleresults::recordStageFought();
  eng::UILayer* ui = battleresults::addMenuLayer(this, "LostMenu_UILayer");
  uiLayer_ = ui;

  const int k = revivesSoFar();
  std::string error;
  eng::Widget* root = ui->addLayout("LostMenu", &error);
  eng::Widget* panel =
      root ? eng::requireWidget<eng::Layout>(root, "pveLose_Panel", &error) : nullptr;
  auto* exit = panel ? eng::requireWidget<eng::Button>(panel, "exit_Button", &error) : nullptr;
  auto* reborn = panel ? eng::requireWidget<eng::Button>(panel, "reborn_Button", &error) : nullptr;
  auto* notice = panel ? eng::requireWidget<eng::Label>(panel, "notice_TextArea", &error) : nullptr;
  if (!exit || !reborn || !notice) {
    // Without its buttons the menu can only lead out; no revive is offered (nothing is charged).
    eng::log("LostMenu: %s", error.c_str());
    if (root) ui->removeWidget(root);
    uifallback::addTapArea(ui, "失败", [this] { exitCallback(nullptr); });
    return;
  }
  root_ = root;

  exit->setPressedActionEnabled(true);
  exit->setTouchEnabled(false);
  exit->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) {
    if (type == eng::TouchEventType::Ended) exitCallback(dynamic_cast<eng::Node*>(sender));
  });
  reborn->setPressedActionEnabled(true);
  reborn->setTouchEnabled(false);
  reborn->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) {
    if (type == eng::TouchEventType::Ended) reBornCallback(dynamic_cast<eng::Node*>(sender));
  });

  notice->setText(noticeText(k));
  if (k >= kMaxRevives) {
    exit->setPositionX(exit->getPositionX() - kExitShiftWhenSpent);
    reborn->setBright(false);
  }

  for (eng::Widget* w : {static_cast<eng::Widget*>(exit), static_cast<eng::Widget*>(reborn),
                         static_cast<eng::Widget*>(notice)}) {
    w->setOpacity(0);
    w->runAction(eng::FadeIn::create(kFadeTime));
  }
  exit->setTouchEnabled(true);
  if (k < kMaxRevives) reborn->setTouchEnabled(true);
}

void LostMenu::exitCallback(eng::Node* sender) {
  if (leaving_) return;
  leaving_ = true;
  if (auto* button = dynamic_cast<eng::Widget*>(sender)) button->setTouchEnabled(false);
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  ViewPopupHelper::sceneTransition(NewLevel::scene());
  // The battle layer goes at once: its teardown stops every timer of the fight.
  eng::Node* battle = getParent();
  if (battle && battle->getParent()) battle->removeFromParentAndCleanup(true);
}

void LostMenu::reBornCallback(eng::Node* sender) {
  if (leaving_) return;
  auto* battle = dynamic_cast<RevivableBattle*>(getParent());
  if (!battle) {
    eng::log("LostMenu: no battle to revive; nothing charged");
    return;
  }
  const int k = countRevives(battle->getReviveMarks());
  if (k >= kMaxRevives) return;
  const int cost = reviveCost(k);
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (profile->cash < cost) {
    auto dialog = Confirm::create();
    dialog->initLayer("彩钻数量不足!", nullptr, 0.7f);
    ViewPopupHelper::popupShow(dialog->getUILayer());
    addChild(dialog);
    return;
  }

  profile->cash -= cost;
  UserProfileManager::saveProfile(profile.get());
  if (auto* button = dynamic_cast<eng::Widget*>(sender)) button->setTouchEnabled(false);
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  battle->getReviveMarks() += kReviveMark;
  eng::RefPtr<LostMenu> keep(this);
  battle->reviveTeam();
  removeFromParentAndCleanup(true);
}
