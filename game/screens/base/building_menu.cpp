/*
 * Runs the popup shared by the castle, flag, fuse, mine and nest, with the differences supplied by
 * kind_ and the virtual hooks. initLayer loads the layout and reads the building's level from the
 * profile, then initView wires the buttons and fills in the pictures, texts and needs. A tap goes
 * through buildOrUpgrade, which checks, pays and saves before the hammer starts. When the hammer
 * ends, completeEventCallFunc refills the popup from the saved level and refreshes the hub behind
 * it.
 */
#include "game/screens/base/building_menu.h"

#include "engine/assets/armature.h"
#include "engine/core/director.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/ui_layer.h"
#include "game/model/records.h"
#include "game/model/user_profile.h"
#include "game/rules/buildings.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/base/top_banner_menu.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/tap.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/placeholder_art.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// Red for a need the player does not meet yet; a met need is drawn white.
const eng::Color3B kShortColour{237, 18, 18};

// Rows lie in level order from `base`, so a building at level 3 finds its next level in row base +
// 4. At the top level null comes back, meaning there is nothing further to buy.
const BuildingBaseData* nextRow(int base, int level) {
  return level < rules::kBuildingMaxLevel ? Helper::buildingData(base + level + 1) : nullptr;
}

// Once this returns, `parent` is what holds the note, so the note goes away together with the
// popup if that is removed first.
void message(eng::Node* parent, const char* text) {
  auto note = Confirm::create();
  note->initLayer(text, nullptr, 0.7f);
  ViewPopupHelper::popupShow(note->getUILayer());
  parent->addChild(note);
}

}  // namespace

// Points into `p` itself, so buildOrUpgrade can raise the level through it; the pointer is good
// only while the caller holds that profile. An unknown name gives null, which initLayer and
// completeEventCallFunc read as level 0 and buildOrUpgrade refuses.
int* BuildingMenu::levelField(UserProfile& p, const std::string& name) {
  if (name == "castle") return &p.buildingCastle;
  if (name == "flag") return &p.buildingFlag;
  if (name == "fuse") return &p.buildingFuse;
  if (name == "mine") return &p.buildingMine;
  if (name == "nest") return &p.buildingNest;
  return nullptr;
}

// Takes the same two table rows as initView, so the text agrees with what the popup shows at that
// level.
std::string BuildingMenu::initBuildingMenu(int level, int base, const std::string& name) {
  return rules::buildingInfoText(
      rules::buildingInfo(level, name, Helper::buildingData(base + level), nextRow(base, level)));
}

// The top level has no next row to compare with, so this returns early there and initView greys
// the upgrade button itself.
void BuildingMenu::checkButtonDisable(eng::Widget* button, int base, int level) {
  if (!button || level >= rules::kBuildingMaxLevel) return;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  if (rules::buttonGreyed(level, p->userLevel, p->gold, nextRow(base, level)))
    screens::greyOut(button);
}

eng::Widget* BuildingMenu::widget(const std::string& name) const { return widgets_.get(name); }

kit::WidgetTable<BuildingMenu> BuildingMenu::makeTable(const Kind& kind,
                                                       std::vector<kit::WidgetName> extra) {
  using Entry = kit::WidgetTable<BuildingMenu>::Entry;
  // The close button plays its click itself; build and upgrade are wired by initView.
  std::vector<Entry> e = {{"close_Button", "Button", &BuildingMenu::closeCallback, {false, false}},
                          {"build_Button", "Button"},
                          {"upgrade_Button", "Button"},
                          {"lvTitle_LabelBMFont", "LabelBMFont"},
                          {"lvD_TextArea", "TextArea"},
                          {"lv1D_TextArea", "TextArea"},
                          {"needLv_Label", "Label"},
                          {"needgold_Label", "Label"}};
  // Grade 0 counts too: a mine binds mine0_ImageView to mine5_ImageView, six pictures of which
  // initView shows the one that fits the level.
  for (int grade = 0; grade <= 5; ++grade)
    e.push_back({std::string(kind.name) + std::to_string(grade) + "_ImageView", "ImageView"});
  if (kind.hasLock) e.push_back({"lock_ImageView", "ImageView"});
  for (const kit::WidgetName& w : extra) e.push_back({w.name, w.kind});
  return kit::WidgetTable<BuildingMenu>(kind.layout, std::move(e));
}

void BuildingMenu::initLayer() {
  if (kind_.blocksTouches) ViewPopupHelper::unTouch(this);
  const eng::Size win = eng::Director::shared().getWinSize();
  auto ui = eng::UILayer::create();
  ui->setName(std::string(kind_.layout) + "_UILayer");
  // Black at alpha 178 of 255 dims the hub by about 70%. It is added before the UI layer and so
  // lies beneath it.
  addChild(eng::ColorLayer::create(eng::Color4B{0, 0, 0, 178}, win.width, win.height));
  // This window-sized layout takes the taps that miss the popup's own widgets. It goes in before
  // the layout is loaded, so it stays under the buttons.
  auto cover = eng::Layout::create();
  cover->setTouchEnabled(true);
  cover->setSize(win);
  ui->addWidget(cover);
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  // Set before the layout loads, because the fallback's tap below runs closeCallback, which needs
  // uiLayer_ to hide the popup.
  uiLayer_ = ui.get();
  root_ = table().load(this, ui.get(), widgets_);
  if (!root_) {
    // Nothing can be built without the layout; a tap closes the popup (the bind logged why).
    uifallback::addTapArea(ui.get(), kind_.name, [this] { closeCallback(nullptr); });
    return;
  }
  widget("close_Button")->setPressedActionEnabled(true);
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const int* level = levelField(*p, kind_.name);
  initView(level ? *level : 0, kind_.name, kind_.base);
}

// Runs when the popup opens and again after a raise, so it must set both the built and the unbuilt
// state. The building's state comes from `level` alone; the profile only supplies the player's
// level and gold.
void BuildingMenu::initView(int level, const std::string& name, int base) {
  shownLevel_ = level;
  eng::Widget* build = widget("build_Button");
  eng::Widget* upgrade = widget("upgrade_Button");
  // buildOrUpgrade turns touch off on the tapped button, and this turns it on again. The level 0
  // branch below then takes it away from the upgrade button.
  for (eng::Widget* b : {build, upgrade}) {
    if (!b) continue;
    b->setTouchEnabled(true);
    b->setPressedActionEnabled(true);
  }
  eng::Widget* lock = kind_.hasLock ? widget("lock_ImageView") : nullptr;
  if (level > 0) {
    if (upgrade) {
      kit::onTap(upgrade, [this](eng::Node* w) { btnUpgradCallback(w); }, {false, false});
      upgrade->setVisible(true);
    }
    if (build) {
      build->setEnabled(false);
      build->setLocalZOrder(0);
    }
    if (lock) {
      lock->setEnabled(false);
      lock->setLocalZOrder(0);
    }
  } else {
    if (build) kit::onTap(build, [this](eng::Node* w) { btnBuildCallback(w); }, {false, false});
    // Hidden, and (drawn over the build button) untouchable too.
    if (upgrade) {
      upgrade->setVisible(false);
      upgrade->setTouchEnabled(false);
    }
    if (lock) lock->setEnabled(true);
  }
  // The hook runs before the pictures and texts are set, so an override must not rely on them.
  onViewFilled(level);

  const rules::BuildingInfo info =
      rules::buildingInfo(level, name, Helper::buildingData(base + level), nextRow(base, level));
  for (int grade = 0; grade <= 5; ++grade) {
    const std::string picture = name + std::to_string(grade) + "_ImageView";
    // With the stem flag2 only flag2_ImageView is shown and the other grades are hidden, which
    // also clears the picture of the level before.
    if (eng::Widget* w = widget(picture)) w->setVisible(picture == info.pictureStem + "_ImageView");
  }
  if (level > 0) noteBuildingLevel(name, level);
  auto text = [this](const char* widgetName, const std::string& value) {
    screens::setText(widget(widgetName), value);
  };
  text("lvTitle_LabelBMFont", rules::buildingTitleText(info.title));
  text("lvD_TextArea", info.effectNow);
  text("lv1D_TextArea", info.effectNext);
  text("needLv_Label", info.needLevel);
  text("needgold_Label", info.needGold);

  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  // A negative number counts as no need and leaves its label white. With a needed level of 5, a
  // player at level 4 sees red and one at level 5 sees white.
  const long long needLevel = rules::needNumber(info.needLevel, "所需等级");
  const long long needGold = rules::needNumber(info.needGold, "所需金钱");
  if (auto* l = widget("needLv_Label"))
    l->setColor(needLevel >= 0 && p->userLevel < needLevel ? kShortColour
                                                           : eng::Color3B{255, 255, 255});
  if (auto* l = widget("needgold_Label"))
    l->setColor(needGold >= 0 && p->gold < needGold ? kShortColour : eng::Color3B{255, 255, 255});

  // checkButtonDisable skips the top level, so the upgrade button is greyed here, and the two
  // needs are hidden because no level follows.
  if (level >= rules::kBuildingMaxLevel) {
    screens::greyOut(upgrade);
    for (const char* n : {"needLv_Label", "needgold_Label"})
      if (eng::Widget* w = widget(n)) w->setVisible(false);
  }
  checkButtonDisable(build, base, level);
  checkButtonDisable(upgrade, base, level);
}

void BuildingMenu::btnBuildCallback(eng::Node* sender) { buildOrUpgrade(sender); }
void BuildingMenu::btnUpgradCallback(eng::Node* sender) { buildOrUpgrade(sender); }

// Serves both buttons, since building is just the raise from level 0 to 1. The price and the needs
// come from a freshly loaded profile, not from what the labels show.
void BuildingMenu::buildOrUpgrade(eng::Node* node) {
  auto* sender = dynamic_cast<eng::Widget*>(node);
  if (hammer_) return;  // the last build is still being hammered
  if (sender) sender->setTouchEnabled(false);
  screens::clickSound();
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  int* level = levelField(*p, kind_.name);
  const BuildingBaseData* next = level ? nextRow(kind_.base, *level) : nullptr;
  if (!level ||
      rules::checkUpgrade(*level, p->userLevel, p->gold, next) != rules::UpgradeRefusal::kNone) {
    // Nothing has been changed at this point, so giving the button its touch back is enough to
    // allow another try.
    message(this, kRefused);
    if (sender) sender->setTouchEnabled(true);
    return;
  }
  *level += 1;
  // Level, gold and whatever onRaised adds change one loaded profile, and a single save follows,
  // so the raise and its price are stored together. With 500 gold and a cost of 200, 300 is saved.
  p->gold -= next->cost;
  onRaised(*p, *level);
  UserProfileManager::saveProfile(p.get());
  if (!hammers()) {
    // Without a hammer completeEventCallFunc does not run, so the popup and the banner are
    // refreshed here.
    initView(*level, kind_.name, kind_.base);
    if (auto* hub = dynamic_cast<MainMenu*>(getParent()))
      if (UnderBannerMenu* under = hub->getUnderBanner())
        if (TopBannerMenu* top = under->getTopBanner()) top->initTxtView();
    return;
  }

  // The raise is already saved, so the animation is only for show and closing the popup early
  // loses nothing.
  auto hammer = eng::Armature::create("hammer_build");
  hammer->getAnimation()->play("hammer_build", 0);
  if (eng::Widget* build = widget("build_Button")) hammer->setPosition(build->getPosition());
  hammer->getAnimation()->setMovementEventCallFunc(
      [this](eng::Armature* a, eng::MovementEventType type, const std::string&) {
        if (type == eng::MovementEventType::COMPLETE) completeEventCallFunc(a);
      });
  uiLayer_->addChild(hammer);
  // While this is set, further taps on build or upgrade are ignored; completeEventCallFunc clears
  // it.
  hammer_ = hammer.get();
}

void BuildingMenu::completeEventCallFunc(eng::Armature* hammer) {
  // Keeps the popup alive until the end of this method, even if a call below drops the last other
  // reference to it.
  eng::RefPtr<BuildingMenu> keep(this);
  if (hammer) hammer->removeFromParentAndCleanup(true);
  hammer_ = nullptr;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const int* field = levelField(*p, kind_.name);
  const int level = field ? *field : 0;
  initView(level, kind_.name, kind_.base);
  if (auto* hub = dynamic_cast<MainMenu*>(getParent())) {
    if (UnderBannerMenu* under = hub->getUnderBanner())
      if (TopBannerMenu* top = under->getTopBanner()) top->initTxtView();
    // The special name tells MainMenu::checkBuilding that the flag has just been built and needs
    // its waving animation. The button is still looked up by the plain name.
    const std::string name =
        std::string(kind_.name) == "flag" && level == 1 ? "flagLevel1" : kind_.name;
    hub->checkBuilding(hub->buildingButton(kind_.name), *p, level, name, kind_.base);
  }
  message(this, builtMessage());
  checkButtonDisable(widget("upgrade_Button"), kind_.base, level);
  checkButtonDisable(widget("build_Button"), kind_.base, level);
}

// `node` is null when the fallback tap area closes the popup; the cast then gives null and the
// touch step is skipped.
void BuildingMenu::closeCallback(eng::Node* node) {
  auto* sender = dynamic_cast<eng::Widget*>(node);
  if (kind_.hasLock && sender) sender->setTouchEnabled(false);
  screens::clickSound();
  // A true result means the building has already closed the popup its own way, so the usual hiding
  // must not follow.
  if (closeInstead()) return;
  ViewPopupHelper::popupHidden(uiLayer_);
}
