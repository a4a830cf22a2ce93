/*
 * Runs the battle screen as a view over the battle core. The core owns all battle values in
 * state_; each update advances it one step, plays the events it queued as animations, sounds and
 * menus, then refreshes the head panels and the countdown from the state. Player input goes to the
 * core as well and comes back through the same event queue, so the view never changes a battle
 * value itself. Actors are found by core index, panels by side and home slot. Setup must create
 * the actors before the first events are shown, and leaving the screen tears everything down once.
 */
#include "game/screens/battle/fight_menu.h"

#include <cmath>
#include <string_view>

#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/battle/battle_effects.h"
#include "game/screens/battle/battle_timing.h"
#include "game/screens/battle/creature_actor.h"
#include "game/screens/battle/win_menu.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/timer_helper.h"

namespace {

eng::Scheduler& scheduler() { return eng::Director::shared().getScheduler(); }

float clampPercent(float p) {
  // Far beyond what a bar shows; keeps the conversion to int defined.
  if (!(p > -1e6f)) return -1e6f;
  return p < 1e6f ? p : 1e6f;
}

}  // namespace

eng::RefPtr<eng::Scene> FightMenu::scene() { return scene(FightSetup::fromProfile()); }

eng::RefPtr<eng::Scene> FightMenu::scene(const FightSetup& setup) {
  auto s = eng::Scene::create();
  s->setName(kScreen);
  s->addChild(create(setup));
  return s;
}

eng::RefPtr<FightMenu> FightMenu::create() { return create(FightSetup::fromProfile()); }

eng::RefPtr<FightMenu> FightMenu::create(const FightSetup& setup) {
  auto layer = eng::make<FightMenu>();
  layer->init(setup);
  return layer;
}

// The name is set here, before init(), so the layer carries it even while it is being built.
FightMenu::FightMenu() { setName(kScreen); }

FightMenu::~FightMenu() {
  // Outliving the director (a driver holding the last reference) leaves nothing to tear down
  // on the engine.
  if (eng::Director::current()) dispose();
}

bool FightMenu::init() { return init(FightSetup::fromProfile()); }

bool FightMenu::init(const FightSetup& setup) {
  stage_ = setup.stage;
  showResults_ = setup.showResults;
  pvp_ = setup.pvp;
  // Backgrounds outside 1 to 11 fall back to 1.
  background_ = setup.background >= 1 && setup.background <= 11 ? setup.background : 1;
  onEvent_ = setup.onEvent;
  BattleEffects::setFloatingNumbersShown(setup.floatingNumbers);
  if (pvp_) {
    // The opposing creatures are the opponent's own, not stage slots.
  } else if (setup.customEnemies) {
    enemySlots_ = setup.enemies;
  } else if (const LevelBaseData* level = Helper::levelData(stage_)) {
    // Level records number the enemy slots from 1, the array from 0.
    for (int s = 1; s <= 4; ++s) enemySlots_[s - 1] = level->enemy(s);
  } else {
    eng::log("FightMenu: stage %d has no record; no enemies", stage_);
  }

  // 1. Assets
  ViewPopupHelper::initFightSoundLoad();
  ViewPopupHelper::initMenuAnimation(kScreen);

  // 2-4. Layout, buttons, background
  dropList.clear();
  initLayout();
  initBackground();
  // Added after the background so that, at equal depth, the widgets are drawn over it.
  if (uiLayerRef_) addChild(uiLayerRef_);

  // 5. Music
  int chapter = pvp_ ? background_ : chapterOf(stage_);
  eng::AudioEngine::shared().backend().stopMusic();
  Helper::soundManagerBgSound("music/menu/stage" + std::to_string(chapter) + ".mp3",
                              Helper::isBackgroundMusic());

  // 6-11. The battle: its own seed (the record's, or one draw from the game's source), the
  // speed button the player left on, the timings of the armatures this battle plays.
  const int speed = Helper::speedUp() == 2 ? 2 : Helper::speedUp() == 3 ? 3 : 1;
  // The shared random source is drawn from only when the setup brings no seed, so replaying a
  // recorded battle does not advance it here.
  const uint64_t seed =
      setup.hasSeed ? setup.seed : static_cast<uint64_t>(eng::Random::shared().next(0x7fffffff));
  species_ = loadSpeciesStats();
  // The timings depend on which species fight, and that is known only once the teams are drafted.
  // The draft is therefore made without them and completed below.
  battle::Setup draft = setup.core(seed, speed, &species_, nullptr);
  std::vector<int> fought;
  for (const auto* list : {&draft.friends, &draft.enemies})
    for (const auto& c : *list) fought.push_back(c.category);
  timing_ = loadBattleTiming(&fought);
  // Like species_, the table is a member, so the pointer stays valid for the layer's lifetime.
  draft.timing = &timing_;
  std::string error;
  if (!battle::init(state_, draft, events_, &error)) {
    eng::log("FightMenu: the battle cannot be fought (%s); no creatures", error.c_str());
    // The second attempt runs with empty teams, so state_ is set up and update() can still step
    // it. Events left by the failed attempt are dropped first, or they would be shown against
    // creatures that do not exist.
    draft.friends.clear();
    draft.enemies.clear();
    events_.clear();
    battle::init(state_, draft, events_, nullptr);
  }
  TimerHelper::fightTime() = 0;
  selectSpeed(state_.speed);
  // Has to come before showEvents() below, because the events queued by the core's init look up
  // their actors by index.
  addCreatures();

  // The start animation; the core starts the clock when its frames have run.
  eng::RefPtr<eng::Armature> start = eng::Armature::create("fighting_start");
  eng::Size win = eng::Director::shared().getWinSize();
  start->setPosition(win.width * 0.5f, win.height * 0.5f);
  addChild(start);
  // A plain pointer: the child list keeps the armature alive, so each path that removes it also
  // clears this.
  startArmature = start.get();
  if (BattleEffects::playable(start.get(), "fighting_start")) {
    start->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType type, const std::string&) {
          if (type != eng::MovementEventType::COMPLETE) return;
          if (a) a->removeFromParent();
          startArmature = nullptr;
        });
    start->getAnimation()->play("fighting_start");
  } else {
    eng::log("FightMenu: the start animation cannot play; the battle starts at once");
    startArmature->removeFromParent();
    startArmature = nullptr;
  }
  // Shows what the core queued during init and fills the panels now, instead of waiting for the
  // first update.
  showEvents();
  showPanels();
  scheduleUpdate();
  return true;
}

// Built once and shared by all instances. Each of the eight creature panels contributes 8 entries
// (itself, head, two bars, name and three debuff icons), which with the 6 general widgets makes
// 70.
const kit::WidgetTable<FightMenu>& FightMenu::widgetTable() {
  static const kit::WidgetTable<FightMenu> table = [] {
    std::vector<kit::WidgetTable<FightMenu>::Entry> e = {
        {"fight_Panel", "Panel"}, {"surrender_Button", "Button"},
        {"x1_Button", "Button"},  {"x2_Button", "Button"},
        {"x3_Button", "Button"},  {"time_LabelBMFont", "LabelBMFont"}};
    for (const char* side : {"friend", "enemy"}) {
      for (int s = 1; s <= 4; ++s) {
        const std::string panel = side + std::to_string(s) + "_Panel";
        e.push_back({panel, "Panel"});
        e.push_back({panel + "/head_ImageView", "ImageView"});
        e.push_back({panel + "/hp_LoadingBar", "LoadingBar"});
        e.push_back({panel + "/speed_LoadingBar", "LoadingBar"});
        e.push_back({panel + "/monsterName_TextArea", "TextArea"});
        for (int i = 1; i <= 3; ++i)
          e.push_back({panel + "/debuff_ImageView" + std::to_string(i), "ImageView"});
      }
    }
    return kit::WidgetTable<FightMenu>(kScreen, std::move(e));
  }();
  return table;
}

void FightMenu::initLayout() {
  auto layer = eng::UILayer::create();
  layer->setPosition(static_cast<float>(BattleEffects::offsetX()), 0);
  // The layer stays even without its layout, so that the battle runs and can end; the error
  // names the file and the widget and has been logged.
  uiLayerRef_ = layer;
  uiLayer = layer.get();
  // On failure no widget is bound and no handler attached, which is why the display code tests
  // widget pointers before using them.
  if (!widgetTable().load(this, layer.get(), widgets_)) return;
  fightPanel = widgets_.get("fight_Panel");
  surrenderButton = widgets_.get<eng::Button>("surrender_Button");
  x1Button = widgets_.get<eng::Button>("x1_Button");
  x2Button = widgets_.get<eng::Button>("x2_Button");
  x3Button = widgets_.get<eng::Button>("x3_Button");
  timeLabel = widgets_.get<eng::LabelBMFont>("time_LabelBMFont");
  for (int s = 1; s <= 4; ++s) {
    bindPanel(friendPanels_[s - 1], "friend" + std::to_string(s) + "_Panel");
    bindPanel(enemyPanels_[s - 1], "enemy" + std::to_string(s) + "_Panel");
  }

  // The handlers play the click themselves (the script and the simulator call them too); the
  // speed buttons take every tap, the surrender button one.
  auto ended = [this](void (FightMenu::*handler)(eng::Ref*, eng::TouchEventType)) {
    return [this, handler](eng::Node* sender) {
      (this->*handler)(sender, eng::TouchEventType::Ended);
    };
  };
  // Three cases: the PvP fight at tutorial index 7 moves the index on to 8 and attaches nothing; a
  // stage fight at index 8 attaches nothing either; all other fights get the surrender handler.
  if (pvp_ && TutorialHelper::tutorialIndex() == 7) {
    // The tutorial's PvP fight is fought to its end: the button does nothing.
    TutorialHelper::tutorialIndex() = 8;
  } else if (pvp_ || TutorialHelper::tutorialIndex() != 8) {
    kit::onTap(surrenderButton, ended(&FightMenu::surrenderCallback),
               {.lock = true, .click = false});
  }
  kit::onTap(x1Button, ended(&FightMenu::x1_ButtonCallback), {.lock = false, .click = false});
  kit::onTap(x2Button, ended(&FightMenu::x2_ButtonCallback), {.lock = false, .click = false});
  kit::onTap(x3Button, ended(&FightMenu::x3_ButtonCallback), {.lock = false, .click = false});
  for (eng::Button* b : {x1Button, x2Button, x3Button}) b->setTouchEnabled(true);
}

void FightMenu::addCreatures() {
  friends = eng::make<BattleList>();
  enemies = eng::make<BattleList>();
  // Walks the core's creatures in index order, so actors_[i] always stands for
  // state_.creatures[i]. The two team lists hold the same actors, split by side.
  for (int i = 0; i < state_.count; ++i) {
    const battle::Creature& c = state_.creatures[static_cast<size_t>(i)];
    // Slots spread outwards from the centre at 512, 100 apart: friend slot 1 stands at 412 and
    // slot 4 at 112, enemy slot 1 at 612 and slot 4 at 912.
    const int x = c.side == 0 ? 512 - 100 * c.home : 512 + 100 * c.home;
    auto actor =
        CreatureActor::create(i, battle::creatureId(state_, i), c.side, c.category, c.level, x);
    actors_[static_cast<size_t>(i)] = actor;
    if (actor->view) {
      if (c.side == 0) {
        // The home slot doubles as drawing depth, so a friend further out is drawn over the one
        // nearer the centre.
        addChild(actor->view, c.home);
      } else {
        addChild(actor->view);
      }
    }
    (c.side == 0 ? friends : enemies)->push_back(actor);
    loadHead(i);
    if (HeadPanel* p = panelOf(i); p && p->panel) p->panel->setVisible(true);
  }
}

void FightMenu::bindPanel(HeadPanel& p, const std::string& name) {
  p.panel = widgets_.get(name);
  p.head = widgets_.get<eng::ImageView>(name + "/head_ImageView");
  p.hp = widgets_.get<eng::LoadingBar>(name + "/hp_LoadingBar");
  p.speed = widgets_.get<eng::LoadingBar>(name + "/speed_LoadingBar");
  p.name = widgets_.get<eng::TextArea>(name + "/monsterName_TextArea");
  for (int i = 0; i < 3; ++i)
    p.debuff[i] = widgets_.get<eng::ImageView>(name + "/debuff_ImageView" + std::to_string(i + 1));
}

// Events may carry an index that names no creature; the range check turns it into null, and
// viewOf() passes that null on.
CreatureActor* FightMenu::actorOf(int index) const {
  if (index < 0 || index >= state_.count) return nullptr;
  return actors_[static_cast<size_t>(index)].get();
}

eng::Node* FightMenu::viewOf(int index) const {
  CreatureActor* a = actorOf(index);
  return a ? a->view.get() : nullptr;
}

const battle::Creature& FightMenu::creature(const CreatureActor* c) const {
  // A null actor reads creature 0 instead of failing, so a caller that needs to tell the two apart
  // must test for null itself.
  return state_.creatures[static_cast<size_t>(c ? c->index : 0)];
}

// Goes by the home slot, not the current location, so a creature that has been pushed back keeps
// its own panel.
FightMenu::HeadPanel* FightMenu::panelOf(int index) {
  if (index < 0 || index >= state_.count) return nullptr;
  const battle::Creature& c = state_.creatures[static_cast<size_t>(index)];
  if (c.home < 1 || c.home > 4) return nullptr;
  return c.side == 0 ? &friendPanels_[static_cast<size_t>(c.home - 1)]
                     : &enemyPanels_[static_cast<size_t>(c.home - 1)];
}

void FightMenu::initBackground() {
  // PvP takes the picture number from the setup; a stage fight derives it from the stage number.
  int n = pvp_ ? background_ : chapterOf(stage_);
  eng::Size win = eng::Director::shared().getWinSize();
  auto bg = eng::Sprite::create("stage_bg/stage_" + std::to_string(n) + ".png");
  bg->setPosition(win.width * 0.5f, win.height * 0.5f);
  addChild(bg, 0);
  if (pvp_) return;  // no chapter decoration
  // Chapters 3, 4, 8 and 11 are decorated with particles, the others up to 12 with an armature
  // named after the chapter.
  if (n == 3) {
    ViewPopupHelper::addParticles(this, {512, 400}, "stage_animation/stage_3.plist");
  } else if (n == 4) {
    ViewPopupHelper::addParticles(this, {512, 350}, "stage_animation/stage_4.plist");
  } else if (n == 8 || n == 11) {
    ViewPopupHelper::addParticles(this, {200, 768}, "stage_animation/stage_8_11.plist");
  } else if (n >= 1 && n <= 12) {
    std::string name = "stage_" + std::to_string(n);
    eng::ArmatureDataManager::shared().addArmatureFileInfo("stage_animation/" + name +
                                                           ".ExportJson");
    auto deco = eng::Armature::create(name);
    deco->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(deco);
    if (BattleEffects::playable(deco.get(), name)) deco->getAnimation()->play(name);
  }
}

// Eleven stages make a chapter: stage 11 gives 11 / 11 = 1, while stage 12 gives 1 and a
// remainder, hence 2. The remainder counts only while the quotient is at most 11, so stage 122
// gives 12 and stage 133 stays at 12.
int FightMenu::chapterOf(int stage) {
  int n = static_cast<int>(stage / 11.0);
  if (n <= 11 && stage % 11 != 0) n += 1;
  return n;
}

void FightMenu::update(float) {
  // One core step per frame the layer runs: a paused director pauses the battle.
  battle::step(state_, events_);
  // Events go before the panels: a death resets what its panel remembers, and showPanels() then
  // redraws from the state after the step.
  showEvents();
  TimerHelper::fightTime() = state_.fightTime;
  scheduler().setTimeScale(state_.timeScale);
  showPanels();
  showCountdown();
}

void FightMenu::showEvents() { showEvents(events_); }

// Drains the queue in order. The listener hears of an event before the screen reacts to it, and
// receives only the kinds the core marks as logged.
void FightMenu::showEvents(battle::Events& events) {
  // A handler may add events (none does today); index, not iterators.
  for (size_t i = 0; i < events.size(); ++i) {
    // A copy, so the event stays valid even if the list grows and moves its elements while it is
    // being shown.
    const battle::Event e = events[i];
    if (onEvent_ && battle::isLogged(e.kind)) onEvent_(state_, e);
    show(e);
  }
  // Cleared only after the whole pass; anything left would be shown again on the next frame.
  events.clear();
}

void FightMenu::placeHome(int index) {
  eng::Node* view = viewOf(index);
  if (!view) return;
  const battle::Creature& c = state_.creatures[static_cast<size_t>(index)];
  view->setPositionX(static_cast<float>(BattleEffects::slotX(c.home, c.side)));
}

// Translates one core event into changes on screen. The step that queued the event has already
// finished, so state_ holds the values at the end of that step. Where the moment itself matters,
// the event's own fields are used. Actor and view may both be null, so each case checks what it
// touches.
void FightMenu::show(const battle::Event& e) {
  CreatureActor* actor = actorOf(e.actor);
  eng::Node* view = viewOf(e.actor);
  switch (e.kind) {
    case battle::EventKind::kMarker: {
      marker_ = nullptr;
      eng::RefPtr<eng::Armature> marker = eng::Armature::create("attack");
      if (view && BattleEffects::playable(marker.get(), "attack")) {
        marker->getAnimation()->setMovementEventCallFunc(&BattleEffects::removeWhenDone);
        marker->getAnimation()->play("attack", 0);
        // As a child of the creature's view at half its height, the marker follows the creature
        // wherever it is moved.
        marker->setPosition(0, view->getContentSize().height * 0.5f);
        view->addChild(marker, 1);
        marker_ = marker;
      }
      break;
    }
    case battle::EventKind::kMove: {
      // This only lets go of the marker; taking it off the view is left to the callback set when
      // it was created.
      marker_ = nullptr;
      if (!actor) break;
      const std::string movement = actor->animationName() + "_attack";
      if (eng::Armature* arm = actor->armature(); BattleEffects::playable(arm, movement))
        arm->getAnimation()->play(movement, 0);
      std::string sound = Helper::conventCase(Helper::creatureData(actor->category)
                                                  ? Helper::creatureData(actor->category)->nameEn
                                                  : std::string());
      // The PvP battle keeps "ex" in the name.
      for (const char* cut : {"+", "1", "2", "3", "ex"})
        if (!pvp_ || std::string_view(cut) != "ex") Helper::string_replace(sound, cut, "");
      Helper::soundManagerEffect("music/creature/" + sound + "Attack.mp3", Helper::isEffect());
      break;
    }
    // The strike ends the attack pose: the creature goes back to its standing animation while the
    // effects on the target are shown.
    case battle::EventKind::kStrike:
      if (actor) {
        const std::string stand = actor->animationName() + "_stand";
        if (eng::Armature* arm = actor->armature(); BattleEffects::playable(arm, stand))
          arm->getAnimation()->play(stand);
      }
      break;
    // Both put the creature back on its home slot. A revival also undoes what kDeath did, showing
    // the view again and replacing the dead head picture.
    case battle::EventKind::kHome:
    case battle::EventKind::kRevived:
      placeHome(e.actor);
      if (e.kind == battle::EventKind::kRevived) {
        if (view) view->setVisible(true);
        loadHead(e.actor);
      }
      break;
    case battle::EventKind::kPush:
      if (eng::Node* target = viewOf(e.target)) {
        const int side = state_.creatures[static_cast<size_t>(e.target)].side;
        // The slot comes from the event, because the target's location in state_ may have changed
        // again within the same step.
        target->setPositionX(static_cast<float>(BattleEffects::slotX(e.value, side)));
      }
      break;
    case battle::EventKind::kHpShown: {
      eng::Node* target = viewOf(e.target);
      if (!target) break;
      const battle::Creature& t = state_.creatures[static_cast<size_t>(e.target)];
      // Bit 1 of the flags asks for the shake and the hit effect, and bit 2 is handed on to the
      // effect. The floating number appears in either case.
      if (e.flags & 1) {
        // A dead target passes slot 0 in place of its location.
        BattleEffects::shake(target, t.side, t.alive() ? t.location : 0);
        BattleEffects::hitEffect(target, t.side,
                                 battle::hitEffectName(static_cast<battle::HitEffect>(e.effect)),
                                 (e.flags & 2) != 0);
      }
      BattleEffects::floatingNumber(target, e.amount, e.value);
      break;
    }
    case battle::EventKind::kSkill:
      // The banner is attached to the view's parent, so it needs a view that is still on the
      // scene. A non-null view also guarantees that actor is set.
      if (view && view->getParent())
        BattleEffects::skillBanner(BattleEffects::skillName(e.species), view->getParent(),
                                   actor->side, {0, e.list == 1 ? -100.0f : 0.0f})
            ->getAnimation()
            ->setMovementEventCallFunc(
                [](eng::Armature* a, eng::MovementEventType type, const std::string&) {
                  if (type == eng::MovementEventType::COMPLETE) BattleEffects::bannerDone(a);
                });
      break;
    case battle::EventKind::kStealBlood:
      BattleEffects::travellingParticles("Particles/fighting_stealblood.plist", viewOf(e.target),
                                         view, 1.0f);
      break;
    case battle::EventKind::kDeath:
      // For a death the creature concerned is in e.actor, not e.target.
      if (HeadPanel* p = panelOf(e.actor)) {
        if (p->hp) p->hp->setPercent(0);
        if (p->speed) p->speed->setPercent(0);
        if (p->head) p->head->loadTexture("f_dead.png", eng::TextureResType::Plist);
        for (auto* icon : p->debuff)
          if (icon) icon->setVisible(false);
        // No real count equals -1, so the next refresh of this panel cannot take its icons for
        // unchanged.
        p->shownMarkCount = -1;
      }
      if (view) view->setVisible(false);
      break;
    case battle::EventKind::kDrop:
      // Every drop event adds one piece, even an empty one: drops 12, none and 5 build
      // "12_empty_5_", which the victory menu receives.
      dropList += e.drop >= 0 ? std::to_string(e.drop) + "_" : std::string("empty_");
      if (e.drop >= 0 && view) {
        auto drop = eng::Armature::create("drop");
        drop->setPosition(view->getPositionX(), 240);
        addChild(drop);
        drop->getAnimation()->setMovementEventCallFunc(
            [](eng::Armature* a, eng::MovementEventType type, const std::string& id) {
              // Checking the movement's name keeps the follow-up from starting itself again: when
              // "drop_replay" completes, its name no longer matches.
              if (type == eng::MovementEventType::COMPLETE && id == "drop" &&
                  BattleEffects::playable(a, "drop_replay")) {
                a->getAnimation()->play("drop_replay");
              }
            });
        if (BattleEffects::playable(drop.get(), "drop")) drop->getAnimation()->play("drop");
      }
      break;
    // A speed change is stored for the next battle as well, whereas kStart only sets the buttons.
    case battle::EventKind::kSpeed:
      selectSpeed(e.value);
      Helper::speedUp() = e.value;
      break;
    case battle::EventKind::kStart:
      selectSpeed(e.value);
      break;
    case battle::EventKind::kEnd:
      marker_ = nullptr;
      // update() publishes the clock, the time scale and the countdown only after all events are
      // shown, so they are brought up to date here, before a results menu opens.
      TimerHelper::fightTime() = state_.fightTime;
      scheduler().setTimeScale(state_.timeScale);
      showCountdown();
      if (!showResults_) break;
      // Every outcome but a victory, so a timeout and a surrender too, leads to the defeat menu.
      if (state_.outcome == Outcome::kVictory) {
        if (pvp_ && surrenderButton) surrenderButton->setEnabled(false);
        showVictory();
      } else {
        showDefeat();
      }
      break;
    default:
      break;
  }
}

void FightMenu::showDefeat() {
  auto menu = LostMenu::create();
  if (!menu) return;
  addChild(menu, kResultsZ);
  menu->initAnimation();
}

void FightMenu::showVictory() {
  auto menu = WinMenu::create();
  if (!menu) return;
  addChild(menu, kResultsZ);
  // The menu reads the teams and the drop text as they stand now, with the drops shown before this
  // event.
  menu->initAnimation(friends.get(), enemies.get(), dropList);
}

// Only the button of the current speed is enabled; tapping it is what moves on to another speed.
void FightMenu::selectSpeed(int speed) {
  if (x1Button) x1Button->setEnabled(speed == 1);
  if (x2Button) x2Button->setEnabled(speed == 2);
  if (x3Button) x3Button->setEnabled(speed == 3);
}

void FightMenu::loadHead(int index) {
  HeadPanel* p = panelOf(index);
  if (!p || !p->head) return;
  const battle::Creature& c = state_.creatures[static_cast<size_t>(index)];
  // A negative species number stands for no creature and gets a neutral picture; enemy heads use
  // the "_L" variant.
  std::string picture = c.category < 0 ? std::string("head_none.png")
                                       : "head_" + BattleEffects::skillName(c.category) +
                                             (c.side == 0 ? ".png" : "_L.png");
  p->head->loadTexture(picture, eng::TextureResType::Plist);
}

// Refreshes the panels from the state. Names and debuff icons are compared with what was last
// shown, so textures and texts are not loaded again every frame.
void FightMenu::showPanels() {
  // The bars only move while the clock runs, as the turn loop refreshed them.
  const bool running = state_.started && state_.outcome == Outcome::kNone;
  for (int i = 0; i < state_.count; ++i) {
    const battle::Creature& c = state_.creatures[static_cast<size_t>(i)];
    // A creature located beyond slot 4 leaves its panel as it was last drawn.
    if (c.location > 4) continue;
    HeadPanel* p = panelOf(i);
    if (!p) continue;
    if (p->hp && c.maxHp > 0) {
      float ratio = static_cast<float>(c.hp) / static_cast<float>(c.maxHp);
      // Truncated to whole percent: 2 of 3 hp shows 66, and 1 of 200 shows 0 although the creature
      // still lives.
      p->hp->setPercent(static_cast<float>(static_cast<int>(ratio * 100)));
    }
    if (p->name && p->shownNameOf != c.category) {
      if (const CreatureBaseData* data = Helper::creatureData(c.category)) {
        p->name->setText(Helper::a2u(data->name));
        p->shownNameOf = c.category;
      }
    }
    if (running && p->speed) {
      // The bar fills from the start of the current turn to its due tick. With turn 3, interval
      // 40, clockBase 10 and no delay the start is 2 * 40 + 10 = 90, so at tick 100 the bar shows
      // 10 / 40 = 25 percent. A delay of 10 stretches the span to 50 and the bar drops to 20.
      float start = static_cast<float>((c.turn - 1) * c.interval + c.clockBase);
      float progress = static_cast<float>(state_.fightTime) - start;
      float span = static_cast<float>(c.interval + c.delay);
      // Guards the division when interval and delay cancel out or are both zero.
      if (span != 0) {
        float percent = clampPercent(progress / span * 100);
        p->speed->setPercent(static_cast<float>(static_cast<int>(percent)));
      }
    }
    // The panel has three icons, so further marks are neither compared nor shown.
    const int shown = std::min<int>(c.markCount, 3);
    bool same = p->shownMarkCount == shown;
    for (int m = 0; same && m < shown; ++m)
      same = p->shownMarks[static_cast<size_t>(m)] == c.marks[static_cast<size_t>(m)];
    if (same) continue;
    p->shownMarkCount = shown;
    for (int m = 0; m < 3; ++m) {
      eng::ImageView* icon = p->debuff[static_cast<size_t>(m)];
      // Unused places are remembered as -1, even when the layout lacks the icon.
      p->shownMarks[static_cast<size_t>(m)] = m < shown ? c.marks[static_cast<size_t>(m)] : -1;
      if (!icon) continue;
      if (m < shown) {
        std::string picture =
            "ability_" + BattleEffects::skillName(c.marks[static_cast<size_t>(m)]) + ".png";
        if (icon->getTexture() != picture) icon->loadTexture(picture, eng::TextureResType::Plist);
        icon->setVisible(true);
      } else {
        icon->setVisible(false);
      }
    }
  }
}

void FightMenu::showCountdown() {
  if (!timeLabel || shownCountdown_ == state_.countdown) return;
  // The label counts down from the first second on; the full 300 is the layout's own text.
  if (shownCountdown_ < 0 && state_.countdown == kTimeLimit) {
    shownCountdown_ = state_.countdown;
    return;
  }
  shownCountdown_ = state_.countdown;
  if (state_.countdown > 0) {
    // 125 seconds become 2 minutes and 125 - 60 * 2 = 5 seconds.
    int minutes = static_cast<int>(state_.countdown / 60.0);
    int seconds = state_.countdown - 60 * minutes;
    timeLabel->setText(Helper::timeFormat(minutes, seconds));
  } else {
    timeLabel->setText("00:00");
  }
}

// Input arrives between steps, so its events are shown at once instead of on the next update,
// which does not come while the director is paused. The core is not stepped here.
void FightMenu::afterInput() {
  showEvents();
  TimerHelper::fightTime() = state_.fightTime;
  scheduler().setTimeScale(state_.timeScale);
}

void FightMenu::x1_ButtonCallback(eng::Ref*, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  // Each button acts only while its own speed is current. Code may call the handler directly, past
  // the disabled button, and then only the click is heard.
  if (state_.speed == 1) battle::tapSpeed(state_, events_);
  afterInput();
}

void FightMenu::x2_ButtonCallback(eng::Ref*, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  if (state_.speed == 2) battle::tapSpeed(state_, events_);
  afterInput();
}

void FightMenu::x3_ButtonCallback(eng::Ref*, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  if (state_.speed == 3) battle::tapSpeed(state_, events_);
  afterInput();
}

void FightMenu::surrenderCallback(eng::Ref*, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  // Once a results menu is up the battle is over; a late tap must not end it twice.
  if (isOver()) return;
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  battle::surrender(state_, events_);
  afterInput();
}

bool FightMenu::setSpeed(int speed) {
  if (speed < 1 || speed > 3) return false;
  // Taps through the speeds the way a player would, each tap with its click. Three tries bound the
  // loop, so a core that does not change speed yields false rather than an endless loop.
  for (int i = 0; i < 3 && currentSpeed() != speed; ++i) {
    switch (currentSpeed()) {
      case 1:
        x1_ButtonCallback(x1Button, eng::TouchEventType::Ended);
        break;
      case 2:
        x2_ButtonCallback(x2Button, eng::TouchEventType::Ended);
        break;
      default:
        x3_ButtonCallback(x3Button, eng::TouchEventType::Ended);
        break;
    }
  }
  return currentSpeed() == speed;
}

// Goes through the button's handler, so it clicks and is ignored once the battle is over, as a tap
// is.
void FightMenu::surrender() { surrenderCallback(surrenderButton, eng::TouchEventType::Ended); }

// Slots count from 1. The pointer is borrowed from enemySlots_, and in PvP the setup fills none of
// them.
LevelCreature* FightMenu::enemySlot(int slot) const {
  if (slot < 1 || slot > 4) return nullptr;
  return enemySlots_[static_cast<size_t>(slot - 1)].get();
}

// The core decides what a revival does; the views come back through the kRevived events that
// afterInput() shows.
void FightMenu::reviveTeam() {
  battle::revive(state_, events_);
  afterInput();
}

// Leaving the stage is final: the layer drops its children and does not rebuild them if it is
// entered again.
void FightMenu::onExit() {
  eng::Layer::onExit();
  dispose();
}

void FightMenu::dispose() {
  // Both onExit() and the destructor come here; the flag lets only the first call do the work.
  if (disposed_) return;
  disposed_ = true;
  for (auto& p : enemyPanels_) {
    if (p.panel) p.panel->setVisible(false);
  }
  // Stops update() before the actors and widgets it uses are gone.
  unscheduleAllCallbacks();
  // The scheduler is shared by the whole game, so without this reset the next screen would run at
  // the battle's speed.
  if (eng::Director* d = eng::Director::current()) d->getScheduler().setTimeScale(1.0f);
  if (surrenderButton) surrenderButton->setEnabled(false);
  marker_ = nullptr;
  actors_ = {};
  friends = nullptr;
  enemies = nullptr;
  removeAllChildren();
  uiLayerRef_ = nullptr;
  uiLayer = nullptr;
  fightPanel = nullptr;
  // These are plain pointers into the child tree that has just been removed, so they are cleared
  // before anything can follow them.
  surrenderButton = x1Button = x2Button = x3Button = nullptr;
  widgets_.clear();
  timeLabel = nullptr;
  friendPanels_ = {};
  enemyPanels_ = {};
  // Comes last, once the actors and child nodes that used the animations have been let go.
  ViewPopupHelper::removeFightAnimation();
  ViewPopupHelper::removeFightSound();
}
