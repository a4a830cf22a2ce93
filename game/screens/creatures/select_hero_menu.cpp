/*
 * Lets a new player pick one of three starter creatures and writes the choice into the saved
 * profile. The choice table in the header drives the widget names, stat labels, figures and
 * questions, so an index from 0 to 2 means the same hero throughout. A tap on a hero goes through
 * pick, which stores the species and opens a question; confirm then adds that species, saves and
 * moves to the main menu. The detail buttons open a popup and leave the stored choice alone.
 */
#include "game/screens/creatures/select_hero_menu.h"

#include "engine/assets/armature.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/creature_lists.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/creatures/creature_figure.h"
#include "game/screens/creatures/creature_info.h"
#include "game/screens/creatures/creature_screens.h"
#include "game/screens/tap.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {
const kit::TapStyle kOwnClick{false, false};  // the handlers play the click themselves
}

eng::RefPtr<eng::Scene> SelectHeroMenu::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<SelectHeroMenu> SelectHeroMenu::create() {
  auto menu = eng::make<SelectHeroMenu>();
  menu->init();
  return menu;
}

const kit::WidgetTable<SelectHeroMenu>& SelectHeroMenu::widgetTable() {
  using M = SelectHeroMenu;
  // Built once, on first use. Both handler arrays must keep the order of kChoices, since handler i
  // is paired with the name at i: for i = 1 "Artemis_Button" gets btnArtemisCallback.
  static const kit::WidgetTable<M> table = [] {
    void (M::*picks[])(eng::Node*) = {&M::btnIronshieldCallback, &M::btnArtemisCallback,
                                      &M::btnDamoclesCallback};
    void (M::*details[])(eng::Node*) = {&M::btnIronshieldDetailCallback,
                                        &M::btnArtemisDetailCallback,
                                        &M::btnDamoclesDetailCallback};
    std::vector<kit::WidgetTable<M>::Entry> e;
    for (int i = 0; i < 3; ++i) {
      const std::string b = std::string(kChoices[i].name) + "_Button";
      e.push_back({b, "Button", picks[i], kOwnClick});
      // The three label names repeat under each hero button, so the path tells them apart, for
      // example "Damocles_Button/hp_LabelBMFont".
      for (const char* l : {"hp_LabelBMFont", "damage_LabelBMFont", "speed_LabelBMFont"})
        e.push_back({b + "/" + l, "LabelBMFont"});
      e.push_back(
          {std::string(kChoices[i].name) + "Detail_Button", "Button", details[i], kOwnClick});
    }
    return kit::WidgetTable<M>(kLayout, e);
  }();
  return table;
}

bool SelectHeroMenu::init() {
  setName(kName);
  initLayer();
  return true;
}

void SelectHeroMenu::initLayer() {
  eng::SpriteFrameCache::shared().addSpriteFramesWithFile("head.plist", "head.png");
  const float x0 = static_cast<float>(ViewPopupHelper::horizontalOffset());
  auto ui = eng::UILayer::create();
  ui->setName("SelectHeroMenu_UILayer");
  ui->setPosition(x0, 0);
  addChild(ui);
  uiLayer_ = ui.get();
  if (!widgetTable().load(this, uiLayer_, widgets_)) {
    // Without the layout the player still gets a hero: the middle one, after the question.
    uifallback::addTapArea(uiLayer_, "点击选择英雄", [this] { pick(1, nullptr); });
  }
  initTxt();
}

void SelectHeroMenu::initTxt() {
  const float x0 = static_cast<float>(ViewPopupHelper::horizontalOffset());
  for (const Choice& c : kChoices) {
    // The labels exist only when the layout was bound, while the figures below are added either
    // way. A species without base data is treated as having zero stats.
    if (!widgets_.empty()) {
      const CreatureBaseData* s = Helper::creatureData(c.species);
      const std::string b = std::string(c.name) + "_Button/";
      screens::setText(widgets_.get(b + "damage_LabelBMFont"), std::to_string(s ? s->attack : 0));
      screens::setText(widgets_.get(b + "hp_LabelBMFont"),
                       std::to_string(Helper::coventHp(s ? s->stamina : 0)));
      screens::setText(widgets_.get(b + "speed_LabelBMFont"),
                       Helper::floatToString(Helper::coventSpeed(s ? s->speed : 0)));
    }
    auto figure = creaturefigure::standing(c.species);
    // Negating the present scale flips the figure and keeps the size that standing gave it.
    if (c.mirrored) figure->setScaleX(-figure->getScaleX());
    // The figure is a child of the menu, not of the shifted UI layer, so the offset is added here:
    // with an offset of 40 Ironshield stands at x 219.
    figure->setPosition(x0 + c.x, c.y);
    addChild(figure, 1);
  }
}

void SelectHeroMenu::detail(int choice, eng::Node* sender) {
  screens::clickSound();
  kit::unlock(dynamic_cast<eng::Widget*>(sender));
  auto creature = eng::make<OwnedCreature>();
  creature->category = kChoices[choice].species;
  creature->level = 1;
  auto info = CreatureInfo::create();
  info->initLayer(creature.get());
  ViewPopupHelper::popupShow(info->getUILayer());
  (getParent() ? getParent() : static_cast<eng::Node*>(this))->addChild(info, 10);
}

void SelectHeroMenu::pick(int choice, eng::Node* sender) {
  screens::clickSound();
  kit::unlock(dynamic_cast<eng::Widget*>(sender));
  if (leaving_) return;
  // Stored before the question opens, because confirm reads the species from here and not from the
  // dialog. A later pick overwrites it.
  selectType_ = kChoices[choice].species;
  auto question = Confirm::create();
  question->initLayer(
      kChoices[choice].question, [this](Confirm* dialog, eng::Node* s) { confirm(dialog, s); },
      0.7f);
  ViewPopupHelper::popupShow(question->getUILayer());
  addChild(question, creaturescreens::kDialogZ);
}

void SelectHeroMenu::confirm(Confirm* dialog, eng::Node*) {
  if (leaving_ || selectType_ == 0) return;
  // Set before the profile is changed, so a second confirmation returns early and cannot add
  // another starter.
  leaving_ = true;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  rules::addStarter(Helper::data(), *profile, selectType_);
  // The new starter is only in the loaded profile until this save, which therefore comes before
  // the scene change.
  UserProfileManager::saveProfile(profile.get());
  if (dialog) dialog->removeFromParentAndCleanup(true);
  ViewPopupHelper::sceneTransition(MainMenu::scene());
}

void SelectHeroMenu::btnIronshieldCallback(eng::Node* s) { pick(0, s); }
void SelectHeroMenu::btnArtemisCallback(eng::Node* s) { pick(1, s); }
void SelectHeroMenu::btnDamoclesCallback(eng::Node* s) { pick(2, s); }
void SelectHeroMenu::btnIronshieldDetailCallback(eng::Node* s) { detail(0, s); }
void SelectHeroMenu::btnArtemisDetailCallback(eng::Node* s) { detail(1, s); }
void SelectHeroMenu::btnDamoclesDetailCallback(eng::Node* s) { detail(2, s); }
