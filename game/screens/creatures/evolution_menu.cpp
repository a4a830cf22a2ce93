/*
 * Offers two successor species for the creature in Helper::selectCreature and carries out the one
 * confirmed. initLayer stores both species, and the left and right buttons lead to the shared info
 * and confirm with first_ or second_. confirm pays, swaps the creature in the loaded profile's
 * roster, saves, and opens a new FeedMenu scene that picks the result up through selectCreature.
 * The caller must therefore set selectCreature beforehand, as only the species are passed in.
 */
#include "game/screens/creatures/evolution_menu.h"

#include "engine/core/director.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/evolution.h"
#include "game/screens/creatures/feed_menu.h"
#include "game/screens/creatures/growth_figures.h"
#include "game/screens/screens.h"
#include "game/screens/tap.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

eng::RefPtr<EvolutionMenu> EvolutionMenu::create() {
  auto menu = eng::make<EvolutionMenu>();
  menu->setName("EvolutionMenu");
  return menu;
}

const kit::WidgetTable<EvolutionMenu>& EvolutionMenu::widgetTable() {
  using M = EvolutionMenu;
  // The four handlers bound with this style play the click sound themselves, in info and confirm.
  const kit::TapStyle own{false, false};
  static const kit::WidgetTable<M> table(
      kLayout, {{"close_Button", "Button", &M::closeCallback},
                {"info_Button", "Button", &M::btnInfoCallback},
                {"info_Button1", "Button", &M::leftInfoCallback, own},
                {"info_Button2", "Button", &M::rightInfoCallback, own},
                {"confirm_Button1", "Button", &M::leftConfirmCallback, own},
                {"confirm_Button2", "Button", &M::rightConfirmCallback, own},
                {"creatureName_Label1", "Label"},
                {"creatureName_Label2", "Label"}});
  return table;
}

void EvolutionMenu::initLayer(int firstSpecies, int secondSpecies) {
  first_ = firstSpecies;
  second_ = secondSpecies;
  ViewPopupHelper::unTouch(this);
  auto ui = eng::UILayer::create();
  ui->setName("EvolutionMenu_UILayer");
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  if (!widgetTable().load(this, uiLayer_, widgets_)) return;
  for (const char* b : {"close_Button", "info_Button", "info_Button1", "info_Button2",
                        "confirm_Button1", "confirm_Button2"})
    widgets_.get(b)->setPressedActionEnabled(true);
  const CreatureBaseData* a = Helper::creatureData(first_);
  const CreatureBaseData* b = Helper::creatureData(second_);
  screens::setText(widgets_.get("creatureName_Label1"), a ? a->name : "");
  screens::setText(widgets_.get("creatureName_Label2"), b ? b->name : "");
  auto left = growthui::standingFigure(first_, true);
  left->setPosition(210, 275);
  uiLayer_->addChild(left, 1);
  auto right = growthui::standingFigure(second_, false);
  right->setPosition(790, 275);
  uiLayer_->addChild(right, 1);
}

void EvolutionMenu::closeCallback(eng::Node*) { dispose(); }

// The parent's hold on the popup ends here, so no member may be used after this call.
void EvolutionMenu::dispose() { removeFromParentAndCleanup(true); }

void EvolutionMenu::btnInfoCallback(eng::Node*) {
  eng::RefPtr<eng::Scene> book = screens::sceneNamed("EncyclopediaMenu");
  if (!book) return;
  Helper::selectStage() = "EncyclopediaMenu";
  ViewPopupHelper::sceneTransition(book);
}

void EvolutionMenu::leftInfoCallback(eng::Node*) { info(first_); }
void EvolutionMenu::rightInfoCallback(eng::Node*) { info(second_); }
void EvolutionMenu::leftConfirmCallback(eng::Node* sender) { confirm(sender, first_); }
void EvolutionMenu::rightConfirmCallback(eng::Node* sender) { confirm(sender, second_); }

void EvolutionMenu::info(int species) {
  screens::clickSound();
  growthui::showDetail(this, species);
}

void EvolutionMenu::confirm(eng::Node* node, int species) {
  if (done_) return;
  // Disabled for the duration of the attempt; the refusal below enables it again.
  if (auto* sender = dynamic_cast<eng::Widget*>(node)) sender->setEnabled(false);
  screens::clickSound();
  eng::RefPtr<OwnedCreature> chosen = Helper::selectCreature();
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  CreatureRoster& roster = *p->creatureList;
  for (size_t i = 0; chosen && i < roster.size(); ++i) {
    OwnedCreature* old = roster.at(i);
    if (old->id != chosen->id) continue;
    const CreatureBaseData* s = Helper::creatureData(old->category);
    // The price is checked again: the popup may have stood open while the profile changed.
    if (!s || rules::evolutionTree(old->category, species == first_) != species ||
        !rules::payEvolution(*s, *p)) {
      if (auto* sender = dynamic_cast<eng::Widget*>(node)) sender->setEnabled(true);
      // Leaves before the save and with done_ still false, so the player can try again or close
      // the popup.
      return;
    }
    // Built while the old creature is still in its slot, since replacing the entry may release it.
    eng::RefPtr<OwnedCreature> evolved = rules::evolvedCreature(*old, species);
    evolved->level = 1;
    evolved->ex = 0;
    roster.items()[i] = evolved;
    // The next FeedMenu looks its creature up by the id found here.
    Helper::selectCreature() = evolved;
    break;
  }
  // Must come before FeedMenu::scene(), which builds the new screen at once and loads the profile
  // while doing so.
  UserProfileManager::saveProfile(p.get());
  done_ = true;
  Helper::selectStage() = FeedMenu::kName;
  ViewPopupHelper::sceneTransition(FeedMenu::scene());
}
