#include "game/screens/battle/fight_menu.h"

#include <cmath>

#include "engine/assets/armature_data.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/battle/ability.h"
#include "game/screens/battle/battle_effects.h"
#include "game/screens/battle/battle_events.h"
#include "game/screens/battle/creature_actor.h"
#include "game/screens/battle/win_menu.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/timer_helper.h"

namespace {

const char* kSecondKey = "FightMenu.secondUpdate";
const char* kAttackKey = "FightMenu.attackUpdate";

eng::Scheduler& scheduler() { return eng::Director::shared().getScheduler(); }

void emit(BattleEventKind kind, const CreatureActor* actor = nullptr, int value = 0,
          std::string text = {}, const std::string& target = {}, int tick = -1) {
  if (!BattleEvents::active()) return;
  BattleEvent e(kind);
  e.tick = tick;
  if (actor) {
    e.actor = actor->id;
    e.species = actor->category;
  }
  e.target = target;
  e.value = value;
  e.text = std::move(text);
  BattleEvents::emit(std::move(e));
}

// Plays a movement if the armature can: a registered armature lacking the movement would never
// complete, and a battle waiting on it would never go on.
bool playable(eng::Armature* arm, const std::string& movement) {
  return arm && (arm->isPlaceholder() || arm->getAnimation()->hasMovement(movement));
}

float clampPercent(float p) {
  // Far beyond what a bar shows; keeps the conversion to int defined.
  if (!(p > -1e6f)) return -1e6f;
  return p < 1e6f ? p : 1e6f;
}

}  // namespace

const char* FightMenu::outcomeName(Outcome o) {
  switch (o) {
    case Outcome::kNone:
      return "none";
    case Outcome::kVictory:
      return "victory";
    case Outcome::kDefeat:
      return "defeat";
    case Outcome::kTimeout:
      return "timeout";
    case Outcome::kSurrender:
      return "surrender";
  }
  return "none";
}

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

FightMenu::FightMenu() { setName(kScreen); }

FightMenu::~FightMenu() {
  // Outliving the director (a driver holding the last reference) leaves nothing to tear down
  // on the engine; the lists go with the members.
  if (eng::Director::current()) dispose();
}

bool FightMenu::init() { return init(FightSetup::fromProfile()); }

bool FightMenu::init(const FightSetup& setup) {
  startFrame_ = eng::Director::shared().getTotalFrames();
  BattleEvents::setFrameBase(startFrame_);
  stage_ = setup.stage;
  showResults_ = setup.showResults;
  BattleEffects::setFloatingNumbersShown(setup.floatingNumbers);
  if (setup.customEnemies) {
    enemySlots_ = setup.enemies;
  } else if (const LevelBaseData* level = Helper::levelData(stage_)) {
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
  if (uiLayerRef_) addChild(uiLayerRef_);

  // 5. Music
  int chapter = chapterOf(stage_);
  eng::AudioEngine::shared().backend().stopMusic();
  Helper::soundManagerBgSound("music/menu/stage" + std::to_string(chapter) + ".mp3",
                              Helper::isBackgroundMusic());

  // 6. Clock
  fightTick = 0;
  TimerHelper::fightTime() = 0;
  attacking = false;

  // 7-8. Teams
  friends = eng::make<BattleList>();
  enemies = eng::make<BattleList>();
  addFriends(setup);
  addEnemies();

  // 9. Team auras, the player's first
  for (auto& c : *friends) checkBuff(friends.get(), c->category);
  for (auto& c : *enemies) checkBuff(enemies.get(), c->category);

  // 10.
  targetList = friends.get();

  // 11. The start animation; the clock starts when it completes.
  eng::RefPtr<eng::Armature> start = eng::Armature::create("fighting_start");
  eng::Size win = eng::Director::shared().getWinSize();
  start->setPosition(win.width * 0.5f, win.height * 0.5f);
  addChild(start);
  startArmature = start.get();
  if (playable(start.get(), "fighting_start")) {
    start->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType type, const std::string&) {
          onStartAnimation(a, type);
        });
    start->getAnimation()->play("fighting_start");
  } else {
    eng::log("FightMenu: the start animation cannot play; the battle starts at once");
    startArmature->removeFromParent();
    startArmature = nullptr;
    startBattle();
  }
  return true;
}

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
  layer->setPosition(static_cast<float>(Ability::offsetX()), 0);
  // The layer stays even without its layout, so that the battle runs and can end; the error
  // names the file and the widget and has been logged.
  uiLayerRef_ = layer;
  uiLayer = layer.get();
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
  if (TutorialHelper::tutorialIndex() != 8)
    kit::onTap(surrenderButton, ended(&FightMenu::surrenderCallback),
               {.lock = true, .click = false});
  kit::onTap(x1Button, ended(&FightMenu::x1_ButtonCallback), {.lock = false, .click = false});
  kit::onTap(x2Button, ended(&FightMenu::x2_ButtonCallback), {.lock = false, .click = false});
  kit::onTap(x3Button, ended(&FightMenu::x3_ButtonCallback), {.lock = false, .click = false});
  for (eng::Button* b : {x1Button, x2Button, x3Button}) b->setTouchEnabled(true);
  int speed = Helper::speedUp() >= 1 && Helper::speedUp() <= 3 ? Helper::speedUp() : 1;
  selectSpeed(speed);
}

void FightMenu::addFriends(const FightSetup& setup) {
  if (!setup.team) return;
  int flagLevel = setup.flagLevel;
  for (auto& owned : *setup.team) {
    int slot = owned->location;
    if (slot == 0) continue;
    // A slot outside 1..4 can only come from a damaged roster: such a creature could never act
    // nor be struck, and the battle could never be lost.
    if (slot < 1 || slot > 4) {
      eng::log("FightMenu: creature \"%s\" holds team slot %d, not 1..4; it stays out",
               owned->id.c_str(), slot);
      continue;
    }
    std::string home = std::to_string(slot);
    std::string entry = "friend" + home + "_" + std::to_string(owned->category) + "_" +
                        std::to_string(owned->level) + "_" + home + "_" +
                        std::to_string(owned->addDamage) + "_" + std::to_string(owned->addHp) +
                        "_" + std::to_string(owned->addSpeed) + "_0";
    auto actor = CreatureActor::create(slot, entry, 0, 512 - 100 * slot, flagLevel);
    actor->id = "friend" + home;
    if (actor->view) addChild(actor->view, slot);
    loadHead(actor.get());
    friends->push_back(actor);
    friendsAlive += 1;
    if (HeadPanel* p = panelOf(actor.get()); p && p->panel) p->panel->setVisible(true);
  }
}

void FightMenu::addEnemies() {
  enemiesAlive = 0;
  for (int s = 1; s <= 4; ++s) {
    const LevelCreature* e = enemySlots_[s - 1].get();
    if (!e || e->isEmpty) continue;
    std::string home = std::to_string(s);
    std::string entry = "enemy" + home + "_" + std::to_string(e->category) + "_" +
                        std::to_string(e->level) + "_" + home + "_" + std::to_string(e->addDamage) +
                        "_" + std::to_string(e->addHp) + "_" + std::to_string(e->addSpeed) + "_0";
    auto actor = CreatureActor::create(s, entry, 1, 512 + 100 * s, 0);
    if (actor->view) addChild(actor->view);
    loadHead(actor.get());
    enemies->push_back(actor);
    enemiesAlive += 1;
    if (HeadPanel* p = panelOf(actor.get()); p && p->panel) p->panel->setVisible(true);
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

FightMenu::HeadPanel* FightMenu::panelOf(const CreatureActor* c) {
  int slot = c->homeSlot();
  if (slot < 1 || slot > 4) return nullptr;
  return c->side == 0 ? &friendPanels_[slot - 1] : &enemyPanels_[slot - 1];
}

void FightMenu::initBackground() {
  int n = chapterOf(stage_);
  eng::Size win = eng::Director::shared().getWinSize();
  auto bg = eng::Sprite::create("stage_bg/stage_" + std::to_string(n) + ".png");
  bg->setPosition(win.width * 0.5f, win.height * 0.5f);
  addChild(bg, 0);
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
    if (playable(deco.get(), name)) deco->getAnimation()->play(name);
  }
}

int FightMenu::chapterOf(int stage) {
  int n = static_cast<int>(stage / 11.0);
  if (n <= 11 && stage % 11 != 0) n += 1;
  return n;
}

void FightMenu::onStartAnimation(eng::Armature* armature, eng::MovementEventType type) {
  if (type != eng::MovementEventType::COMPLETE) return;
  if (armature) armature->removeFromParent();
  startArmature = nullptr;
  // A battle given up before its start stays over.
  if (isOver()) return;
  startBattle();
}

void FightMenu::startBattle() {
  int speed = Helper::speedUp() == 2 ? 2 : Helper::speedUp() == 3 ? 3 : 1;
  scheduler().setTimeScale(static_cast<float>(speed));
  selectSpeed(speed);
  started_ = true;
  emit(BattleEventKind::kStart, nullptr, speed);
  scheduleUpdate();
  countdown = kTimeLimit;
  schedule([this](float dt) { secondUpdate(dt); }, 1.0f, kSecondKey);
}

void FightMenu::selectSpeed(int speed) {
  speed_ = speed;
  if (x1Button) x1Button->setEnabled(speed == 1);
  if (x2Button) x2Button->setEnabled(speed == 2);
  if (x3Button) x3Button->setEnabled(speed == 3);
}

int FightMenu::currentSpeed() const {
  if (x1Button || x2Button || x3Button) {
    if (x1Button && x1Button->isEnabled()) return 1;
    if (x2Button && x2Button->isEnabled()) return 2;
    if (x3Button && x3Button->isEnabled()) return 3;
    return 0;
  }
  return speed_;
}

int FightMenu::tickAdvance() const { return currentSpeed(); }

void FightMenu::update(float) {
  checkDead();
  if (friendsAlive < 1) {
    stopClock();
    fightTick = 0;
    TimerHelper::fightTime() = 0;
    finish(Outcome::kDefeat);
    return;
  }
  if (enemiesAlive < 1) {
    stopClock();
    finish(Outcome::kVictory);
    return;
  }
  if (attacking) return;
  timeManager();
  TimerHelper::fightTime() = fightTick;
  fightTick += tickAdvance();
}

void FightMenu::stopClock() {
  unscheduleUpdate();
  unschedule(kSecondKey);
  unschedule(kAttackKey);
  scheduler().setTimeScale(1.0f);
}

void FightMenu::finish(Outcome outcome) {
  outcome_ = outcome;
  emit(BattleEventKind::kEnd, nullptr, fightTick, outcomeName(outcome));
  if (!showResults_) return;
  if (outcome == Outcome::kVictory) {
    showVictory();
  } else {
    showDefeat();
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
  menu->initAnimation(friends.get(), enemies.get(), dropList);
}

void FightMenu::timeManager() {
  BattleList* lists[2] = {friends.get(), enemies.get()};
  for (int side = 0; side < 2; ++side) {
    BattleList* list = lists[side];
    for (size_t i = 0; i < list->size(); ++i) {
      CreatureActor* c = list->at(i);
      if (c->location > 4) continue;
      initHeadHpPanel(c);
      initHeadSpeedPanel(c);
      // A creature at 0 hp never acts, though its death is only counted when its team is next
      // attacked (one death per frame).
      if (c->hp <= 0) continue;
      double due = c->turn * c->interval + c->delay + c->clockBase;
      if (static_cast<double>(fightTick) > due) {
        c->clockBase += c->delay;
        c->turn += 1;
        c->acting = true;
        emit(BattleEventKind::kAct, c, c->turn - 1, {}, {}, fightTick);
        attack(lists[1 - side], c);
        return;
      }
    }
  }
}

void FightMenu::attack(BattleList* targets, CreatureActor* creature) {
  if (creature->location > 4) return;
  attacking = true;
  Helper::sortArray(targets);
  returnHome(creature);
  attacker = creature;
  targetList = targets;

  eng::RefPtr<eng::Armature> marker = eng::Armature::create("attack");
  attackMarker = marker;
  phase_ = AttackPhase::kMarker;
  if (creature->view && playable(marker.get(), "attack")) {
    marker->getAnimation()->setMovementEventCallFunc(&AttackActor::movementEventCallFunc);
    marker->getAnimation()->play("attack", 0);
    marker->setPosition(0, creature->view->getContentSize().height * 0.5f);
    creature->view->addChild(marker, 1);
  } else {
    eng::log("FightMenu: the attack marker cannot play; the attack goes on at once");
    attackMarker = nullptr;
  }
  schedule([this](float dt) { attackUpdate(dt); }, 0, kAttackKey);
}

void FightMenu::returnHome(CreatureActor* c) {
  int home = c->homeSlot();
  c->location = home;
  if (c->view) {
    c->view->setPositionX(
        static_cast<float>(Ability::offsetX() + 512 + home * (c->side == 0 ? -100 : 100)));
  }
}

void FightMenu::attackUpdate(float) {
  if (!attacker || phase_ == AttackPhase::kNone) {
    unschedule(kAttackKey);
    return;
  }
  if (phase_ == AttackPhase::kMarker) {
    if (attackMarker && !attackMarker->getAnimation()->isComplete()) return;
    attackView_ = attacker->view;
    attackArmature_ = attacker->armature();
    eng::Armature* arm = attackArmature_;
    attackMovement_ = attacker->animationName() + "_attack";
    attackMarker = nullptr;
    phase_ = AttackPhase::kMovement;
    if (playable(arm, attackMovement_)) {
      arm->getAnimation()->play(attackMovement_, 0);
    } else {
      arm = nullptr;
    }
    std::string sound = Helper::conventCase(Helper::creatureData(attacker->category)
                                                ? Helper::creatureData(attacker->category)->nameEn
                                                : std::string());
    for (const char* cut : {"+", "1", "2", "3", "ex"}) Helper::string_replace(sound, cut, "");
    Helper::soundManagerEffect("music/creature/" + sound + "Attack.mp3", Helper::isEffect());
    return;
  }
  if (!(attackView_ == attacker->view)) {
    attackView_ = attacker->view;
    attackArmature_ = attacker->armature();
  }
  eng::Armature* arm = attackArmature_;
  if (arm && arm->getAnimation()->getCurrentMovementID() == attackMovement_ &&
      !arm->getAnimation()->isComplete()) {
    return;
  }
  resolveAttack();
}

void FightMenu::resolveAttack() {
  CreatureActor* c = attacker;
  eng::Armature* arm = c->armature();
  std::string name = c->animationName();
  if (playable(arm, name + "_stand")) arm->getAnimation()->play(name + "_stand");
  BattleList* own = c->side == 1 ? enemies.get() : friends.get();
  emit(BattleEventKind::kStrike, c, 0, {}, targetList == friends.get() ? "friends" : "enemies");
  // The ability may hurt the attacker itself; keep it alive through the strike.
  eng::RefPtr<CreatureActor> keep(c);
  if (eng::RefPtr<Ability> ability = c->ability) {
    ability->attackCreature(targetList);
    ability->cureHpCreature(own);
  }
  returnHome(c);
  attacking = false;
  phase_ = AttackPhase::kNone;
  attackView_ = nullptr;
  attackArmature_ = nullptr;
  unschedule(kAttackKey);
}

void FightMenu::checkDead() {
  if (!targetList) return;
  CreatureActor* dead = nullptr;
  for (auto& c : *targetList) {
    if (c->hp < 1 && c->location != BaseActor::kDeadLocation) {
      dead = c.get();
      break;
    }
  }
  if (!dead) return;
  dead->location = BaseActor::kDeadLocation;
  if (HeadPanel* p = panelOf(dead)) {
    if (p->hp) p->hp->setPercent(0);
    if (p->speed) p->speed->setPercent(0);
    if (p->head) p->head->loadTexture("f_dead.png", eng::TextureResType::Plist);
    for (auto* icon : p->debuff) {
      if (icon) icon->setVisible(false);
    }
    p->debuffsShown = false;
  }
  if (dead->view) dead->view->setVisible(false);
  emit(BattleEventKind::kDeath, dead);
  if (dead->side == 1) {
    std::string digits = dead->id.substr(dead->id.rfind("enemy") == 0 ? 5 : 0);
    int slot = std::atoi(digits.c_str());
    std::string reward = getCreatureReward(slot);
    if (reward != "empty_" && dead->view) {
      auto drop = eng::Armature::create("drop");
      drop->setPosition(dead->view->getPositionX(), 240);
      addChild(drop);
      drop->getAnimation()->setMovementEventCallFunc(
          [](eng::Armature* a, eng::MovementEventType type, const std::string& id) {
            if (type == eng::MovementEventType::COMPLETE && id == "drop" &&
                playable(a, "drop_replay")) {
              a->getAnimation()->play("drop_replay");
            }
          });
      if (playable(drop.get(), "drop")) drop->getAnimation()->play("drop");
    }
    dropList += reward;
    enemiesAlive -= 1;
    emit(BattleEventKind::kDrop, dead, 0, reward);
  } else {
    friendsAlive -= 1;
  }
}

std::string FightMenu::getCreatureReward(int slot) {
  const LevelCreature* e = enemySlot(slot);
  if (e && e->category >= 0 && checkRewardPercent(e->dropChance)) {
    return std::to_string(e->category) + "_";
  }
  return "empty_";
}

bool FightMenu::checkRewardPercent(float p) {
  // p x 100 in single precision is a hair off the whole percent a chance stands for (0.3f x 100
  // is 30.000002, which would win 31 draws in 100): a whole percent counts as exactly that.
  double wanted = static_cast<double>(p) * 100;
  double whole = std::round(wanted);
  if (std::fabs(wanted - whole) < 1e-4) wanted = whole;
  return wanted > Helper::getRandom(100);
}

LevelCreature* FightMenu::enemySlot(int slot) const {
  if (slot < 1 || slot > 4) return nullptr;
  return enemySlots_[slot - 1].get();
}

void FightMenu::checkBuff(BattleList* list, int species) {
  switch (species) {
    case 52:
    case 53:
    case 54:
    case 55:
      buff(list, 0.02, 0.02, 0.02);
      break;
    case 56:
      buff(list, 0, 0, 0.04);
      break;
    case 57:
      buff(list, 0, 0, 0.06);
      break;
    case 58:
      buff(list, 0, 0, 0.08);
      break;
    case 59:
      buff(list, 0, 0, 0.1);
      break;
    case 64:
      buff(list, 0, 0.1, 0);
      break;
    case 65:
      buff(list, 0, 0.15, 0);
      break;
    case 66:
      buff(list, 0, 0.2, 0);
      break;
    case 67:
      buff(list, 0, 0.25, 0);
      break;
    default:
      break;
  }
}

void FightMenu::buff(BattleList* list, double speedK, double hpK, double attackK) {
  for (auto& c : *list) {
    c->interval = c->interval - c->interval * speedK;
    c->attack = static_cast<int>(c->attack + c->attack * attackK);
    c->maxHp = static_cast<int>(c->hp + c->hp * hpK);
    c->setHp(static_cast<int>(c->hp + c->hp * hpK));
  }
}

void FightMenu::loadHead(CreatureActor* c) {
  HeadPanel* p = panelOf(c);
  if (!p || !p->head) return;
  std::string picture = c->category < 0 ? std::string("head_none.png")
                                        : "head_" + Ability::skillName(c->category) +
                                              (c->side == 0 ? ".png" : "_L.png");
  p->head->loadTexture(picture, eng::TextureResType::Plist);
}

void FightMenu::initHeadHpPanel(CreatureActor* c) {
  if (c->location > 4) return;
  HeadPanel* p = panelOf(c);
  if (!p) return;
  if (p->hp && c->maxHp > 0) {
    float ratio = static_cast<float>(c->hp) / static_cast<float>(c->maxHp);
    p->hp->setPercent(static_cast<float>(static_cast<int>(ratio * 100)));
  }
  if (p->name && p->shownNameOf != c->category) {
    if (const CreatureBaseData* data = Helper::creatureData(c->category)) {
      p->name->setText(Helper::a2u(data->name));
      p->shownNameOf = c->category;
    }
  }
  if (p->debuffsShown && p->shownDebuffs == c->debuffs) return;
  p->shownDebuffs = c->debuffs;
  p->debuffsShown = true;
  std::vector<std::string> marks = Helper::splitString(c->debuffs, "_");
  for (size_t i = 0; i < 3; ++i) {
    eng::ImageView* icon = p->debuff[i];
    if (!icon) continue;
    if (i < marks.size()) {
      std::string picture = "ability_" + Ability::skillName(std::atoi(marks[i].c_str())) + ".png";
      if (icon->getTexture() != picture) icon->loadTexture(picture, eng::TextureResType::Plist);
      icon->setVisible(true);
    } else {
      icon->setVisible(false);
    }
  }
}

void FightMenu::initHeadSpeedPanel(CreatureActor* c) {
  if (c->location > 4) return;
  HeadPanel* p = panelOf(c);
  if (!p || !p->speed) return;
  float start = static_cast<float>((c->turn - 1) * c->interval + c->clockBase);
  float progress = static_cast<float>(TimerHelper::fightTime()) - start;
  float span = static_cast<float>(c->interval + c->delay);
  if (span == 0) return;
  float percent = clampPercent(progress / span * 100);
  p->speed->setPercent(static_cast<float>(static_cast<int>(percent)));
}

void FightMenu::secondUpdate(float) {
  countdown -= 1;
  if (countdown > 0) {
    int minutes = static_cast<int>(countdown / 60.0);
    int seconds = countdown - 60 * minutes;
    if (timeLabel) timeLabel->setText(Helper::timeFormat(minutes, seconds));
    return;
  }
  if (timeLabel) timeLabel->setText("00:00");
  stopClock();
  fightTick = 0;
  TimerHelper::fightTime() = 0;
  finish(Outcome::kTimeout);
}

void FightMenu::x1_ButtonCallback(eng::Ref*, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  scheduler().setTimeScale(2.0f);
  selectSpeed(2);
  Helper::speedUp() = 2;
  emit(BattleEventKind::kSpeed, nullptr, 2);
}

void FightMenu::x2_ButtonCallback(eng::Ref*, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  scheduler().setTimeScale(3.0f);
  selectSpeed(3);
  Helper::speedUp() = 3;
  emit(BattleEventKind::kSpeed, nullptr, 3);
}

void FightMenu::x3_ButtonCallback(eng::Ref*, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  scheduler().setTimeScale(1.0f);
  selectSpeed(1);
  Helper::speedUp() = 1;
  emit(BattleEventKind::kSpeed, nullptr, 1);
}

void FightMenu::surrenderCallback(eng::Ref*, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  // Once a results menu is up the battle is over; a late tap must not end it twice.
  if (isOver()) return;
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  emit(BattleEventKind::kSurrender);
  stopClock();
  fightTick = 0;
  TimerHelper::fightTime() = 0;
  finish(Outcome::kSurrender);
}

bool FightMenu::setSpeed(int speed) {
  if (speed < 1 || speed > 3) return false;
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

void FightMenu::surrender() { surrenderCallback(surrenderButton, eng::TouchEventType::Ended); }

uint64_t FightMenu::frame() const { return eng::Director::shared().getTotalFrames() - startFrame_; }

void FightMenu::reviveTeam() {
  countdown = kTimeLimit;
  for (auto& c : *friends) {
    c->setHp(c->maxHp);
    if (c->view) c->view->setVisible(true);
    c->debuffs.clear();
    returnHome(c.get());
    loadHead(c.get());
    c->clockBase = 0;
    c->delay = 0;
    c->turn = 1;
  }
  friendsAlive = static_cast<int>(friends->size());
  for (auto& c : *enemies) {
    c->clockBase = 0;
    c->delay = 0;
    c->turn = 1;
  }
  outcome_ = Outcome::kNone;
  emit(BattleEventKind::kRevive, nullptr, LostMenu::countRevives(reviveMarks));
  if (!started_) {
    // Given up during the start animation: the clock never ran, so the paid revive starts it
    // (or the animation's end will, if it is still playing).
    if (!startArmature) startBattle();
    return;
  }
  if (started_) {
    scheduleUpdate();
    schedule([this](float dt) { secondUpdate(dt); }, 1.0f, kSecondKey);
    schedule([this](float dt) { attackUpdate(dt); }, 0, kAttackKey);
    scheduler().setTimeScale(static_cast<float>(currentSpeed() > 0 ? currentSpeed() : 1));
  }
}

void FightMenu::onExit() {
  eng::Layer::onExit();
  dispose();
}

void FightMenu::dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (friends) {
    for (auto& c : *friends) c->cancelSpeedRecover();
  }
  if (enemies) {
    for (auto& c : *enemies) c->cancelSpeedRecover();
  }
  for (auto& p : enemyPanels_) {
    if (p.panel) p.panel->setVisible(false);
  }
  unscheduleAllCallbacks();
  if (eng::Director* d = eng::Director::current()) d->getScheduler().setTimeScale(1.0f);
  if (surrenderButton) surrenderButton->setEnabled(false);
  attacker = nullptr;
  targetList = nullptr;
  attackMarker = nullptr;
  attackView_ = nullptr;
  attackArmature_ = nullptr;
  friends = nullptr;
  enemies = nullptr;
  removeAllChildren();
  uiLayerRef_ = nullptr;
  uiLayer = nullptr;
  fightPanel = nullptr;
  surrenderButton = x1Button = x2Button = x3Button = nullptr;
  widgets_.clear();
  timeLabel = nullptr;
  friendPanels_ = {};
  enemyPanels_ = {};
  ViewPopupHelper::removeFightAnimation();
  ViewPopupHelper::removeFightSound();
}
