/*
 * Runs the feeding screen: it shows the chosen creature, hands out growth points, resets them for
 * cash and starts evolutions. The screen keeps only the creature's id in shownCreatureId_ and
 * fetches the creature from a loaded profile whenever it is needed. Point changes gather in
 * pending_, which step alters and initTxtView adds to the stored values for display;
 * confirmCallback writes them to the creature. Reset and evolution save the profile, update
 * Helper::selectCreature and then build a whole new scene, in that order, because a new screen
 * reads both while it is being made. leaving_ blocks further actions once a change of scene is
 * under way.
 */
#include "game/screens/creatures/feed_menu.h"

#include "engine/assets/armature.h"
#include "engine/core/director.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/creature_lists.h"
#include "game/rules/evolution.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/creatures/evolution_card.h"
#include "game/screens/creatures/evolution_menu.h"
#include "game/screens/creatures/growth_figures.h"
#include "game/screens/screens.h"
#include "game/screens/shop/shop_popup.h"
#include "game/screens/tap.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// Separate timer keys let stopRepeat end the point repeat without touching the rebuild that
// evolveInto schedules.
constexpr const char* kRepeatKey = "feedRepeat";
constexpr const char* kRebuildKey = "feedRebuild";
constexpr int kCoverTag = 130;

// The offset is for things added to this layer directly. Children of uiLayer_ are shifted along
// with it and must not add it again.
float x0() { return static_cast<float>(ViewPopupHelper::horizontalOffset()); }

}  // namespace

eng::RefPtr<eng::Scene> FeedMenu::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<FeedMenu> FeedMenu::create() {
  auto menu = eng::make<FeedMenu>();
  menu->init();
  return menu;
}

int FeedMenu::evolutionTree(int species, bool first) {
  return rules::evolutionTree(species, first);
}

// Without species data the count passed on is 0.
bool FeedMenu::isOther(int species) {
  const auto* all = Helper::allCreatureData();
  return rules::isOther(species, all ? static_cast<int>(all->size()) : 0);
}

const kit::WidgetTable<FeedMenu>& FeedMenu::widgetTable() {
  using M = FeedMenu;
  static const kit::WidgetTable<M> table(
      kLayout, {{"backGround_ImageView", "ImageView"},
                {"feedBed_ImageView", "ImageView"},
                {"feed_Panel", "Panel"},
                {"monsterInfo_Panel", "Panel"},
                {"monsterBoard_ImageView", "ImageView"},
                {"exp_LoadingBar", "LoadingBar"},
                {"feedClick_Button", "Button", &M::feedCallback, {false, false}},
                {"speed_Label", "Label"},
                {"damage_Label", "Label"},
                {"hp_Label", "Label"},
                {"evolution_Button", "Button", &M::btnEvolutionCallback, {false, false}},
                {"health_LabelBMFont", "LabelBMFont"},
                {"attack_LabelBMFont", "LabelBMFont"},
                {"speed_LabelBMFont", "LabelBMFont"},
                {"healthUp_Button", "Button"},
                {"healthDown_Button", "Button"},
                {"speedUp_Button", "Button"},
                {"speedDown_Button", "Button"},
                {"attackUp_Button", "Button"},
                {"attackDown_Button", "Button"},
                {"upgradePoint_LabelBMFont", "LabelBMFont"},
                {"reset_Button", "Button", &M::resetCallback, {false, true}},
                {"confirm_Button", "Button", &M::confirmCallback, {false, false}},
                {"skillName_Label", "Label"},
                {"skillInfo_TextArea", "TextArea"},
                {"skill_ImageView", "ImageView"},
                {"speedJudge_ImageView", "ImageView"},
                {"attackJudge_ImageView", "ImageView"},
                {"healthJudge_ImageView", "ImageView"},
                {"tutorial_ImageView1", "ImageView"},
                {"tutorial_ImageView2", "ImageView"},
                {"tutorial_ImageView3", "ImageView"}});
  return table;
}

bool FeedMenu::init() {
  setName(kName);
  initLayer();
  return true;
}

// Gives nullptr when no creature is shown or its id is no longer in the roster, so callers must
// check. Code that changes the creature loads the profile itself instead, because it needs that
// same profile object for the save.
eng::RefPtr<OwnedCreature> FeedMenu::storedCreature() const {
  if (shownCreatureId_.empty()) return nullptr;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  return Helper::getCreatureFromId(*p, shownCreatureId_);
}

void FeedMenu::initLayer() {
  auto ui = eng::UILayer::create();
  ui->setName("FeedMenu_UILayer");
  ui->setPosition(x0(), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  const bool bound = widgetTable().load(this, uiLayer_, widgets_) != nullptr;
  // Added before the check on the binding, so the banner is there even when the layout failed to
  // load.
  addChild(UnderBannerMenu::create(), 10);
  if (!bound) return;  // the bind logged which widget is missing

  for (const char* b : {"feedClick_Button", "evolution_Button", "healthUp_Button",
                        "healthDown_Button", "speedUp_Button", "speedDown_Button",
                        "attackUp_Button", "attackDown_Button", "reset_Button", "confirm_Button"})
    widget(b)->setPressedActionEnabled(true);
  // These six buttons need both the press and the release, so they get a touch listener here and
  // no tap handler in widgetTable.
  struct Hold {
    const char* button;
    void (FeedMenu::*handler)(eng::Node*, int);
  };
  for (const Hold& h : {Hold{"attackUp_Button", &FeedMenu::damageUpCallback},
                        Hold{"attackDown_Button", &FeedMenu::damageDownCallback},
                        Hold{"healthUp_Button", &FeedMenu::hpUpCallback},
                        Hold{"healthDown_Button", &FeedMenu::hpDownCallback},
                        Hold{"speedUp_Button", &FeedMenu::speedUpCallback},
                        Hold{"speedDown_Button", &FeedMenu::speedDownCallback}}) {
    eng::Widget* w = widget(h.button);
    w->setTouchEnabled(true);
    // Copied out because h refers to an element of a temporary list that is gone after the loop,
    // while the listener runs later.
    auto handler = h.handler;
    w->addTouchEventListener([this, handler, w](eng::Ref*, eng::TouchEventType type) {
      (this->*handler)(w, static_cast<int>(type));
    });
  }

  // 1. The creature chosen in the list.
  eng::RefPtr<OwnedCreature> chosen = Helper::selectCreature();
  if (chosen) {
    eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
    // Looked up by id in the profile, since the creature selected may no longer be in the roster.
    // In that case the screen stays in its empty state.
    if (eng::RefPtr<OwnedCreature> stored = Helper::getCreatureFromId(*p, chosen->id)) {
      // Both members must be set before initTxtView, which finds the creature through
      // shownCreatureId_ and displays pending_.
      pending_ = rules::PendingPoints::of(*stored);
      shownCreatureId_ = stored->id;
      initTxtView(nullptr);
    }
  }
  // 2. The evolution button, dimmed while material, stones or gold are short.
  if (!shownCreatureId_.empty()) {
    eng::RefPtr<OwnedCreature> c = storedCreature();
    eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
    const CreatureBaseData* s = c ? Helper::creatureData(c->category) : nullptr;
    // Missing species data dims the button too. The tap does not rely on this look but runs
    // checkEvolution on a newly loaded profile.
    if (!s || rules::evolutionButtonDimmed(*s, *p)) screens::greyOut(widget("evolution_Button"));
  }
  // 3. The tutorial's steps of this screen.
  int& index = TutorialHelper::tutorialIndex();
  // The index moves on as soon as an overlay is placed, so each later handler expects one more
  // than its own number. Entering at 17 leaves 18; the taps then give 19, 20 and 21, and the last
  // confirm jumps to 23.
  if (index == 14) {
    TutorialHelper::addTutorialToStage(
        this, [this](eng::Node* s) { tutorial14ClickCallback(s); }, {x0() + 193, 446}, {324, 330},
        3.0f, -25);
    index += 1;
  } else if (index == 17) {
    TutorialHelper::addTutorialToStage(
        this, [this](eng::Node* s) { tutorial17ClickCallback(s); }, {x0() + 511, 427}, {56, 249},
        1.0f, 0);
    widget("tutorial_ImageView1")->setVisible(true);
    index += 1;
  }
  // 4. No creature yet: the feed button is marked by the looping hint.
  eng::Widget* feed = widget("feedClick_Button");
  // The first successful initTxtView disables this button, so finding it enabled here means that
  // no creature was shown.
  if (feed->isEnabled()) {
    feed->setVisible(false);
    auto round = eng::Armature::create("round");
    round->getAnimation()->play("round");
    round->setScale(0.7f);
    round->setPosition(feed->getPosition() + eng::Vec2(0, 200));
    uiLayer_->addChild(round);
  }
}

// Redraws everything that depends on the points. The button is the one the point effect plays at,
// or nullptr for a refresh without effect. If the creature or its species data is missing, the old
// display stays.
void FeedMenu::initTxtView(eng::Widget* button) {
  eng::RefPtr<OwnedCreature> c = storedCreature();
  if (!c) return;
  const CreatureBaseData* s = Helper::creatureData(c->category);
  if (!s) return;
  // 1. The point effect by the button.
  if (button) {
    auto effect = eng::Armature::create("feed_pointeffect");
    effect->getAnimation()->play("feed_pointeffect");
    effect->getAnimation()->setMovementEventCallFunc(
        [](eng::Armature* a, eng::MovementEventType type, const std::string&) {
          // Each effect removes itself when its animation ends; otherwise a held button would pile
          // up armatures on the layer.
          if (type == eng::MovementEventType::COMPLETE) a->removeFromParentAndCleanup(true);
        });
    // The effect is a child of this layer while the button sits inside the shifted layout, hence
    // x0() in the sum.
    effect->setPosition(button->getPosition() + eng::Vec2(x0() + 329, 175));
    addChild(effect, 5);
  }
  // 2. Points.
  auto text = [this](const char* name, const std::string& value) {
    screens::setText(widget(name), value);
  };
  // Shows the sum without writing to the creature: with addHp 4 and 2 points pending the label
  // reads 6, while the stored value remains 4 until the confirm.
  text("upgradePoint_LabelBMFont", Helper::intToString(pending_.free));
  text("damage_Label", Helper::intToString(c->addDamage + pending_.damage));
  text("hp_Label", Helper::intToString(c->addHp + pending_.hp));
  text("speed_Label", Helper::intToString(c->addSpeed + pending_.speed));
  // 3. The ability.
  widget<eng::ImageView>("skill_ImageView")
      ->loadTexture(isOther(c->category)
                        ? std::string("ability_enemy.png")
                        : Helper::getCreatureNameEn(c->category, "ability_", ".png"),
                    eng::TextureResType::Plist);
  text("skillName_Label", s->skillName);
  text("skillInfo_TextArea", s->skillDescription);
  // 4. Exp.
  widget<eng::LoadingBar>("exp_LoadingBar")
      ->setPercent(static_cast<float>(rules::experiencePercent(Helper::data(), *c)));
  // 5. Stats with the pending points.
  const rules::ShownStats stats =
      rules::shownStats(*s, c->level, c->addDamage + pending_.damage, c->addHp + pending_.hp,
                        c->addSpeed + pending_.speed);
  text("attack_LabelBMFont", Helper::intToString(stats.attack));
  text("health_LabelBMFont", Helper::intToString(stats.hp));
  text("speed_LabelBMFont", Helper::floatToString(stats.speed));
  // 6. The panel and the growth ratings.
  eng::Widget* info = widget("monsterInfo_Panel");
  info->setEnabled(true);
  info->setVisible(true);
  widget<eng::ImageView>("speedJudge_ImageView")->loadTexture(Helper::growLevelC2S(s->speedGrowth));
  widget<eng::ImageView>("attackJudge_ImageView")
      ->loadTexture(Helper::growLevelC2S(s->attackGrowth));
  widget<eng::ImageView>("healthJudge_ImageView")
      ->loadTexture(Helper::growLevelC2S(s->staminaGrowth));
  // 7. The card, on the first refresh.
  if (!getChildByTag(kCardTag)) {
    widget("backGround_ImageView")->setEnabled(false);
    widget("feedBed_ImageView")->setEnabled(false);
    auto card = EvolutionCard::create();
    card->initLayer(*c);
    card->widget("backGround_ImageView")->setVisible(true);
    card->setPosition(45, 1);
    addChild(card, -1, kCardTag);
    widget("monsterBoard_ImageView")->setEnabled(false);
    // initLayer reads this state afterwards to decide whether the looping hint is needed.
    widget("feedClick_Button")->setEnabled(false);
  }
}

// --- Growth points -----------------------------------------------------------------------------

void FeedMenu::step(Repeat which) {
  using rules::Stat;
  // The variable up names the button where the effect plays. A step down uses the up button of the
  // same stat as well.
  bool changed = false;
  const char* up = nullptr;
  switch (which) {
    case Repeat::kDamageUp:
      // Assignment binds tighter than the comma, so changed takes the result of the call and the
      // button name is set in either case.
      changed = pending_.up(Stat::kDamage), up = "attackUp_Button";
      break;
    case Repeat::kDamageDown:
      changed = pending_.down(Stat::kDamage), up = "attackUp_Button";
      break;
    case Repeat::kHpUp:
      changed = pending_.up(Stat::kHp), up = "healthUp_Button";
      break;
    case Repeat::kHpDown:
      changed = pending_.down(Stat::kHp), up = "healthUp_Button";
      break;
    case Repeat::kSpeedUp:
      changed = pending_.up(Stat::kSpeed), up = "speedUp_Button";
      break;
    case Repeat::kSpeedDown:
      changed = pending_.down(Stat::kSpeed), up = "speedUp_Button";
      break;
    case Repeat::kNone:
      break;
  }
  if (!changed) return;  // nothing free or nothing pending: silent
  Helper::soundManagerEffect(kPointSound, Helper::isEffect());
  initTxtView(widget(up));
}

// Can be called at any time, also when nothing repeats. Code that commits points or leaves the
// screen calls it so that a held button cannot go on changing pending_.
void FeedMenu::stopRepeat() {
  if (repeat_ != Repeat::kNone) unschedule(kRepeatKey);
  repeat_ = Repeat::kNone;
}

// Turns press and release into steps for all six buttons. One timer serves them all, so a press on
// a second button takes over from the first, and a release of either one stops it. Sliding the
// finger changes nothing until the touch ends or is cancelled.
void FeedMenu::held(Repeat which, int event) {
  if (shownCreatureId_.empty()) return;
  switch (static_cast<eng::TouchEventType>(event)) {
    case eng::TouchEventType::Began:
      stopRepeat();
      repeat_ = which;
      // The timer reads repeat_ when it fires and first does so after one interval.
      schedule([this](float) { step(repeat_); }, kRepeatInterval, kRepeatKey);
      // Steps at once, so a short tap counts. A press held for three intervals makes four steps,
      // as long as there are points to move.
      step(which);
      break;
    case eng::TouchEventType::Ended:
    case eng::TouchEventType::Cancelled:
      stopRepeat();
      break;
    case eng::TouchEventType::Moved:
      break;
  }
}

void FeedMenu::damageUpCallback(eng::Node*, int e) { held(Repeat::kDamageUp, e); }
void FeedMenu::damageDownCallback(eng::Node*, int e) { held(Repeat::kDamageDown, e); }
void FeedMenu::hpUpCallback(eng::Node*, int e) { held(Repeat::kHpUp, e); }
void FeedMenu::hpDownCallback(eng::Node*, int e) { held(Repeat::kHpDown, e); }
void FeedMenu::speedUpCallback(eng::Node*, int e) { held(Repeat::kSpeedUp, e); }
void FeedMenu::speedDownCallback(eng::Node*, int e) { held(Repeat::kSpeedDown, e); }
// These six make a single step without the hold logic: they neither start nor stop the timer and
// ignore the time passed in.
void FeedMenu::updateDamageUp(float) { step(Repeat::kDamageUp); }
void FeedMenu::updateDamageDown(float) { step(Repeat::kDamageDown); }
void FeedMenu::updateHpUp(float) { step(Repeat::kHpUp); }
void FeedMenu::updateHpDown(float) { step(Repeat::kHpDown); }
void FeedMenu::updateSpeedUp(float) { step(Repeat::kSpeedUp); }
void FeedMenu::updateSpeedDown(float) { step(Repeat::kSpeedDown); }

void FeedMenu::message(const std::string& text) { shoppopup::message(this, text); }

void FeedMenu::confirmCallback(eng::Node*) {
  screens::clickSound();
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  eng::RefPtr<OwnedCreature> c =
      shownCreatureId_.empty() ? nullptr : Helper::getCreatureFromId(*p, shownCreatureId_);
  if (!c) return;
  // Ends a repeat before the commit, or the timer would start a new set of unconfirmed changes
  // right after it.
  stopRepeat();
  // Works on the creature inside p, the profile saved on the next line.
  pending_.commitTo(*c);
  UserProfileManager::saveProfile(p.get());
  initTxtView(nullptr);
  // tutorial22ClickCallback sets this flag as the last act of the tutorial, so the confirm made
  // during a first tutorial passes without a message.
  if (p->isTutorial) message(kDistributed);
}

void FeedMenu::resetCallback(eng::Node*) {
  eng::RefPtr<OwnedCreature> c = storedCreature();
  if (!c) return;
  // Counts what is stored in the creature. Points that are only pending do not make it ask the
  // question.
  if (rules::spentPoints(*c) == 0) {
    message(kNothingToReset);
    return;
  }
  auto question = Confirm::create();
  question->initLayer(
      kResetQuestion,
      [this](Confirm* dialog, eng::Node* sender) { useGemReStartCallback(dialog, sender); }, 0.7f);
  ViewPopupHelper::popupShow(question->getUILayer());
  addChild(question, 20);
}

// Runs when the reset question is answered with yes. Profile and creature are loaded again because
// the dialog may have stood open for a while.
void FeedMenu::useGemReStartCallback(Confirm* question, eng::Node*) {
  if (leaving_) return;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  eng::RefPtr<OwnedCreature> c =
      shownCreatureId_.empty() ? nullptr : Helper::getCreatureFromId(*p, shownCreatureId_);
  // Removed before the remaining checks, so the dialog closes whether the reset is refused or
  // carried out.
  if (question) question->removeFromParentAndCleanup(true);
  if (!c) return;
  // Lack of cash is the one refusal with a message of its own; a refusal by refund below ends
  // silently.
  if (rules::checkRefund(*c, p->cash) == rules::RefundRefusal::kNoCash) {
    message(kNoCash);
    return;
  }
  if (!rules::refund(*c, p->cash)) return;
  screens::clickSound();
  stopRepeat();
  pending_ = rules::PendingPoints::of(*c);
  Helper::selectCreature() = c;
  // The refunded creature must be selected and saved before scene() runs, since the new FeedMenu
  // loads both in its init.
  UserProfileManager::saveProfile(p.get());
  leaving_ = true;
  eng::RefPtr<eng::Scene> next = scene();
  // The first child is the new scene's FeedMenu. The message goes there because this screen is
  // about to disappear.
  if (!next->getChildren().empty())
    shoppopup::message(next->getChildren().front().get(), kResetDone);
  ViewPopupHelper::sceneTransition(next);
}

void FeedMenu::feedCallback(eng::Node*) {
  if (leaving_) return;
  screens::clickSound();
  eng::RefPtr<eng::Scene> list = screens::sceneNamed("SelectBox");
  if (!list) return;
  // Set after the lookup, so the button still works if the list scene could not be made.
  leaving_ = true;
  stopRepeat();
  Helper::selectStage() = kName;
  ViewPopupHelper::sceneTransition(list);
}

// --- Evolution ---------------------------------------------------------------------------------

void FeedMenu::btnEvolutionCallback(eng::Node*) {
  // Decides between the popup and the direct evolution. Nothing is paid here:
  // EvolutionMenu::confirm or evolveInto does that.
  if (leaving_) return;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  eng::RefPtr<OwnedCreature> c =
      shownCreatureId_.empty() ? nullptr : Helper::getCreatureFromId(*p, shownCreatureId_);
  const CreatureBaseData* s = c ? Helper::creatureData(c->category) : nullptr;
  if (!s) return;
  switch (rules::checkEvolution(*s, *c, *p)) {
    case rules::EvolutionCheck::kChoice: {
      Helper::soundManagerEffect(kEvolutionSound, Helper::isEffect());
      // EvolutionMenu::confirm finds the creature to evolve through this selection.
      Helper::selectCreature() = c;
      auto choice = EvolutionMenu::create();
      // The two successors of a forking species follow it directly by number: species 10 offers 11
      // and 12. leaving_ stays false, as closing the popup returns the player to this screen.
      choice->initLayer(c->category + 1, c->category + 2);
      addChild(choice, 20);
      return;
    }
    case rules::EvolutionCheck::kReady:
      evolveInto(rules::evolutionTree(c->category, true));
      return;
    default:
      return;  // refusals are silent: the button is dimmed already
  }
}

// Replaces the shown creature by its successor in the same roster slot, then locks the screen
// until the rebuild. Payment, swap and save all act on the one profile loaded here.
void FeedMenu::evolveInto(int successor) {
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  CreatureRoster& roster = *p->creatureList;
  for (size_t i = 0; i < roster.size(); ++i) {
    OwnedCreature* old = roster.at(i);
    if (old->id != shownCreatureId_) continue;
    const CreatureBaseData* s = Helper::creatureData(old->category);
    // Leaves before anything is replaced or saved when the payment is refused.
    if (!s || !rules::payEvolution(*s, *p)) return;
    Helper::soundManagerEffect(kEvolutionSound, Helper::isEffect());
    eng::RefPtr<OwnedCreature> evolved = rules::evolvedCreature(*old, successor);
    roster.items()[i] = evolved;
    Helper::selectCreature() = evolved;
    UserProfileManager::saveProfile(p.get());
    break;
  }
  // Goes on only if the selection now holds the successor. When the loop found no creature with
  // the shown id, this normally ends the call before the screen is locked.
  if (!Helper::selectCreature() || Helper::selectCreature()->category != successor) return;
  Helper::selectStage() = kName;
  stopRepeat();
  leaving_ = true;
  eng::Widget* button = widget("evolution_Button");
  button->setEnabled(false);
  auto cover = eng::UILayer::create();
  cover->setTouchEnabled(true);
  auto panel = eng::Layout::create();
  panel->setTouchEnabled(true);
  // Covers the whole window and takes the touches, and its order 50 puts it above the banner at 10
  // and the dialogs at 20. It is not removed again, since the scene is replaced.
  panel->setSize(eng::Director::shared().getWinSize());
  cover->addWidget(panel);
  addChild(cover, 50, kCoverTag);
  ViewPopupHelper::addParticles(uiLayer_, button->getPosition() + eng::Vec2(215, 180),
                                "Particles/evolution_effect.plist");
  // The delay gives the particles time to play before the new scene replaces them.
  scheduleOnce([this](float dt) { scheduleOnceCallback(dt); }, kEvolutionRebuild, kRebuildKey);
}

// The new screen starts with the evolved creature, which evolveInto has already saved and
// selected.
void FeedMenu::scheduleOnceCallback(float) { eng::Director::shared().replaceScene(scene()); }

// --- Tutorial ----------------------------------------------------------------------------------

// Steps 14 to 19 leave the hot spot on: the next step's overlay replaces it, and a tap out of
// turn keeps the player on the step. The confirm and the evolution switch it off first.
void FeedMenu::tutorial14ClickCallback(eng::Node* sender) { feedCallback(sender); }

void FeedMenu::tutorial17ClickCallback(eng::Node*) {
  int& index = TutorialHelper::tutorialIndex();
  // The overlay stays tappable, so only the first tap counts: it raises the index to 19, and a
  // repeated one returns here.
  if (index != 18) return;
  TutorialHelper::addTutorialToStage(
      this, [this](eng::Node* s) { tutorial18ClickCallback(s); }, {x0() + 445, 430}, {60, 250},
      1.0f, 0);
  index += 1;
  widget("tutorial_ImageView1")->setVisible(false);
  widget("tutorial_ImageView2")->setVisible(true);
}

void FeedMenu::tutorial18ClickCallback(eng::Node*) {
  int& index = TutorialHelper::tutorialIndex();
  if (index != 19) return;
  widget("tutorial_ImageView2")->setVisible(false);
  TutorialHelper::addTutorialToStage(
      this, [this](eng::Node* s) { tutorial19ClickCallback(s); }, {x0() + 665, 515}, {50, 50}, 1.0f,
      0);
  index += 1;
}

void FeedMenu::tutorial19ClickCallback(eng::Node*) {
  stopRepeat();
  int& index = TutorialHelper::tutorialIndex();
  if (index != 20) return;
  // Press and release in a row make exactly one health step: the press steps at once, and the
  // release stops the timer before it can fire.
  held(Repeat::kHpUp, static_cast<int>(eng::TouchEventType::Began));
  held(Repeat::kHpUp, static_cast<int>(eng::TouchEventType::Ended));
  TutorialHelper::addTutorialToStage(
      this, [this](eng::Node* s) { tutorial20ClickCallback(s); }, {x0() + 906, 336}, {118, 72},
      1.0f, 0);
  index += 1;
}

void FeedMenu::tutorial20ClickCallback(eng::Node* sender) {
  TutorialHelper::disableHotSpot(this);
  confirmCallback(sender);
  int& index = TutorialHelper::tutorialIndex();
  if (index != 21) return;
  TutorialHelper::addTutorialToStage(
      this, [this](eng::Node* s) { tutorial22ClickCallback(s); }, {x0() + 195, 201}, {156, 73},
      1.0f, 0);
  // Goes from 21 straight to 23, past the number of the next handler, which does not check the
  // index.
  index += 2;
  widget("tutorial_ImageView3")->setVisible(true);
}

void FeedMenu::tutorial22ClickCallback(eng::Node* sender) {
  TutorialHelper::disableHotSpot(this);
  btnEvolutionCallback(sender);
  // Loaded only after the evolution has saved its changes, so this save builds on them and does
  // not bring back the earlier state.
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  p->isTutorial = true;
  UserProfileManager::saveProfile(p.get());
}
