/*
 * Shows the four team beds, fills them from the saved profile and writes each change of place back
 * to it. initCreature is the one path that builds the cards: it clears the slots, then sets card,
 * used flag, hint and panel together, and both save methods rerun it after storing. A touch runs
 * from ccTouchBegan, which picks the slot, through a long press timer that can turn it into a
 * drag, to ccTouchEnded, which hands a short press to the card or else swaps, moves or puts back.
 * Slots are numbered 1 to 4, while the arrays use slot minus one.
 */
#include "game/screens/creatures/team_menu.h"

#include <cmath>

#include "engine/assets/armature.h"
#include "engine/assets/armature_data.h"
#include "engine/core/director.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/creature_lists.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/creatures/card.h"
#include "game/screens/creatures/creature_screens.h"
#include "game/screens/tap.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// The names nest as a path, so the button of slot 2 is
// "monsterBed2_ImageView/monsterSelect_Panel/click2_Button", each later step a direct child of the
// one before.
std::string bed(int slot) { return "monsterBed" + std::to_string(slot) + "_ImageView"; }
std::string bedPanelName(int slot) { return bed(slot) + "/monsterSelect_Panel"; }
std::string bedButton(int slot) {
  return bedPanelName(slot) + "/click" + std::to_string(slot) + "_Button";
}

constexpr const char* kRoundFile = "animation/round/round.ExportJson";
constexpr float kHintRise = 360;

}  // namespace

eng::RefPtr<eng::Scene> TeamMenu::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<TeamMenu> TeamMenu::create() {
  auto menu = eng::make<TeamMenu>();
  menu->init();
  return menu;
}

const kit::WidgetTable<TeamMenu>& TeamMenu::widgetTable() {
  using T = TeamMenu;
  static const kit::WidgetTable<TeamMenu> table = [] {
    std::vector<kit::WidgetTable<T>::Entry> e = {
        {"teamMenu_Panel", "Panel"},
        {"teamMenu_Panel/cap_LabelBMFont", "LabelBMFont"},
        {"teamMenu_Panel/monsterBed_Panel", "Panel"},
        {"tutorial_ImageView1", "ImageView"},
    };
    void (T::*clicks[])(eng::Node*) = {&T::btnClick1Callback, &T::btnClick2Callback,
                                       &T::btnClick3Callback, &T::btnClick4Callback};
    for (int s = 1; s <= 4; ++s) {
      e.push_back({bed(s), "ImageView"});
      e.push_back({bedPanelName(s), "Panel"});
      // Locks the button on a tap, as the tap leaves the screen, and leaves the click sound to
      // chooseFor.
      e.push_back({bedButton(s), "Button", clicks[s - 1], {true, false}});
    }
    return kit::WidgetTable<T>(kLayout, e);
  }();
  return table;
}

bool TeamMenu::init() {
  setName(kName);
  initLayer();
  return true;
}

void TeamMenu::registerWithTouchDispatcher() {
  eng::TouchHandler h;
  h.priority = 0;
  h.swallows = true;
  h.onBegan = [this](const eng::Touch& t) { return ccTouchBegan(t); };
  h.onMoved = [this](const eng::Touch& t) { ccTouchMoved(t); };
  h.onEnded = [this](const eng::Touch& t) { ccTouchEnded(t); };
  h.onCancelled = [this](const eng::Touch& t) { ccTouchCancelled(t); };
  addTouchHandler(std::move(h));
}

void TeamMenu::initLayer() {
  registerWithTouchDispatcher();
  const float x0 = static_cast<float>(ViewPopupHelper::horizontalOffset());
  auto ui = eng::UILayer::create();
  ui->setName("TeamMenu_UILayer");
  ui->setPosition(x0, 0);
  addChild(ui);
  uiLayer_ = ui.get();
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (widgetTable().load(this, uiLayer_, widgets_)) {
    eng::ArmatureDataManager::shared().addArmatureFileInfo(kRoundFile);
    for (int s = 1; s <= 4; ++s) {
      widgets_.get(bedButton(s))->setVisible(false);  // a hot spot: touchable, not drawn
      eng::Widget* b = widgets_.get(bed(s));
      // A bed's position is relative to its parent, so it goes through world space into the UI
      // layer, where the hint is added. The hint then sits 360 points above that.
      const eng::Vec2 at =
          uiLayer_->convertToNodeSpace(b->getParent()->convertToWorldSpace(b->getPosition()));
      auto round = eng::Armature::create("round");
      round->setName("round" + std::to_string(s));
      round->getAnimation()->play("round");
      round->setScale(0.6f);
      round->setPosition(at + eng::Vec2(0, kHintRise));
      uiLayer_->addChild(round, 5);
      hints_[s - 1] = round.get();
    }
  } else {
    uifallback::addTapArea(uiLayer_, "队伍无法显示",
                           [] { ViewPopupHelper::sceneTransition(MainMenu::scene()); });
  }
  // Runs after the layout is bound, since it updates the bed panels, the hints and the label.
  // Without a layout those parts are skipped and the cards are still added.
  initCreature(profile.get());
  if (profile->isTutorial)
    addChild(UnderBannerMenu::create(), 1000);
  else
    addChild(UnderBannerMenu::create());

  // A reference to the shared counter, so the increments below outlast this screen: 1 becomes 2
  // and 4 becomes 5, and a team screen built right afterwards does not add the same hot spot
  // again.
  int& step = TutorialHelper::tutorialIndex();
  if (step == 1) {
    TutorialHelper::addTutorialToStage(
        this, [this](eng::Node* s) { tutorial1ClickCallback(s); }, {x0 + 645, 405}, {165, 165},
        2.0f, -25);
    if (!widgets_.empty()) widgets_.get("tutorial_ImageView1")->setVisible(true);
    step += 1;
  } else if (step == 4) {
    TutorialHelper::addTutorialToStage(
        this, [this](eng::Node* s) { tutorial4ClickCallback(s); }, {x0 + 132, 49}, {88, 90}, 1.0f,
        0);
    for (const auto& child : getChildren()) {
      auto* banner = dynamic_cast<UnderBannerMenu*>(child.get());
      eng::Widget* root = banner ? banner->getRootWidget() : nullptr;
      if (eng::Widget* hint = root ? eng::seekWidgetByName(root, "tutorial_ImageView3") : nullptr)
        hint->setVisible(true);
    }
    step += 1;
  }
}

eng::Widget* TeamMenu::bedPanel(int slot) const {
  return widgets_.empty() ? nullptr : widgets_.get(bedPanelName(slot));
}

// Resets every slot to empty. Card and pointer go together, because slotCards_ holds plain
// pointers to children that the removal may destroy. It also ends a drag, which the save methods
// rely on, as they clear only dragSlot_ themselves.
void TeamMenu::removeCard() {
  for (int s = 1; s <= 4; ++s) {
    removeChildByTag(kCardTagBase + s);
    slotCards_[s - 1] = nullptr;
    slotUsed_[s - 1] = false;
    if (eng::Widget* panel = bedPanel(s)) panel->setEnabled(true);
    if (hints_[s - 1]) hints_[s - 1]->setVisible(true);
  }
  isDragging_ = false;
}

void TeamMenu::initCreature(UserProfile* profile) {
  removeCard();
  if (!profile) return;
  for (const auto& c : *profile->creatureList) {
    if (c->location == 0) continue;
    const int s = rules::teamSlot(c->location);
    // When two creatures map to one slot the later one wins: the earlier card is removed before
    // its pointer is overwritten.
    removeChildByTag(kCardTagBase + s);
    if (eng::Widget* panel = bedPanel(s)) panel->setEnabled(false);
    if (hints_[s - 1]) hints_[s - 1]->setVisible(false);
    auto card = Card::create();
    card->initLayer(c.get());
    card->setPosition(kSlotX[s - 1], kCardY);
    addChild(card, 1, kCardTagBase + s);
    slotCards_[s - 1] = card.get();
    slotUsed_[s - 1] = true;
  }
  if (!widgets_.empty())
    screens::setText(
        widgets_.get("teamMenu_Panel/cap_LabelBMFont"),
        rules::leadershipText(rules::leadershipSum(Helper::data(), *profile->creatureList),
                              profile->userCost, profile->userLevel));
}

// Any number outside 2 to 4 yields the card of slot 1, 0 included, which is why ccTouchCancelled
// tests dragSlot_ before calling.
Card* TeamMenu::locationGetCard(int slot) const {
  if (slot == 2 || slot == 3 || slot == 4) return slotCards_[slot - 1];
  return slotCards_[0];
}

eng::Rect TeamMenu::checkRect(const Card* card) const {
  if (!card) return {};
  const eng::Rect b = card->getBoundingBox();
  const float x0 = static_cast<float>(ViewPopupHelper::horizontalOffset());
  const float h = eng::Director::shared().getWinSize().height;
  // The touch area is smaller than the card: a quarter of its width and half of its height, raised
  // by a quarter of the window height. With a height of 640 the box moves up 160 points.
  return {x0 + b.origin.x, std::floor(h * 0.25f) + b.origin.y, b.size.width * 0.25f,
          b.size.height * 0.5f};
}

eng::Vec2 TeamMenu::slotTouchPoint(int slot) const {
  const eng::Rect r = checkRect(locationGetCard(slot));
  return {r.midX(), r.midY()};
}

eng::Rect TeamMenu::bedRect(int slot) const {
  eng::Widget* panel = bedPanel(slot);
  if (!panel) return {};
  const eng::Size size = panel->getContentSize();
  const eng::Vec2 a = panel->convertToWorldSpace({0, 0});
  const eng::Vec2 b = panel->convertToWorldSpace({size.width, size.height});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

bool TeamMenu::ccTouchBegan(const eng::Touch& touch) {
  if (leaving_) return false;
  isDragging_ = false;
  unschedule(kTouchTimeKey);
  // Started before the hit test and stopped again below on a miss. The earlier timer is
  // unscheduled first so that it cannot turn this new touch into a drag too soon.
  scheduleOnce([this](float dt) { touchTime(dt); }, kLongPress, kTouchTimeKey);
  for (int s = 1; s <= 4; ++s) {
    if (!slotUsed_[s - 1] || !checkRect(slotCards_[s - 1]).contains(touch.location)) continue;
    dragSlot_ = s;
    dragOrigin_ = slotCards_[s - 1]->getPosition();
    return true;
  }
  unschedule(kTouchTimeKey);
  return false;
}

void TeamMenu::touchTime(float) {
  isDragging_ = true;
  unschedule(kTouchTimeKey);
}

void TeamMenu::ccTouchMoved(const eng::Touch& touch) {
  // Movement before the long press is ignored, so a finger that slides and lifts after 0.3 seconds
  // still counts as a short press.
  if (!isDragging_) return;
  Card* card = locationGetCard(dragSlot_);
  if (!card) return;
  const float x0 = static_cast<float>(ViewPopupHelper::horizontalOffset());
  // Holds the card at a fixed distance from the finger: with no screen offset, a finger at (500,
  // 500) puts the card at (375, 120).
  card->setPosition(touch.location.x - x0 - 125, touch.location.y - 380);
  if (card->getUILayer()) card->getUILayer()->setVisible(false);
}

void TeamMenu::ccTouchEnded(const eng::Touch& touch) {
  unschedule(kTouchTimeKey);
  const int d = dragSlot_;
  Card* card = locationGetCard(d);
  if (!card) return;
  if (!isDragging_) {
    dragSlot_ = 0;
    // Set before the card's dispose runs, so ccTouchBegan accepts no new touch from here on.
    leaving_ = true;
    card->dispose();
    return;
  }
  rules::TeamBeds beds;
  for (int s = 1; s <= 4; ++s) {
    // An occupied slot is hit by its card's touch area, an empty one by its bed panel.
    beds.occupied[s - 1] = slotUsed_[s - 1];
    if (slotUsed_[s - 1])
      beds.cardAreas[s - 1] = checkRect(slotCards_[s - 1]);
    else
      beds.bedAreas[s - 1] = bedRect(s);
  }
  const rules::Drop drop = rules::dropTarget(beds, d, touch.location);
  switch (drop.kind) {
    case rules::Drop::Kind::kSwap:
      // Dragging slot 1 onto slot 3 gives the dragged creature location 3 and the other one
      // location 1. The save rebuilds all the cards, so card must not be used after it.
      saveLocation(card->getCreature(), locationGetCard(drop.slot)->getCreature(), drop.slot, d);
      return;
    case rules::Drop::Kind::kMove:
      if (eng::Widget* panel = bedPanel(drop.slot)) panel->setEnabled(false);
      saveLocationEmpty(card->getCreature(), drop.slot);
      return;
    case rules::Drop::Kind::kBack:
      break;
  }
  ccTouchCancelled(touch);
}

void TeamMenu::ccTouchCancelled(const eng::Touch&) {
  unschedule(kTouchTimeKey);
  if (Card* card = dragSlot_ ? locationGetCard(dragSlot_) : nullptr) {
    if (card->getUILayer()) card->getUILayer()->setVisible(true);
    card->setPosition(dragOrigin_);
  }
  dragSlot_ = 0;
  isDragging_ = false;
}

void TeamMenu::saveLocation(OwnedCreature* a, OwnedCreature* b, int locationA, int locationB) {
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // Works by id on the profile loaded here, so the change does not depend on the card's creature
  // being the same object as the one in the list.
  if (a && b) rules::setLocations(*profile->creatureList, a->id, locationA, b->id, locationB);
  dragSlot_ = 0;
  UserProfileManager::saveProfile(profile.get());
  initCreature(profile.get());
}

void TeamMenu::saveLocationEmpty(OwnedCreature* creature, int location) {
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (creature) rules::setLocation(*profile->creatureList, creature->id, location);
  dragSlot_ = 0;
  UserProfileManager::saveProfile(profile.get());
  initCreature(profile.get());
}

void TeamMenu::chooseFor(int slot, eng::Node*) {
  if (leaving_) return;
  screens::clickSound();
  // An empty bed has no creature to pass on, so a placeholder with the empty-slot id carries the
  // slot number. It is put in place before the selection scene is built.
  auto placeholder = eng::make<OwnedCreature>();
  placeholder->id = rules::kEmptySlotId;
  placeholder->location = slot;
  Helper::currentCreature() = placeholder;
  leaving_ = true;
  ViewPopupHelper::sceneTransition(creaturescreens::selectScene());
}

void TeamMenu::btnClick1Callback(eng::Node* s) { chooseFor(1, s); }
void TeamMenu::btnClick2Callback(eng::Node* s) { chooseFor(2, s); }
void TeamMenu::btnClick3Callback(eng::Node* s) { chooseFor(3, s); }
void TeamMenu::btnClick4Callback(eng::Node* s) { chooseFor(4, s); }

void TeamMenu::tutorial1ClickCallback(eng::Node* s) {
  // Disables the hot spot first, then acts as a tap on bed 2.
  TutorialHelper::disableHotSpot(this);
  btnClick2Callback(s);
}

void TeamMenu::tutorial4ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  screens::clickSound();
  if (leaving_) return;
  leaving_ = true;
  Helper::selectStage() = "MainMenu";
  ViewPopupHelper::sceneTransition(MainMenu::scene());
}

void TeamMenu::selectCreatureCallback(eng::Node*) { screens::clickSound(); }
