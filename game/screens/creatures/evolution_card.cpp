/*
 * Fills a bound layout with the values of one owned creature and hangs a tappable armature over
 * it. create only makes and names the object; initLayer must follow, which loads the layout and,
 * if that worked, calls initData. Base values come from the species data by category, held stones
 * and gold from the loaded profile, level and experience from the creature passed in. The creature
 * itself is not kept, so the card shows the state at the time of the call and does not follow
 * later changes.
 */
#include "game/screens/creatures/evolution_card.h"

#include "engine/assets/armature.h"
#include "engine/core/director.h"
#include "engine/core/menu.h"
#include "engine/ui/label.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/creature_lists.h"
#include "game/rules/evolution.h"
#include "game/screens/creatures/growth_figures.h"
#include "game/screens/screens.h"
#include "game/screens/tap.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

const eng::Color3B kShort{237, 18, 18};
const eng::Color3B kPlain{235, 225, 200};

// Maps the stone's name in the species data to the picture that stands for it. The match is exact,
// and any other name gives nullptr, on which initData leaves the pictures and the count's colour
// as they are.
const char* stoneWidget(const std::string& stuff) {
  if (stuff == "一阶进化石") return "stuffA_ImageView";
  if (stuff == "二阶进化石") return "stuffB_ImageView";
  if (stuff == "三阶进化石") return "stuffC_ImageView";
  if (stuff == "四阶进化石") return "stuffD_ImageView";
  return nullptr;
}

}  // namespace

eng::RefPtr<EvolutionCard> EvolutionCard::create() {
  auto card = eng::make<EvolutionCard>();
  card->setName("EvolutionCard");
  return card;
}

const kit::WidgetTable<EvolutionCard>& EvolutionCard::widgetTable() {
  static const kit::WidgetTable<EvolutionCard> table(
      kLayout, {{"backGround_ImageView", "ImageView"},
                {"cardHead_ImageView", "ImageView"},
                {"cardHead_ImageView/hero_ImageView", "ImageView"},
                {"cardHead_ImageView/star_Panel", "Panel"},
                {"cardHead_ImageView/cap_LabelBMFont", "LabelBMFont"},
                {"cardHead_ImageView/creatureName_Label", "Label"},
                {"star1_ImageView", "ImageView"},
                {"star2_ImageView", "ImageView"},
                {"star3_ImageView", "ImageView"},
                {"star4_ImageView", "ImageView"},
                {"star5_ImageView", "ImageView"},
                {"stuffA_ImageView", "ImageView"},
                {"stuffB_ImageView", "ImageView"},
                {"stuffC_ImageView", "ImageView"},
                {"stuffD_ImageView", "ImageView"},
                {"goldNum_Label", "Label"},
                {"stuffNum_Label", "Label"},
                {"exp_LoadingBar", "LoadingBar"},
                {"level_LabelBMFont", "LabelBMFont"},
                {"maxLevel_LabelBMFont", "LabelBMFont"},
                {"gold_ImageView", "ImageView"}});
  return table;
}

void EvolutionCard::initLayer(const OwnedCreature& creature) {
  auto ui = eng::UILayer::create();
  ui->setName("EvolutionCard_UILayer");
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  if (!widgetTable().load(this, uiLayer_, widgets_)) return;
  initData(creature);
}

// Returns without drawing when the species is unknown or the layout did not bind. initLayer calls
// it once per card; each call adds another figure menu.
void EvolutionCard::initData(const OwnedCreature& c) {
  const CreatureBaseData* s = Helper::creatureData(c.category);
  if (!s || widgets_.empty()) return;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  // 1. Name, stars, cost.
  screens::setText(widget("cardHead_ImageView/creatureName_Label"), s->name);
  // A species with star 3 shows star1 to star3 and hides star4 and star5.
  for (int k = 1; k <= 5; ++k)
    widget("star" + std::to_string(k) + "_ImageView")->setVisible(k <= s->star);
  screens::setText(widget("cardHead_ImageView/cap_LabelBMFont"), Helper::intToString(s->cost));
  widget("cardHead_ImageView/hero_ImageView")->setVisible(false);
  // 2. Stones.
  eng::Widget* stuffNum = widget("stuffNum_Label");
  screens::setText(stuffNum, "");
  if (!s->evolutionStuff.empty()) {
    screens::setText(stuffNum, Helper::intToString(s->evolutionStuffCount));
    if (const char* stone = stoneWidget(s->evolutionStuff)) {
      widget(stone)->setVisible(true);
      const int held = rules::stonesHeld(*p, s->evolutionStuff);
      // Holding exactly the needed number is enough: with 3 needed, 2 held gives kShort and 3 held
      // gives kPlain.
      stuffNum->setColor(held < s->evolutionStuffCount ? kShort : kPlain);
    }
  }
  // 3. Gold.
  eng::Widget* gold = widget("goldNum_Label");
  // Only a species with neither a stone name nor a stone count loses its gold display. The text
  // set below then goes to a hidden label.
  if (s->evolutionStuff.empty() && s->evolutionStuffCount == 0) {
    gold->setVisible(false);
    widget("gold_ImageView")->setVisible(false);
  }
  screens::setText(gold, Helper::intToString(s->evolutionGold));
  gold->setColor(p->gold < s->evolutionGold ? kShort : kPlain);
  // 4. Level and exp.
  screens::setText(widget("level_LabelBMFont"), "Lv " + Helper::intToString(c.level));
  screens::setText(widget("maxLevel_LabelBMFont"), "Max Lv " + Helper::intToString(s->maxLevel));
  widget<eng::LoadingBar>("exp_LoadingBar")
      ->setPercent(static_cast<float>(rules::experiencePercent(Helper::data(), c)));
  // 5. The figure, a tap on which chooses another creature.
  eng::RefPtr<eng::Armature> armature = growthui::standingFigure(c.category, true);
  eng::Size size = armature->getContentSize();
  // An armature without a size would leave the menu item with no area to tap, so a 150 by 150 one
  // takes its place.
  if (size.width <= 0 || size.height <= 0) size = {150, 150};
  auto item = eng::MenuItem::create([this](eng::MenuItem* i) { changeCallback(i); });
  item->setName("figure_MenuItem");
  item->setContentSize(size);
  item->setAnchorPoint({0.5f, 0});
  // The item is anchored at the middle of its bottom edge, and half the width centres the armature
  // over that point.
  armature->setPosition(size.width / 2, 0);
  item->addChild(armature);
  auto menu = eng::Menu::create();
  // The menu hangs on the card and not on uiLayer_, so it has to add the horizontal offset itself.
  menu->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()) + 130, 322);
  menu->addChild(item);
  addChild(menu, 2);
  figure_ = item.get();
}

void EvolutionCard::changeCallback(eng::Node*) {
  if (leaving_) return;
  eng::RefPtr<eng::Scene> list = screens::sceneNamed("SelectBox");
  if (!list) return;
  // Set only once the list scene exists, so a failed lookup leaves the figure tappable; after that
  // a second tap does nothing.
  leaving_ = true;
  screens::clickSound();
  Helper::selectStage() = "FeedMenu";
  // The parent is the feeding screen, whose timer for a held point button would otherwise keep
  // stepping during the transition.
  if (eng::Node* screen = getParent()) screen->unscheduleAllCallbacks();
  ViewPopupHelper::sceneTransition(list);
}
