/*
 * Shows one creature as a card: a layout whose widgets are filled with text, and a standing figure
 * added beside that layout as a child of the card itself. initLayer keeps the creature, binds the
 * widgets and passes on to initText, which can be called again to redraw the card. dispose hands
 * the creature kept by initLayer to Helper::currentCreature and then changes to the selection
 * scene.
 */
#include "game/screens/creatures/card.h"

#include "engine/assets/armature.h"
#include "engine/core/director.h"
#include "engine/ui/ui_layer.h"
#include "game/model/game_type.h"
#include "game/rules/creature_lists.h"
#include "game/screens/creatures/creature_figure.h"
#include "game/screens/creatures/creature_screens.h"
#include "game/screens/tap.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"

namespace {
constexpr const char* kHead = "monsterCard_Panel/cardHead_ImageView/";
constexpr const char* kUnder = "monsterCard_Panel/under_ImageView/";

// These paths are also the keys initText looks widgets up by, so a path renamed here has to change
// there too.
std::vector<kit::WidgetTable<Card>::Entry> entries() {
  std::vector<kit::WidgetTable<Card>::Entry> e = {
      {"monsterCard_Panel", "Panel"},
      {std::string(kHead) + "hero_ImageView", "ImageView"},
      {std::string(kHead) + "star_Panel", "Panel"},
      {std::string(kHead) + "cap_LabelBMFont", "LabelBMFont"},
      {"monsterCard_Panel/creatureName_Label", "Label"},
      {"select_Button", "Button"},
  };
  for (int k = 1; k <= Card::kMaxStars; ++k)
    e.push_back(
        {std::string(kHead) + "star_Panel/star" + std::to_string(k) + "_ImageView", "ImageView"});
  for (const char* w : {"level_LabelBMFont", "maxLevel_LabelBMFont", "speed_LabelBMFont",
                        "attack_LabelBMFont", "life_LabelBMFont"})
    e.push_back({std::string(kUnder) + w, "LabelBMFont"});
  return e;
}
}  // namespace

const kit::WidgetTable<Card>& Card::widgetTable() {
  // Built on the first call and then shared by all cards.
  static const kit::WidgetTable<Card> table(kLayout, entries());
  return table;
}

eng::RefPtr<Card> Card::create() {
  auto card = eng::make<Card>();
  card->setName("Card");
  // The team screen's touch area is worked out from the card's size: the design window.
  card->setContentSize(eng::Director::shared().getWinSize());
  return card;
}

bool Card::initLayer(OwnedCreature* creature) {
  // A null creature becomes a default one, so creature_ is set before initText and dispose use it.
  creature_ = creature ? eng::RefPtr<OwnedCreature>(creature) : eng::make<OwnedCreature>();
  auto ui = eng::UILayer::create();
  ui->setName("Card_UILayer");
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  // A failed load is only reported through the return value. initText still runs, so the figure
  // appears without the layout.
  const bool bound = widgetTable().load(this, uiLayer_, widgets_) != nullptr;
  if (bound) widgets_.get("select_Button")->setPressedActionEnabled(true);
  initText(creature_.get());
  return bound;
}

void Card::initText(OwnedCreature* c) {
  if (!c) return;
  // figure_ is a plain pointer to a child. The old figure has to go before the pointer is
  // overwritten, or it would stay on the card behind the new one.
  if (figure_) figure_->removeFromParentAndCleanup(true);
  auto figure = creaturefigure::standing(c->category);
  // Negating the current scale mirrors the figure and keeps its size.
  figure->setScaleX(-figure->getScaleX());
  figure->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()) + kFigureX, kFigureY);
  addChild(figure, 2);
  figure_ = figure.get();
  if (widgets_.empty()) return;
  // An unknown category yields null. The default record then stands in, so the lines below need no
  // null checks.
  const CreatureBaseData* s = Helper::creatureData(c->category);
  const CreatureBaseData none;
  const CreatureBaseData& species = s ? *s : none;
  const std::string head = kHead, under = kUnder;
  // The name comes from a table of its own, so the index is checked against that table's count and
  // not against the species data.
  const bool known =
      c->category >= 0 && static_cast<size_t>(c->category) < GameType::kCreatureCategoryCount;
  screens::setText(widgets_.get("monsterCard_Panel/creatureName_Label"),
                   known ? GameType::CreatureCategoryValue[c->category] : "?");
  // Both ends count: 48 and 75 show the mark, 47 and 76 hide it.
  widgets_.get(head + "hero_ImageView")->setVisible(c->category >= 48 && c->category <= 75);
  // With star = 3, star1 to star3 are shown and star4 and star5 hidden. Setting both states clears
  // what an earlier creature left.
  for (int k = 1; k <= kMaxStars; ++k)
    widgets_.get(head + "star_Panel/star" + std::to_string(k) + "_ImageView")
        ->setVisible(k <= species.star);
  screens::setText(widgets_.get(head + "cap_LabelBMFont"),
                   std::to_string(rules::cardCost(species)));
  screens::setText(widgets_.get(under + "level_LabelBMFont"), "Lv " + std::to_string(c->level));
  screens::setText(widgets_.get(under + "maxLevel_LabelBMFont"),
                   "MaxLv " + std::to_string(species.maxLevel));
  const rules::CardFigures f = rules::cardFigures(species, *c);
  screens::setText(widgets_.get(under + "attack_LabelBMFont"), std::to_string(f.attack));
  screens::setText(widgets_.get(under + "life_LabelBMFont"), std::to_string(f.hp));
  screens::setText(widgets_.get(under + "speed_LabelBMFont"), f.speed);
}

void Card::dispose() {
  // The flag is not reset, so a second press during the transition does nothing.
  if (leaving_) return;
  leaving_ = true;
  // Set before selectScene() is called, so the selection is built with this creature already in
  // place.
  Helper::currentCreature() = creature_;
  ViewPopupHelper::sceneTransition(creaturescreens::selectScene());
}
