/*
 * Draws the flag's popup and, once the flag stands, a badge for each creature in a team slot.
 * BuildingMenu does the filling, buying and refilling; on each fill it calls onViewFilled, which
 * reads the flag's table value and hands it to one FlagHead per creature. A FlagHead loads its
 * layout first and is filled afterwards. Its tag, the slot number, is how the next fill finds and
 * replaces it.
 */
#include "game/screens/base/flag_menu.h"

#include "engine/services/log.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/ui_layer.h"
#include "game/model/owned_creature.h"
#include "game/model/records.h"
#include "game/model/user_profile.h"
#include "game/rules/buildings.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

// The result of init is not passed on: a badge whose layout failed to load still comes back, and
// initLayer then leaves it empty.
eng::RefPtr<FlagHead> FlagHead::create() {
  auto head = eng::make<FlagHead>();
  head->init();
  return head;
}

bool FlagHead::init() {
  setName("FlagHead");
  auto ui = eng::UILayer::create();
  ui->setName("FlagHead_UILayer");
  addChild(ui);
  uiLayer_ = ui.get();
  root_ = widgetTable().load(this, ui.get(), widgets_);
  return root_ != nullptr;
}

const kit::WidgetTable<FlagHead>& FlagHead::widgetTable() {
  static const kit::WidgetTable<FlagHead> table(kLayout, {{"head_ImageView", "ImageView"},
                                                          {"beforeAtk_Label", "Label"},
                                                          {"afterAtk_Label", "Label"},
                                                          {"beforeHp_Label", "Label"},
                                                          {"afterHp_Label", "Label"},
                                                          {"beforeSpd_Label", "Label"},
                                                          {"afterSpd_Label", "Label"}});
  return table;
}

void FlagHead::initLayer(const OwnedCreature& c, float v) {
  if (!root_) return;
  if (auto* head = widgets_.get<eng::ImageView>("head_ImageView"))
    head->loadTexture(Helper::getCreatureNameEn(c.category, "head_", ".png"),
                      eng::TextureResType::Plist);
  // Without a species record there is nothing to compute from, so the labels keep the layout's
  // texts; the portrait has been asked for already.
  const CreatureBaseData* species = Helper::creatureData(c.category);
  if (!species) {
    eng::log("FlagHead: species %d has no record", c.category);
    return;
  }
  // The bonus is worked out from the species record, the creature's level and its own additions; v
  // is the value of the flag's current row.
  const rules::FlagBonus b =
      rules::flagBonus(*species, c.level, c.addDamage, c.addHp, c.addSpeed, v);
  auto text = [this](const char* name, const std::string& value) {
    widgets_.get<eng::Label>(name)->setText(value);
  };
  text("beforeAtk_Label", Helper::intToString(b.attackBefore));
  text("afterAtk_Label", Helper::intToString(b.attackAfter));
  text("beforeHp_Label", Helper::intToString(b.hpBefore));
  text("afterHp_Label", Helper::intToString(b.hpAfter));
  text("beforeSpd_Label", Helper::floatToString(b.speedBefore));
  text("afterSpd_Label", Helper::floatToString(b.speedAfter));
}

namespace {
const BuildingMenu::Kind kFlag{"flag", buildingrow::kFlag, FlagMenu::kLayout, true, false};
}

FlagMenu::FlagMenu() : BuildingMenu(kFlag) { setName("FlagMenu"); }

const kit::WidgetTable<BuildingMenu>& FlagMenu::widgetTable() {
  static const kit::WidgetTable<BuildingMenu> table = makeTable(kFlag);
  return table;
}

eng::RefPtr<FlagMenu> FlagMenu::create() {
  auto menu = eng::make<FlagMenu>();
  menu->initLayer();
  return menu;
}

void FlagMenu::onViewFilled(int level) {
  if (level <= 0 || !getUILayer()) return;
  const BuildingBaseData* row = Helper::buildingData(buildingrow::kFlag + level);
  // A missing row counts as a value of 0, so the badges still appear.
  const float value = row ? row->value : 0;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  for (const auto& creature : *p->creatureList) {
    const int slot = creature->location;
    // Slot 0 or less means the creature is not in the team.
    if (slot <= 0) continue;
    // One badge per slot: a new one replaces the one shown.
    while (eng::Node* old = getUILayer()->getChildByTag(slot))
      old->removeFromParentAndCleanup(true);
    auto head = FlagHead::create();
    head->setTag(slot);
    head->setName("FlagHead" + std::to_string(slot));
    head->initLayer(*creature, value);
    // Slot 1 stands at y 633 - 121 = 512 and slot 3 at 270.
    head->setPosition(kBadgeX, kBadgeTop - kBadgeStep * static_cast<float>(slot));
    getUILayer()->addChild(head);
  }
}
