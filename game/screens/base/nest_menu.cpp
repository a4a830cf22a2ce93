/*
 * Runs the nest's popup, where each open lair offers one creature for gold and diamonds pay for an
 * early redraw or another lair. The offer is a string in the player's profile with one entry per
 * open lair, so drawing, unlocking and buying all edit that string and the open-lair count
 * together. Each action loads the profile, checks it, draws where needed, then takes the payment
 * and saves, so a failed draw costs nothing. A redraw plays an effect and then replaces the whole
 * popup with a new one that reads the saved profile, which is why saving has to come first. A
 * one-second tick swaps the free and the paid redraw button as the countdown runs out.
 */
#include "game/screens/base/nest_menu.h"

#include "engine/core/director.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_layer.h"
#include "game/model/records.h"
#include "game/rules/mine.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/shop/shop_popup.h"
#include "game/screens/tap.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// The nest's rows follow each other by level from kNest, so level 2 reads row kNest + 2.
const BuildingBaseData* currentRow(const UserProfile& p) {
  return Helper::buildingData(buildingrow::kNest + p.buildingNest);
}

// Lair numbers start at 1 and end the widget's name, as in "buy_Button3"; btnBuyCallback() reads
// the number back from there.
std::string lairName(const char* stem, int n) { return stem + std::to_string(n); }

std::string redrawQuestion() {
  return "是否使用" + Helper::intToString(rules::kNestRedrawCash) + "彩钻立即刷新怪物？";
}

// Wraps the game's random helper in the callable form that the draw rules take, so the rules
// themselves stay free of Helper.
rules::RandomSource gameRandom() {
  return [](int bound) { return static_cast<int>(Helper::getRandom(bound)); };
}

}  // namespace

NestMenu::NestMenu() : BuildingMenu({"nest", buildingrow::kNest, kLayout, true, true}) {}

eng::RefPtr<NestMenu> NestMenu::create() {
  auto menu = eng::make<NestMenu>();
  menu->setName("NestMenu");
  menu->initLayer();
  // Both redraw buttons share one handler, which tells the paid from the free one by the widget's
  // name. Renaming refresh_Button in the layout would therefore break that choice.
  for (const char* name : {"refresh_Button", "complete_Button"}) {
    if (eng::Widget* b = menu->widget(name)) {
      b->setPressedActionEnabled(true);
      // A plain pointer is captured, so the button's callback does not keep its own popup alive.
      eng::Node* self = menu.get();
      kit::onTap(b, [self](eng::Node* w) { static_cast<NestMenu*>(self)->btnRefreshCallback(w); },
                 {true, false});
    }
  }
  if (eng::Widget* complete = menu->widget("complete_Button")) complete->setEnabled(false);
  // Sets the countdown text and the right redraw button now instead of leaving them until the
  // first tick a second later.
  menu->update(0);
  menu->placeTutorial();
  return menu;
}

const kit::WidgetTable<BuildingMenu>& NestMenu::widgetTable() {
  // Built once, on first use, and shared by all later popups.
  static const kit::WidgetTable<BuildingMenu> table = [] {
    std::vector<kit::WidgetName> extra = {{"refresh_Button", "Button"},
                                          {"complete_Button", "Button"},
                                          {"time_Label", "Label"},
                                          {"tutorial_ImageView1", "ImageView"},
                                          {"tutorial_ImageView2", "ImageView"}};
    for (int n = 1; n <= rules::kNestLairs; ++n) {
      // Lair 1 has no lock button, so lock names begin at lock_Button2.
      if (n > 1) extra.push_back({lairName("lock_Button", n), "Button"});
      extra.push_back({lairName("buy_Button", n), "Button"});
      extra.push_back({lairName("value_Label", n), "Label"});
      extra.push_back({lairName("head_ImageView", n), "ImageView"});
    }
    // Must describe the same building as the constructor does; change the two together.
    return makeTable({"nest", buildingrow::kNest, kLayout, true, true}, extra);
  }();
  return table;
}

// An index outside the table gives 0 instead of reading past its end.
int NestMenu::nestPercent(int i) {
  const std::vector<int> p = rules::nestPercents(Helper::allNestData());
  return i >= 0 && i < static_cast<int>(p.size()) ? p[static_cast<size_t>(i)] : 0;
}

int NestMenu::getBasePercent(int n, const std::vector<int>& p) { return rules::basePercent(p, n); }

// Returns -1 when nothing could be drawn. Species 0 is a real creature, so callers have to test
// for a negative result and not for zero.
int NestMenu::randomCreatureCategory() {
  const std::vector<int> p = rules::nestPercents(Helper::allNestData());
  const int r = static_cast<int>(Helper::getRandom(rules::kDrawBound));
  const rules::SpeciesDraw d = rules::drawSpecies(p, Helper::data().pools, r, gameRandom());
  if (!d.ok) {
    eng::log("NestMenu: no species drawn: %s", d.error.c_str());
    return -1;
  }
  return d.species;
}

// Draws a new entry for each open lair and changes only the profile in memory; charging and saving
// are left to the caller. On failure the old offer stays untouched, so the caller can simply stop.
bool NestMenu::drawOffer(UserProfile& profile) {
  const rules::OfferDraw o =
      rules::drawOffer(profile.nestOpenBox, rules::nestPercents(Helper::allNestData()),
                       Helper::data().pools, gameRandom());
  if (!o.ok) {
    eng::log("NestMenu: the offer is not redrawn and nothing is paid: %s", o.error.c_str());
    return false;
  }
  profile.nestCreature = o.offer;
  return true;
}

// Runs each time the view is filled, so the lock handlers are attached again to the widgets of
// that filling. initCreature() comes last because it switches off the locks of lairs that are
// already open.
void NestMenu::onViewFilled(int level) {
  for (int n = 2; n <= rules::kNestLairs; ++n) {
    eng::Widget* lock = widget(lairName("lock_Button", n));
    if (!lock) continue;
    lock->setPressedActionEnabled(true);
    kit::onTap(lock, [this](eng::Node* w) { unLockCallback(w); }, {true, false});
  }
  // Dropping the old timer first keeps a single tick per popup however often the view is refilled.
  // At level 0 none is started, as an unbuilt nest has no countdown.
  unschedule(kUpdateKey);
  if (level > 0) schedule([this](float dt) { update(dt); }, 1.0f, kUpdateKey);
  initCreature(*UserProfileManager::loadProfile(), false);
}

// Reaching level 1 clears the countdown, so a new nest starts with a free redraw. A later upgrade
// only stops the tick, and the next onViewFilled() starts it again. The profile is changed here
// but not saved.
void NestMenu::onRaised(UserProfile& profile, int newLevel) {
  if (newLevel == 1) {
    profile.isNestCanDraw = 1;
    TimerHelper::nestRecoverTime() = 0;
    update(0);
  } else {
    unschedule(kUpdateKey);
  }
}

// isTutorial is true once the tutorial is over, not while it runs. The same reading holds in
// btnBuyCallback() and closeInstead().
bool NestMenu::hammers() const {
  // While the tutorial runs the popup is refilled at once, without the hammer.
  return UserProfileManager::loadProfile()->isTutorial;
}

void NestMenu::update(float) {
  eng::Widget* time = widget("time_Label");
  eng::Widget* refresh = widget("refresh_Button");
  eng::Widget* complete = widget("complete_Button");
  // All three widgets are needed, so a layout lacking one simply shows no countdown.
  if (!time || !refresh || !complete) return;
  screens::setText(time, "剩余时间" + TimerHelper::nestTime(TimerHelper::nestRecoverTime()));
  if (rules::freeDrawReady(TimerHelper::nestRecoverTime())) {
    screens::setText(time, "--:--:--");
    // The paid button is not hidden here, only disabled and put below the free one, which is
    // raised to 999.
    refresh->setEnabled(false);
    refresh->setLocalZOrder(0);
    complete->setVisible(true);
    complete->setEnabled(true);
    complete->setLocalZOrder(999);
  } else {
    refresh->setLocalZOrder(999);
    refresh->setEnabled(true);
    complete->setLocalZOrder(0);
    complete->setVisible(false);
    complete->setEnabled(false);
  }
}

// Fills the open lairs from the offer string: entry n - 1 belongs to lair n. A lair with a
// missing, empty or unknown entry is skipped and its widgets stay as they were; only an unknown
// entry is logged.
void NestMenu::initCreature(const UserProfile& profile, bool quiet) {
  const std::vector<std::string> entries = rules::offerEntries(profile.nestCreature);
  // The saved count is capped so that a larger value cannot ask for lairs the layout lacks.
  const int open = std::min(profile.nestOpenBox, rules::kNestLairs);
  for (int n = 1; n <= open; ++n) {
    if (n > 1) {
      if (eng::Widget* lock = widget(lairName("lock_Button", n))) {
        lock->setEnabled(false);
        lock->setLocalZOrder(0);
      }
    }
    const std::string entry =
        n <= static_cast<int>(entries.size()) ? entries[static_cast<size_t>(n - 1)] : "";
    const int species = rules::offerSpecies(entry);
    const CreatureBaseData* s = Helper::creatureData(species);
    if (!s) {
      if (!entry.empty() && entry != rules::kEmptyLair)
        eng::log("NestMenu: lair %d offers \"%s\", which is no species; shown empty", n,
                 entry.c_str());
      continue;
    }
    eng::Widget* buy = widget(lairName("buy_Button", n));
    eng::Widget* head = widget(lairName("head_ImageView", n));
    if (buy) {
      // The tag carries the species to btnBuyCallback(), which compares it with the saved offer
      // before selling.
      buy->setTag(species);
      kit::onTap(buy, [this](eng::Node* w) { btnBuyCallback(w); }, {true, false});
      buy->setVisible(true);
      buy->setEnabled(true);
      buy->setTouchEnabled(true);
    }
    screens::setText(widget(lairName("value_Label", n)), Helper::intToString(s->buyGold));
    if (auto* picture = dynamic_cast<eng::ImageView*>(head)) {
      picture->loadTexture(Helper::getCreatureNameEn(species, "head_", ".png"),
                           eng::TextureResType::Plist);
      picture->setVisible(true);
      picture->setEnabled(true);
    }
    // This ends the loop, not just this round: in a quiet refill, or with an unbuilt nest, lairs
    // after the first one showing a creature are not touched and no effect plays.
    if (quiet || profile.buildingNest <= 0) break;
    if (head && getUILayer()) {
      auto effect = eng::Armature::create("refresh_monster");
      effect->setPosition(head->getPosition());
      effect->getAnimation()->setMovementEventCallFunc(
          [](eng::Armature* a, eng::MovementEventType, const std::string&) {
            a->removeFromParent();
          });
      effect->getAnimation()->setFrameEventCallFunc(
          [](eng::Armature* a, const std::string&, int, int) { a->removeFromParent(); });
      effect->getAnimation()->play("refresh_monster", 0);
      getUILayer()->addChild(effect, 900);
    }
  }
}

void NestMenu::btnRefreshCallback(eng::Node* sender) {
  auto* button = dynamic_cast<eng::Widget*>(sender);
  // Once a redraw is under way, further taps are ignored until the new popup takes over.
  if (!button || refreshing_) return;
  Helper::soundManagerEffect(kit::kClickSound, Helper::isEffect());
  // The paid way only asks here; the draw and the payment happen in useGemCallback() after the
  // player agrees.
  if (button->getName() == "refresh_Button") {
    auto ask = Confirm::create();
    ask->initLayer(
        redrawQuestion(), [this](Confirm* d, eng::Node* s) { useGemCallback(d, s); }, 0.7f);
    ViewPopupHelper::popupShow(ask->getUILayer());
    addChild(ask);
    kit::unlock(button);
    return;
  }
  // The free redraw.
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  // The draw runs only if the countdown is over, and the countdown restarts only after a
  // successful draw. A failed one thus leaves the free redraw available.
  if (!rules::freeDrawReady(TimerHelper::nestRecoverTime()) || !drawOffer(*p)) {
    kit::unlock(button);
    return;
  }
  UserProfileManager::saveProfile(p.get());
  TimerHelper::reRefType() = "NestRecover";
  TimerHelper::sharedTimerHelper()->reRefTime();
  TimerHelper::isNestRecoverTime() = true;
  // The new wait comes from the row of the nest's current level, so an upgrade counts from the
  // next free redraw on.
  TimerHelper::nestRecoverTime() = rules::nestWaitSeconds(currentRow(*p));
  shoppopup::refreshHubMarkers();
  playRefresh();
}

// The cash is checked again because the profile may have changed while the question was open. The
// countdown is left alone, so paying does not delay the next free redraw.
void NestMenu::useGemCallback(Confirm* question, eng::Node*) {
  // Holds the popup until the function returns, even if something called here takes it off the
  // hub.
  eng::RefPtr<NestMenu> keep(this);
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  if (!rules::canPayNestRedraw(p->cash)) {
    shoppopup::message(this, kNoCash);
    if (question) question->removeFromParentAndCleanup(true);
    return;
  }
  if (refreshing_ || !drawOffer(*p)) {
    if (question) question->removeFromParentAndCleanup(true);
    return;
  }
  p->cash -= rules::kNestRedrawCash;
  UserProfileManager::saveProfile(p.get());
  shoppopup::refreshTopBanner();
  if (eng::Widget* refresh = widget("refresh_Button")) refresh->setTouchEnabled(false);
  playRefresh();
  if (question) question->removeFromParentAndCleanup(true);
}

void NestMenu::playRefresh() {
  // Not set back here, since rebuild() replaces this popup instead of reusing it.
  refreshing_ = true;
  eng::Widget* refresh = widget("refresh_Button");
  auto effect = eng::Armature::create("refresh_UI");
  effect->setName("refresh_UI");
  effect->setPosition((refresh ? refresh->getPosition() : eng::Vec2{735, 175}) +
                      eng::Vec2(0, kRefreshRise));
  // The popup is rebuilt at the effect's first event (its end, for a descriptor without one).
  auto done = std::make_shared<bool>(false);
  auto once = [this, done](eng::Armature* a) {
    if (*done) return;
    *done = true;
    refEventCallFunc(a);
  };
  effect->getAnimation()->setFrameEventCallFunc(
      [once](eng::Armature* a, const std::string&, int, int) { once(a); });
  effect->getAnimation()->setMovementEventCallFunc(
      [once](eng::Armature* a, eng::MovementEventType type, const std::string&) {
        if (type == eng::MovementEventType::COMPLETE) once(a);
      });
  effect->getAnimation()->play("refresh_UI", 0);
  if (getUILayer()) getUILayer()->addChild(effect, 1000);
}

void NestMenu::refEventCallFunc(eng::Armature*) { rebuild(); }

// Puts a new popup with the same tag on the hub and then removes this one. The local reference is
// needed because the hub may hold the last one, and removal would otherwise destroy the object
// while its method runs.
void NestMenu::rebuild() {
  eng::RefPtr<NestMenu> keep(this);
  eng::Node* hub = getParent();
  if (!hub) return;
  auto next = NestMenu::create();
  next->setTag(getTag());
  hub->addChild(next);
  removeFromParentAndCleanup(true);
}

// Lairs open strictly in order: whichever lock is tapped, the question and its price concern the
// next closed lair, found from nestOpenBox.
void NestMenu::unLockCallback(eng::Node* sender) {
  kit::unlock(dynamic_cast<eng::Widget*>(sender));
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  if (!rules::unlockOffered(p->nestOpenBox)) return;
  auto ask = Confirm::create();
  ask->initLayer(
      "是否使用" + Helper::intToString(rules::unlockPrice(p->nestOpenBox)) + "彩钻解锁巢穴？",
      [this](Confirm* d, eng::Node* s) { useGemUnlockCallback(d, s); }, 0.7f);
  ViewPopupHelper::popupShow(ask->getUILayer());
  addChild(ask);
}

void NestMenu::useGemUnlockCallback(Confirm* question, eng::Node*) {
  eng::RefPtr<NestMenu> keep(this);
  Helper::soundManagerEffect(kit::kClickSound, Helper::isEffect());
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const int price = rules::unlockPrice(p->nestOpenBox);
  // Offer and price are tested again on a freshly loaded profile. The message about missing
  // diamonds appears only if there is still a lair to sell.
  if (!rules::unlockOffered(p->nestOpenBox) || p->cash < price) {
    if (rules::unlockOffered(p->nestOpenBox)) shoppopup::message(this, kNoCash);
    if (question) question->removeFromParentAndCleanup(true);
    return;
  }
  const int species = randomCreatureCategory();
  if (species < 0) {
    if (question) question->removeFromParentAndCleanup(true);
    return;
  }
  p->cash -= price;
  // Entries each end in "_", so adding species 12 to "4_9_" gives "4_9_12_". The entry and the
  // raised count must be saved together, because lair n reads entry n - 1.
  p->nestCreature += Helper::intToString(species) + "_";
  p->nestOpenBox += 1;
  UserProfileManager::saveProfile(p.get());
  initView(p->buildingNest, "nest", buildingrow::kNest);
  shoppopup::refreshTopBanner();
  shoppopup::message(this, kBought);
  if (question) question->removeFromParentAndCleanup(true);
}

void NestMenu::btnBuyCallback(eng::Node* sender) {
  auto* button = dynamic_cast<eng::Widget*>(sender);
  if (!button) return;
  // Touch goes off before anything else, so a second tap cannot buy the same creature twice.
  button->setTouchEnabled(false);
  const std::string& name = button->getName();
  // Takes the last character as the lair, so "buy_Button3" gives 3. This works for one digit only:
  // a lair 10 would be read as 0.
  const int lair = name.empty() ? 0 : name.back() - '0';
  const int species = button->getTag();
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const std::vector<std::string> entries = rules::offerEntries(p->nestCreature);
  // The lair must still offer that species (a second popup may have bought it meanwhile);
  // only the tutorial buys species 0 whatever is offered.
  const bool offered = lair >= 1 && lair <= static_cast<int>(entries.size()) &&
                       (rules::offerSpecies(entries[static_cast<size_t>(lair - 1)]) == species ||
                        (!p->isTutorial && species == 0 && lair == 1));
  const CreatureBaseData* s = Helper::creatureData(species);
  if (!offered || !s) {
    eng::log("NestMenu: lair %d does not offer species %d", lair, species);
    return;
  }
  if (p->gold < s->buyGold) {
    shoppopup::message(this, kNoGold);
    return;
  }
  Helper::soundManagerEffect(kit::kClickSound, Helper::isEffect());
  p->gold -= s->buyGold;
  Helper::getNewCreature(p.get(), species);
  if (eng::Widget* head = widget(lairName("head_ImageView", lair))) head->setVisible(false);
  screens::setText(widget(lairName("value_Label", lair)), "--");
  button->setEnabled(false);
  // Updates the offer in the same save as the gold and the new creature, so the lair does not sell
  // it again when the popup is next opened.
  p->nestCreature = rules::offerAfterPurchase(p->nestCreature, lair);
  UserProfileManager::saveProfile(p.get());
  shoppopup::refreshTopBanner();
  if (p->isTutorial) {
    initCreature(*p, true);
  } else {
    rebuild();
  }
}

// Returns true when it has dealt with the close itself, by replacing the whole scene; false leaves
// the usual closing to the caller.
bool NestMenu::closeInstead() {
  if (UserProfileManager::loadProfile()->isTutorial) return false;
  // At once, without the fade: the new hub places the tutorial's next step.
  eng::Director::shared().replaceScene(MainMenu::scene());
  return true;
}

// Acts only at step 10 and moves on to 11 at once, so a popup rebuilt later does not place the
// same step again. The taps then lead from 11 to 12 and from 12 to 13.
void NestMenu::placeTutorial() {
  if (TutorialHelper::tutorialIndex() != 10) return;
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  TutorialHelper::addTutorialToStage(
      this, [this](eng::Node* s) { tutorial10ClickCallback(s); }, {offset + 286, 137}, {156, 73}, 1,
      0);
  if (eng::Widget* hint = widget("tutorial_ImageView1")) hint->setVisible(true);
  TutorialHelper::tutorialIndex() = 11;
}

void NestMenu::tutorial10ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  btnBuildCallback(widget("build_Button"));
  // Looks at the step again after building, and goes on only if it is still the one
  // placeTutorial() left.
  if (TutorialHelper::tutorialIndex() != 11) return;
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  TutorialHelper::addTutorialToStage(
      this, [this](eng::Node* s) { tutorial11ClickCallback(s); }, {offset + 627, 502}, {92, 44}, 1,
      0);
  if (eng::Widget* hint = widget("tutorial_ImageView1")) hint->setVisible(false);
  if (eng::Widget* hint = widget("tutorial_ImageView2")) hint->setVisible(true);
  TutorialHelper::tutorialIndex() = 12;
}

void NestMenu::tutorial11ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  if (eng::Widget* buy = widget("buy_Button1")) {
    // Forces species 0, which btnBuyCallback() accepts for lair 1 during the tutorial whatever
    // that lair offers.
    buy->setTag(0);
    btnBuyCallback(buy);
  }
  // The purchase may have replaced and released this popup by now, so only static tutorial state
  // is used from here on.
  if (TutorialHelper::tutorialIndex() == 12) TutorialHelper::tutorialIndex() = 13;
}
