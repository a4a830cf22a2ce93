#include "game/screens/base/top_banner_menu.h"

#include <string>

#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/ui_layer.h"
#include "game/model/game_type.h"
#include "game/model/user_profile.h"
#include "game/rules/banners.h"
#include "game/screens/screen_state.h"
#include "game/screens/tap.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

std::string countdown() {
  const double left = screenstate::energyRecoverTime();
  const int seconds = left > 0 ? static_cast<int>(left) : 0;
  return Helper::timeFormat(seconds / 60, seconds % 60);
}

}  // namespace

eng::RefPtr<TopBannerMenu> TopBannerMenu::create() {
  auto banner = eng::make<TopBannerMenu>();
  banner->init();
  return banner;
}

bool TopBannerMenu::init() {
  setName("TopBannerMenu");
  auto ui = eng::UILayer::create();
  ui->setName("TopBannerMenu_UILayer");
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  std::string error;
  eng::Widget* root = ui->addLayout(kLayout, &error);
  if (!root) {
    eng::log("TopBannerMenu: %s", error.c_str());
    return false;
  }
  auto label = [&](const char* name) { return eng::requireWidget<eng::LabelBMFont>(root, name); };
  userName_ = label("userName_LabelBMFont");
  userLevel_ = label("userLevel_LabelBMFont");
  exp_ = eng::requireWidget<eng::LoadingBar>(root, "exp_LoadingBar");
  energy_ = label("energy_LabelBMFont");
  energyBar_ = eng::requireWidget<eng::LoadingBar>(root, "energy_LoadingBar");
  gold_ = label("gold_LabelBMFont");
  diamond_ = label("diamond_LabelBMFont");
  for (int i = 0; i < 4; ++i)
    stones_[i] = label(("stonet" + std::to_string(4 - i) + "_LabelBMFont").c_str());
  capPoint_ = label("capPoint_LabelBMFont");
  stuffUnder_ = eng::requireWidget<eng::Widget>(root, "stuffUnder_ImageView");
  if (capPoint_) capPoint_->setVisible(false);
  if (auto* cap = eng::requireWidget<eng::Widget>(root, "capPoint_ImageView"))
    cap->setVisible(false);

  if (auto* b = eng::requireWidget<eng::Button>(root, "energy_Button")) {
    b->setPressedActionEnabled(true);
    screens::onTap(b, [this](eng::Widget* w) { btnEnergyCallback(w); });
  }
  if (auto* b = eng::requireWidget<eng::Button>(root, "gold_Button")) {
    b->setPressedActionEnabled(true);
    screens::onTap(b, [this](eng::Widget* w) { btnGoldCallback(w); });
  }
  initTxtView();
  schedule([this](float dt) { update(dt); }, 0, kUpdateKey);
  if (stuffUnder_ && screenstate::selectStage() == "FeedMenu") stuffUnder_->setVisible(true);
  return true;
}

void TopBannerMenu::initTxtView() {
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  if (userName_) userName_->setText(p->username);
  if (userLevel_) userLevel_->setText("Lv " + Helper::intToString(p->userLevel));
  if (exp_) {
    int current = 0, need = 0;
    if (p->userLevel != p->userMaxLevel) {
      const LevelProgress progress = Helper::userLevelProgress(p->userEx);
      current = progress.currentEx;
      need = progress.nextLevelNeedEx;
    }
    exp_->setPercent(
        static_cast<float>(rules::experiencePercent(p->userLevel, p->userMaxLevel, current, need)));
  }
  if (energy_) energy_->setText(rules::energyTextRefreshed(p->energy, countdown()));
  if (energyBar_) energyBar_->setPercent(static_cast<float>(rules::energyPercent(p->energy)));
  if (gold_) gold_->setText(Helper::intToString(p->gold));
  if (diamond_) diamond_->setText(Helper::intToString(p->cash));
  const int stones[4] = {p->stuffRed, p->stuffPurple, p->stuffBlue, p->stuffGreen};
  for (int i = 0; i < 4; ++i)
    if (stones_[i]) stones_[i]->setText(Helper::intToString(stones[i]));
  if (capPoint_) capPoint_->setText(Helper::intToString(p->userCost + p->userLevel));
}

void TopBannerMenu::update(float) {
  eng::SettingsStore& store = eng::SettingsStore::shared();
  if (!store.getBool("isHave")) return;
  const int energy = store.getInt("energy");
  if (energy_) energy_->setText(rules::energyTextEveryFrame(energy, countdown()));
  if (energyBar_) energyBar_->setPercent(static_cast<float>(rules::energyPercent(energy)));
}

void TopBannerMenu::btnEnergyCallback(eng::Widget*) {
  auto question = Confirm::create();
  eng::RefPtr<TopBannerMenu> self(this);
  question->initLayer(
      rules::refillQuestion(GameType::BuyEnergy),
      [this](Confirm* dialog, eng::Node* sender) { recoverEnergy(dialog, sender); }, 0.7f);
  ViewPopupHelper::popupShow(question->getUILayer());
  addChild(question);
  confirm_ = question.get();
}

void TopBannerMenu::message(const char* text) {
  auto note = Confirm::create();
  note->initLayer(text, nullptr, 0.7f);
  ViewPopupHelper::popupShow(note->getUILayer());
  addChild(note);
}

void TopBannerMenu::recoverEnergy(Confirm* question, eng::Node* sender) {
  eng::RefPtr<Confirm> keep(question);
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const rules::RefillRefusal refusal =
      rules::checkEnergyRefill(p->energy, p->cash, GameType::BuyEnergy);
  if (refusal != rules::RefillRefusal::kNone) {
    message(rules::refillRefusalText(refusal).c_str());
  } else {
    p->cash -= GameType::BuyEnergy;
    p->energy = rules::kEnergyCap;
    UserProfileManager::saveProfile(p.get());
    if (auto* button = dynamic_cast<eng::Widget*>(sender)) button->setTouchEnabled(false);
    if (diamond_) diamond_->setText(Helper::intToString(p->cash));
    message("购买成功");
  }
  if (question->getParent()) question->removeFromParentAndCleanup(true);
  if (confirm_ == question) confirm_ = nullptr;
}

void TopBannerMenu::btnGoldCallback(eng::Widget*) {
  screens::clickSound();
  // The gold exchange popup joins with the store; the tap is heard and nothing is changed.
  eng::log("TopBannerMenu: the gold exchange is not part of this build");
}
