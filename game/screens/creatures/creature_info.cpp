/*
 * Builds the creature popup in layers: a dark backdrop, a UI layer, a cover the size of the
 * window, and the layout's widgets with the figure on top. initLayer sets these up and calls
 * initData, which writes the creature's values into the bound widgets and can be called again to
 * refill them. closeCallback hides the UI layer, while dispose takes the children down and resets
 * the pointers to them.
 */
#include "game/screens/creatures/creature_info.h"

#include <string>

#include "engine/assets/armature.h"
#include "engine/assets/armature_data.h"
#include "engine/core/director.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/creature_lists.h"
#include "game/screens/creatures/creature_figure.h"
#include "game/screens/tap.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"

namespace {
constexpr const char* kCard = "monsterCard_Panel/cardHead_ImageView/";
constexpr const char* kUnder = "monsterCard_Panel/under_ImageView/";

// initData finds its widgets by these same paths. The growth, skill and figure widgets at the end
// sit at the top level of the layout, so they carry no prefix.
std::vector<kit::WidgetTable<CreatureInfo>::Entry> entries() {
  std::vector<kit::WidgetTable<CreatureInfo>::Entry> e = {
      {"close_Button", "Button", &CreatureInfo::closeCallback, {true, false}},
      {"monsterCard_Panel", "Panel"},
      {std::string(kCard) + "hero_ImageView", "ImageView"},
      {std::string(kCard) + "star_Panel", "Panel"},
      {std::string(kCard) + "cap_LabelBMFont", "LabelBMFont"},
      {std::string(kCard) + "creatureName_Label", "Label"},
  };
  for (int k = 1; k <= CreatureInfo::kMaxStars; ++k)
    e.push_back(
        {std::string(kCard) + "star_Panel/star" + std::to_string(k) + "_ImageView", "ImageView"});
  for (const char* w :
       {"stuffA_ImageView", "stuffB_ImageView", "stuffC_ImageView", "stuffD_ImageView"})
    e.push_back({std::string(kUnder) + w, "ImageView"});
  e.push_back({std::string(kUnder) + "goldNum_Label", "Label"});
  e.push_back({std::string(kUnder) + "stuffNum_Label", "Label"});
  e.push_back({std::string(kUnder) + "exp_LoadingBar", "LoadingBar"});
  e.push_back({std::string(kUnder) + "level_LabelBMFont", "LabelBMFont"});
  e.push_back({std::string(kUnder) + "maxLevel_LabelBMFont", "LabelBMFont"});
  for (const char* w : {"speed_Label", "damage_Label", "hp_Label", "skillName_Label"})
    e.push_back({w, "Label"});
  for (const char* w : {"speedJudge_ImageView", "attackJudge_ImageView", "healthJudge_ImageView",
                        "skill_ImageView"})
    e.push_back({w, "ImageView"});
  e.push_back({"skillInfo_TextArea", "TextArea"});
  for (const char* w : {"speed_LabelBMFont", "attack_LabelBMFont", "health_LabelBMFont",
                        "upgradePoint_LabelBMFont"})
    e.push_back({w, "LabelBMFont"});
  return e;
}
}  // namespace

const kit::WidgetTable<CreatureInfo>& CreatureInfo::widgetTable() {
  static const kit::WidgetTable<CreatureInfo> table(kLayout, entries());
  return table;
}

eng::RefPtr<CreatureInfo> CreatureInfo::create() {
  auto info = eng::make<CreatureInfo>();
  info->setName("CreatureInfo");
  return info;
}

bool CreatureInfo::isOther(int species) {
  const auto* all = Helper::allCreatureData();
  // The upper bound is the length of the species list: with 80 species, 76 to 79 are true and 80
  // is false. Without a list the answer is false.
  return species >= 76 && all && species < static_cast<int>(all->size());
}

bool CreatureInfo::initLayer(OwnedCreature* creature) {
  creature_ = creature ? eng::RefPtr<OwnedCreature>(creature) : eng::make<OwnedCreature>();
  ViewPopupHelper::unTouch(this);
  const eng::Size win = eng::Director::shared().getWinSize();
  // A child of the popup and not of the UI layer, so the screen offset given to that layer does
  // not shift it.
  addChild(eng::ColorLayer::create(eng::Color4B{0, 0, 0, kBackdropOpacity}, win.width, win.height));
  auto ui = eng::UILayer::create();
  ui->setName("CreatureInfo_UILayer");
  const float x0 = static_cast<float>(ViewPopupHelper::horizontalOffset());
  ui->setPosition(x0, 0);
  addChild(ui);
  uiLayer_ = ui.get();
  auto cover = eng::Layout::create();
  cover->setName("infoCover_Panel");
  cover->setTouchEnabled(true);
  cover->setSize(win);
  // Undoes the layer's own shift: x0 + (-x0) = 0, so the cover starts at the window's left edge
  // and spans its full width.
  cover->setPosition(-x0, 0);
  // Added before the layout is loaded, so the layout's widgets come after it and the close button
  // is not covered.
  ui->addWidget(cover);
  eng::Widget* root = widgetTable().load(this, uiLayer_, widgets_);
  if (!root) {
    // No layout: the cover closes the popup on a tap.
    kit::onTap(cover.get(), [this](eng::Node* s) { closeCallback(s); });
    // Returns before initData, so the creature is kept but no figure is made and getFigure() stays
    // null.
    return false;
  }
  widgets_.get("close_Button")->setPressedActionEnabled(true);
  initData(creature_.get());
  return true;
}

// Needs the bound layout and does nothing without it. It does not replace creature_, so
// getCreature() still returns the one given to initLayer.
void CreatureInfo::initData(OwnedCreature* c) {
  if (!c || widgets_.empty()) return;
  const CreatureBaseData* s = Helper::creatureData(c->category);
  // Default values for a category without species data, so the popup still fills without null
  // checks.
  const CreatureBaseData none;
  const CreatureBaseData& species = s ? *s : none;
  const std::string card = kCard, under = kUnder;
  // Hidden for all species here, while Card shows its mark for categories 48 to 75.
  widgets_.get(card + "hero_ImageView")->setVisible(false);
  screens::setText(widgets_.get(card + "creatureName_Label"), species.name);
  for (int k = 1; k <= kMaxStars; ++k)
    widgets_.get(card + "star_Panel/star" + std::to_string(k) + "_ImageView")
        ->setVisible(k <= species.star);
  screens::setText(widgets_.get(card + "cap_LabelBMFont"), std::to_string(species.cost));
  // A species that needs no stone gets an empty text instead of a number.
  screens::setText(
      widgets_.get(under + "stuffNum_Label"),
      species.evolutionStuff.empty() ? "" : std::to_string(species.evolutionStuffCount));
  // The two arrays are matched by index, so their order must stay the same: stones[1] belongs to
  // stuffB_ImageView.
  const char* stones[] = {"一阶进化石", "二阶进化石", "三阶进化石", "四阶进化石"};
  const char* stoneViews[] = {"stuffA_ImageView", "stuffB_ImageView", "stuffC_ImageView",
                              "stuffD_ImageView"};
  // At most one stone is visible. An empty or different evolutionStuff matches no name and hides
  // all four.
  for (int i = 0; i < 4; ++i)
    widgets_.get(under + stoneViews[i])->setVisible(species.evolutionStuff == stones[i]);
  screens::setText(widgets_.get(under + "goldNum_Label"), std::to_string(species.evolutionGold));
  screens::setText(widgets_.get(under + "level_LabelBMFont"), "Lv " + std::to_string(c->level));
  screens::setText(widgets_.get(under + "maxLevel_LabelBMFont"),
                   "Max Lv " + std::to_string(species.maxLevel));
  widgets_.get<eng::LoadingBar>(under + "exp_LoadingBar")
      ->setPercent(static_cast<float>(rules::experiencePercent(Helper::data(), *c)));
  // These three labels show the creature's added points. The similarly named LabelBMFont widgets
  // further down show the resulting figures, so speed_Label and speed_LabelBMFont hold different
  // values.
  screens::setText(widgets_.get("speed_Label"), std::to_string(c->addSpeed));
  screens::setText(widgets_.get("hp_Label"), std::to_string(c->addHp));
  screens::setText(widgets_.get("damage_Label"), std::to_string(c->addDamage));
  screens::setText(widgets_.get("upgradePoint_LabelBMFont"),
                   std::to_string(rules::unspentPoints(*c)));
  screens::setText(widgets_.get("skillInfo_TextArea"), species.skillDescription);
  screens::setText(widgets_.get("skillName_Label"), species.skillName);
  // All species for which isOther is true share one icon. The rest get a name built from the
  // species, in the form ability_<name>.png.
  widgets_.get<eng::ImageView>("skill_ImageView")
      ->loadTexture(isOther(c->category)
                        ? std::string("ability_enemy.png")
                        : Helper::getCreatureNameEn(c->category, "ability_", ".png"),
                    eng::TextureResType::Plist);
  const rules::CardFigures f = rules::cardFigures(species, *c);
  screens::setText(widgets_.get("attack_LabelBMFont"), std::to_string(f.attack));
  screens::setText(widgets_.get("health_LabelBMFont"), std::to_string(f.hp));
  screens::setText(widgets_.get("speed_LabelBMFont"), f.speed);
  // Each growth grade of the species is turned into an image name. These depend on the species
  // alone, not on the creature's level or points.
  widgets_.get<eng::ImageView>("speedJudge_ImageView")
      ->loadTexture(Helper::growLevelC2S(species.speedGrowth));
  widgets_.get<eng::ImageView>("attackJudge_ImageView")
      ->loadTexture(Helper::growLevelC2S(species.attackGrowth));
  widgets_.get<eng::ImageView>("healthJudge_ImageView")
      ->loadTexture(Helper::growLevelC2S(species.staminaGrowth));
  // Removed first, so that a second initData does not leave two figures.
  if (figure_) figure_->removeFromParentAndCleanup(true);
  auto figure = creaturefigure::standing(c->category);
  figure->setScaleX(-figure->getScaleX());
  figure->setPosition(200, 325);
  // Added to the UI layer, unlike Card's figure, so its position needs no screen offset and it
  // moves with the popup's panel.
  uiLayer_->addChild(figure, 5);
  figure_ = figure.get();
}

// The sender is ignored, which lets both the close button and the bare cover use this callback.
void CreatureInfo::closeCallback(eng::Node*) {
  screens::clickSound();
  ViewPopupHelper::popupHidden(uiLayer_);
}

void CreatureInfo::dispose() {
  // The UI layer, the figure and the widgets die with the children unless held elsewhere, so the
  // pointers to them are reset right after. An initData call made later then stops at its check
  // for empty widgets. creature_ is kept.
  removeAllChildrenWithCleanup(true);
  uiLayer_ = nullptr;
  figure_ = nullptr;
  widgets_.clear();
}
