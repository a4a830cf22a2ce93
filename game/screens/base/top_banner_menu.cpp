/*
 * Shows the player's saved figures in a layer that other screens add as a child. init() binds the
 * widgets once, fills them from the profile through initTxtView(), then schedules update(), which
 * from there on rewrites only the energy text and bar, out of the settings store. The other
 * figures change when initTxtView() runs again, apart from the diamonds, which a refill writes
 * itself. Both buttons open their popup as a child of the banner, and a confirmed energy question
 * comes back to recoverEnergy().
 */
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
#include "game/screens/shop/buy_gold_menu.h"
#include "game/screens/tap.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// Minutes and seconds until the next energy recovery. The fraction is cut off and a negative rest
// counts as zero, so 125.9 seconds gives timeFormat(2, 5) and -3 gives timeFormat(0, 0).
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
  // A failed load leaves before any widget is used and before the timer is scheduled; uiLayer_ is
  // already set by then.
  if (!widgetTable().load(this, ui.get(), widgets_)) return false;
  auto bm = [this](const std::string& name) { return widgets_.get<eng::LabelBMFont>(name); };
  userName_ = bm("userName_LabelBMFont");
  userLevel_ = bm("userLevel_LabelBMFont");
  exp_ = widgets_.get<eng::LoadingBar>("exp_LoadingBar");
  energy_ = bm("energy_LabelBMFont");
  energyBar_ = widgets_.get<eng::LoadingBar>("energy_LoadingBar");
  gold_ = bm("gold_LabelBMFont");
  diamond_ = bm("diamond_LabelBMFont");
  // Counts down while i counts up: stones_[0] is stonet4 and stones_[3] is stonet1. initTxtView()
  // relies on this order.
  for (int i = 0; i < 4; ++i) stones_[i] = bm("stonet" + std::to_string(4 - i) + "_LabelBMFont");
  capPoint_ = bm("capPoint_LabelBMFont");
  stuffUnder_ = widgets_.get("stuffUnder_ImageView");
  capPoint_->setVisible(false);
  widgets_.get("capPoint_ImageView")->setVisible(false);
  widgets_.get("energy_Button")->setPressedActionEnabled(true);
  widgets_.get("gold_Button")->setPressedActionEnabled(true);
  // Must follow the bindings above, since it writes through the cached pointers.
  initTxtView();
  schedule([this](float dt) { update(dt); }, 0, kUpdateKey);
  // Other stages keep the visibility the layout gave this image.
  if (screenstate::selectStage() == "FeedMenu") stuffUnder_->setVisible(true);
  return true;
}

void TopBannerMenu::initTxtView() {
  if (widgets_.empty()) return;  // the layout could not be bound (logged)
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  userName_->setText(p->username);
  userLevel_->setText("Lv " + Helper::intToString(p->userLevel));
  {
    int current = 0, need = 0;
    // At the maximum level no progress is looked up, and experiencePercent gets 0 and 0 together
    // with two equal levels.
    if (p->userLevel != p->userMaxLevel) {
      const LevelProgress progress = Helper::userLevelProgress(p->userEx);
      current = progress.currentEx;
      need = progress.nextLevelNeedEx;
    }
    exp_->setPercent(
        static_cast<float>(rules::experiencePercent(p->userLevel, p->userMaxLevel, current, need)));
  }
  energy_->setText(rules::energyTextRefreshed(p->energy, countdown()));
  energyBar_->setPercent(static_cast<float>(rules::energyPercent(p->energy)));
  gold_->setText(Helper::intToString(p->gold));
  diamond_->setText(Helper::intToString(p->cash));
  // Same order as stones_: red goes to stonet4, purple to stonet3, blue to stonet2 and green to
  // stonet1.
  const int stones[4] = {p->stuffRed, p->stuffPurple, p->stuffBlue, p->stuffGreen};
  for (int i = 0; i < 4; ++i) stones_[i]->setText(Helper::intToString(stones[i]));
  capPoint_->setText(Helper::intToString(p->userCost + p->userLevel));
}

// Reads single keys from the store, so no profile is loaded each frame. While "isHave" is false,
// the energy stays as initTxtView() wrote it.
void TopBannerMenu::update(float) {
  if (widgets_.empty()) return;
  eng::SettingsStore& store = eng::SettingsStore::shared();
  if (!store.getBool("isHave")) return;
  const int energy = store.getInt("energy");
  energy_->setText(rules::energyTextEveryFrame(energy, countdown()));
  energyBar_->setPercent(static_cast<float>(rules::energyPercent(energy)));
}

const kit::WidgetTable<TopBannerMenu>& TopBannerMenu::widgetTable() {
  // The energy question and the exchange open over the banner, which stays usable.
  const kit::TapStyle open{false, true};
  // Built on the first call and shared by later banners. The names must match those init() asks
  // for.
  static const kit::WidgetTable<TopBannerMenu> table(
      kLayout, {{"banner_Panel", "Panel"},
                {"stuffUnder_ImageView", "ImageView"},
                {"stonet4_LabelBMFont", "LabelBMFont"},
                {"stonet3_LabelBMFont", "LabelBMFont"},
                {"stonet2_LabelBMFont", "LabelBMFont"},
                {"stonet1_LabelBMFont", "LabelBMFont"},
                {"capPoint_ImageView", "ImageView"},
                {"underUp_ImageView", "ImageView"},
                {"capPoint_LabelBMFont", "LabelBMFont"},
                {"userName_LabelBMFont", "LabelBMFont"},
                {"userLevel_LabelBMFont", "LabelBMFont"},
                {"exp_LoadingBar", "LoadingBar"},
                {"energy_LabelBMFont", "LabelBMFont"},
                {"energy_LoadingBar", "LoadingBar"},
                {"energy_Button", "Button", &TopBannerMenu::btnEnergyCallback, open},
                {"gold_LabelBMFont", "LabelBMFont"},
                {"gold_Button", "Button", &TopBannerMenu::btnGoldCallback, open},
                {"diamond_LabelBMFont", "LabelBMFont"}});
  return table;
}

void TopBannerMenu::btnEnergyCallback(eng::Node*) {
  auto question = Confirm::create();
  eng::RefPtr<TopBannerMenu> self(this);
  question->initLayer(
      rules::refillQuestion(GameType::BuyEnergy),
      [this](Confirm* dialog, eng::Node* sender) { recoverEnergy(dialog, sender); }, 0.7f);
  ViewPopupHelper::popupShow(question->getUILayer());
  addChild(question);
  // Not an owning pointer: the banner's child list holds the question. recoverEnergy() resets it.
  confirm_ = question.get();
}

// Shows a note with no callback. It is not stored in confirm_, so getConfirm() never returns a
// note.
void TopBannerMenu::message(const char* text) {
  auto note = Confirm::create();
  note->initLayer(text, nullptr, 0.7f);
  ViewPopupHelper::popupShow(note->getUILayer());
  addChild(note);
}

void TopBannerMenu::recoverEnergy(Confirm* question, eng::Node* sender) {
  // Removing the question from its parent below may drop the last other reference while its own
  // callback is still running.
  eng::RefPtr<Confirm> keep(question);
  // Loaded afresh, so the check and the price apply to the energy and diamonds held at the moment
  // of confirming, not when the question opened.
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const rules::RefillRefusal refusal =
      rules::checkEnergyRefill(p->energy, p->cash, GameType::BuyEnergy);
  if (refusal != rules::RefillRefusal::kNone) {
    message(rules::refillRefusalText(refusal).c_str());
  } else {
    p->cash -= GameType::BuyEnergy;
    // Sets the energy to the cap instead of adding to it, so the price is the same however much
    // was missing.
    p->energy = rules::kEnergyCap;
    UserProfileManager::saveProfile(p.get());
    // Keeps a second tap on the same button from paying again.
    if (auto* button = dynamic_cast<eng::Widget*>(sender)) button->setTouchEnabled(false);
    diamond_->setText(Helper::intToString(p->cash));
    message("购买成功");
  }
  if (question->getParent()) question->removeFromParentAndCleanup(true);
  // A newer question may already be stored here; only the one just closed is cleared.
  if (confirm_ == question) confirm_ = nullptr;
}

void TopBannerMenu::btnGoldCallback(eng::Node*) {
  auto exchange = BuyGoldMenu::create();
  ViewPopupHelper::popupShow(exchange->getUILayer());
  // The high z-order draws the exchange above the banner's other children.
  addChild(exchange, 1000);
}
