/*
 * Animates popups and panels and swaps the asset caches from one screen to the next. A popup is a
 * node owning a UI layer: popupShow scales the inner layer in, popupHidden scales it out and then
 * remove takes away the parent. Panels slide instead and stay in the tree, disabled. The lists
 * drive both the loading in initMenuAnimation and the lookups menuArmatureFiles and
 * menuSpriteSheets, so the two must be kept in step. initMenuAnimation has to run before a screen
 * builds its armatures, since it empties the armature data first. The latest particle batch sits
 * in the session.
 */
#include "game/screens/ui/view_popup_helper.h"

#include "engine/actions/ease.h"
#include "engine/actions/instant.h"
#include "engine/actions/interval.h"
#include "engine/actions/spline.h"
#include "engine/assets/armature.h"
#include "engine/assets/armature_data.h"
#include "engine/assets/particle_system.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_layer.h"
#include "game/services/helper.h"

namespace {

// The lookups return references, so the empty answer for an unlisted name needs an object that
// outlives the call.
const std::vector<std::string> kNone;

const std::vector<std::string> kFightMenuArmatures = {
    "animation/win/win.ExportJson",
    "animation/levelUp/levelUp.ExportJson",
    "animation/lost/lost.ExportJson",
};

// The hub drops the draw data right after the flag and registers it again further down.
const std::string kDrawArmature = "animation/draw/draw.ExportJson";

// The flag must stay first: initMenuAnimation loads front() on its own, drops the draw data and
// then loads the rest from index 1.
const std::vector<std::string> kMainMenuArmatures = {
    "animation/animation_main_flag/animation_main_flag.ExportJson",
    "animation/bird_fly/bird.ExportJson",
    "animation/animation_main_castle/animation_main_castle.ExportJson",
    "animation/animation_main_door/animation_main_door.ExportJson",
    "animation/animation_main_fuse/animation_main_fuse.ExportJson",
    "animation/animation_main_mine/animation_main_mine.ExportJson",
    "animation/animation_main_nest/animation_main_nest.ExportJson",
    "animation/animation_main_pvp/animation_main_pvp.ExportJson",
    "animation/animation_main_pvp_click/animation_main_pvp_click.ExportJson",
    "animation/animation_main_mine_tips/animation_main_mine_tips.ExportJson",
    "animation/refresh_monster/refresh_monster.ExportJson",
    "animation/refresh_UI/refresh_UI.ExportJson",
    kDrawArmature,
    "animation/hammer_build/hammer_build.ExportJson",
    "animation/round/round.ExportJson",
    "animation/feed_pointeffect/feed_pointeffect.ExportJson",
};

const std::vector<std::string> kLoginMenuArmatures = {
    "animation/logo_flash/logoflash.ExportJson",
    "animation/opening/loginMenu.ExportJson",
};

const std::vector<std::string> kFightMenuSheets = {"other.plist", "head.plist"};
const std::vector<std::string> kMainMenuSheets = {"head.plist", "other.plist"};
const std::vector<std::string> kLevelMenuSheets = {"head.plist"};
const std::vector<std::string> kFightSheets = {"skill_head.plist", "skill_name.plist"};

const std::vector<std::string> kFightArmatures = {
    "animation/fighting_skill/fighting_skill.ExportJson",
    "animation/fighting_antiinjury/fighting_antiinjury.ExportJson",
    "animation/fighting_aoe/fighting_aoe.ExportJson",
    "animation/fighting_knockback/fighting_knockback.ExportJson",
    "animation/fighting_lastone/fighting_lastone.ExportJson",
    "animation/fighting_localaoe/fighting_localaoe.ExportJson",
    "animation/fighting_minhp/fighting_minhp.ExportJson",
    "animation/fighting_redusespeed/fighting_redusespeed.ExportJson",
    "animation/fighting_slowdown/fighting_slowdown.ExportJson",
    "animation/fighting_start/fighting_start.ExportJson",
    "animation/hurt/hurt.ExportJson",
    "animation/attack/attack.ExportJson",
    "animation/drop/drop.ExportJson",
};

// Turns each short name into a path, "dragon" giving "music/creature/dragonAttack.mp3". The
// simonking sound has no "Attack" in its name, so it is entered as a full path.
std::vector<std::string> makeFightSounds() {
  static const char* kAttackers[] = {
      "bombarddragon", "darkdragon",   "dragon",        "firedragon",    "mechanicdragon",
      "pterosaur",     "shadowdragon", "tyrannosaurus", "artemis",       "damocles",
      "ironshield",    "lol",          "omahawk",       "quantumdragon", "ultimateweapon",
      "chakra",        "chronos",      "pinocchio",     "piying",        "scarface",
      "shadowkiller",  "striker",      "ultima",        "animals",       "earthshaker",
      "frostspirit",   "soulseeker",   "spartan",       "starspirit",    "variant",
      "warp",          "corpse",       "corpseking",    "deatheater",    "deathlord",
      "devourer",      "eater",        "entropyAlien",  "walker",        "alien",
      "azrael",        "catface",      "chariot",       "dogface",       "galio",
      "giant",         "hercules",     "juliet",        "knight",        "machetes",
      "romeo",         "templar",      "vuvuzela",      "wolfknight"};
  std::vector<std::string> sounds = {"music/creature/simonking.mp3"};
  for (const char* x : kAttackers)
    sounds.push_back(std::string("music/creature/") + x + "Attack.mp3");
  return sounds;
}

void addSheets(const std::vector<std::string>& sheets) {
  auto& cache = eng::SpriteFrameCache::shared();
  for (const auto& sheet : sheets) {
    // A missing or broken sheet is logged by the cache; the screen still runs with placeholders.
    cache.addSpriteFramesWithFile(sheet);
  }
}

void addArmatures(const std::vector<std::string>& files) {
  auto& data = eng::ArmatureDataManager::shared();
  for (const auto& file : files) data.addArmatureFileInfo(file);
}

}  // namespace

int ViewPopupHelper::horizontalOffset() {
  // A 1280 wide window gives 128 and a 1024 wide one 0. Halves are cut toward zero, so 1365 gives
  // 170, and a window narrower than 1024 gives a negative offset.
  return static_cast<int>((eng::Director::shared().getWinSize().width - 1024) / 2);
}

void ViewPopupHelper::popupShow(eng::Node* layer) {
  if (!layer) return;
  // The ease starts from the current scale, so it is set to 0 first. The end is 1 whatever scale
  // the layer had before, with a short overshoot on the way.
  layer->setScale(0);
  layer->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kPopupTime, 1)));
}

// Pass the UI layer inside the popup, not the popup itself: the given layer shrinks, but its
// parent is what gets removed at the end.
void ViewPopupHelper::popupHidden(eng::Node* layer) {
  if (!layer) return;
  // The action manager keeps the layer alive while the sequence runs; removing the popup early
  // (with clean-up) stops the sequence, so the call never sees a dead layer.
  layer->runAction(
      eng::Sequence::create(eng::EaseBackIn::create(eng::ScaleTo::create(kPopupTime, 0)),
                            eng::CallFunc::create([layer] { remove(layer); })));
}

void ViewPopupHelper::remove(eng::Node* node) {
  if (!node) return;
  // Looked up at the time of the call, so a layer already taken out of its popup only leads to a
  // log line and nothing is removed.
  eng::Node* popup = node->getParent();
  if (!popup) {
    eng::log("ViewPopupHelper::remove: %s has no popup above it", node->getName().c_str());
    return;
  }
  popup->removeFromParentAndCleanup(true);
}

void ViewPopupHelper::popupShowPanel(eng::Node* layout) {
  if (!layout) return;
  // Unlike popupShow this sets no starting point: the panel slides from where it stands, which is
  // y = -400 after popupHiddenPanel. Its x is read once, when the slide starts.
  layout->runAction(eng::EaseBackOut::create(
      eng::MoveTo::create(kPopupTime, eng::Vec2(layout->getPositionX(), 0))));
}

// The panel is not taken out of the tree, so its owner can slide it in again; popupShowPanel does
// not enable it, so that has to be done separately.
void ViewPopupHelper::popupHiddenPanel(eng::Node* layout) {
  if (!layout) return;
  layout->runAction(
      eng::Sequence::create(eng::EaseBackIn::create(eng::MoveTo::create(
                                kPopupTime, eng::Vec2(layout->getPositionX(), -400))),
                            eng::CallFunc::create([layout] { removePanel(layout); })));
}

void ViewPopupHelper::removePanel(eng::Node* node) {
  if (!node) return;
  // A widget has one switch for this; another kind of node is hidden and loses its touch handlers,
  // which must be registered again before it can be used once more.
  if (auto* widget = dynamic_cast<eng::Widget*>(node)) {
    widget->setEnabled(false);
  } else {
    node->setVisible(false);
    node->removeAllTouchHandlers();
  }
}

// Does not look for a cover already there, so a second call adds a second one with the same tag.
// The caller takes the cover away through kUnTouchTag.
void ViewPopupHelper::unTouch(eng::Node* layer) {
  if (!layer) return;
  auto blocker = eng::UILayer::create();
  blocker->setTouchEnabled(true);
  auto cover = eng::Layout::create();
  cover->setName("unTouch_Panel");
  cover->setTouchEnabled(true);
  cover->setSize(eng::Director::shared().getWinSize());
  blocker->addWidget(cover);
  layer->addChild(blocker, 0, kUnTouchTag);
}

eng::ParticleBatchNode* ViewPopupHelper::addParticles(eng::Node* layer, eng::Vec2 point,
                                                      const std::string& file) {
  if (!layer) return nullptr;
  auto system = eng::ParticleSystem::create(file);
  // The batch draws its particles with one texture, so the system is created first and lends its
  // own. The position goes on the batch, and the system moves with it.
  auto made = eng::ParticleBatchNode::create(system->getTexture(), kParticleBatchCapacity);
  made->addChild(system);
  made->setPosition(point);
  layer->addChild(made);
  // The session's reference and the layer both hold the batch, so the plain pointer returned stays
  // valid while either does. An earlier batch stays on its layer but can no longer be reached
  // through batch().
  batch() = made;
  return made.get();
}

void ViewPopupHelper::removeParticles(eng::Node* layer, int /*tag*/) {
  if (!layer || !batch()) return;
  // The batch may have been replaced by a later addParticles on another layer, so it is removed
  // only from its own parent. The session keeps its reference afterwards, and the same check stops
  // a repeated call.
  if (batch()->getParent() == layer) layer->removeChild(batch().get(), true);
}

void ViewPopupHelper::sceneTransition(const eng::RefPtr<eng::Scene>& scene) {
  if (!scene) return;
  eng::Director::shared().replaceSceneWithFade(scene, kPopupTime);
}

// Needs the bird's armature data, which initMenuAnimation loads for "MainMenu". The caller has to
// add the returned bird to a node to show it.
eng::RefPtr<eng::Armature> ViewPopupHelper::addBird(eng::Vec2 from, eng::Vec2 to) {
  auto bird = eng::Armature::create("bird");
  bird->getAnimation()->play("bird_fly");
  bird->setPosition(from);
  // The first legs are fixed steps from the start: from (0, 0) the bird passes (100, 100), (200,
  // 150) and (300, 200) before heading for `to`.
  std::vector<eng::Vec2> path = {from, from + eng::Vec2(100, 100), from + eng::Vec2(200, 150),
                                 from + eng::Vec2(300, 200), to};
  // One round is 5 s of flight and 3 s of waiting, 8 s in all. The points are absolute, so the
  // next round begins at `from` again.
  bird->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::CardinalSplineTo::create(5, path, 0), eng::DelayTime::create(3))));
  return bird;
}

// Armature data are dropped whether used or not, while textures and frames still in use survive.
// Armatures created after this need their files loaded again.
void ViewPopupHelper::removeUnuseCahe() {
  eng::ArmatureDataManager::shared().removeAll();
  eng::TextureCache::shared().removeUnusedTextures();
  eng::SpriteFrameCache::shared().removeUnusedSpriteFrames();
}

const std::vector<std::string>& ViewPopupHelper::menuArmatureFiles(const std::string& name) {
  // Built once, on the first call, with the battle's files before the result screens' files, the
  // order in which initMenuAnimation adds them.
  static const std::vector<std::string> fight = [] {
    std::vector<std::string> all = kFightArmatures;
    all.insert(all.end(), kFightMenuArmatures.begin(), kFightMenuArmatures.end());
    return all;
  }();
  if (name == "FightMenu") return fight;
  if (name == "MainMenu") return kMainMenuArmatures;
  if (name == "LoginMenu") return kLoginMenuArmatures;
  return kNone;
}

// "LoginMenu" has no sheets and falls through to the empty list, just as "LevelMenu" does in
// menuArmatureFiles.
const std::vector<std::string>& ViewPopupHelper::menuSpriteSheets(const std::string& name) {
  static const std::vector<std::string> fight = [] {
    std::vector<std::string> all = kFightSheets;
    all.insert(all.end(), kFightMenuSheets.begin(), kFightMenuSheets.end());
    return all;
  }();
  if (name == "FightMenu") return fight;
  if (name == "MainMenu") return kMainMenuSheets;
  if (name == "LevelMenu") return kLevelMenuSheets;
  return kNone;
}

void ViewPopupHelper::initMenuAnimation(const std::string& name) {
  // Purging comes before loading; the other way round, the armature data just added would be
  // thrown away. A name matching no branch below gets the purge alone.
  removeUnuseCahe();
  if (name == "FightMenu") {
    initFightAnimation();
    addSheets(kFightMenuSheets);
    addArmatures(kFightMenuArmatures);
  } else if (name == "MainMenu") {
    addSheets(kMainMenuSheets);
    auto& data = eng::ArmatureDataManager::shared();
    data.addArmatureFileInfo(kMainMenuArmatures.front());
    data.removeArmatureFileInfo(kDrawArmature);
    // Starts at 1 because the flag is already loaded. The draw file is among the rest, so its data
    // are back when the loop ends.
    for (size_t i = 1; i < kMainMenuArmatures.size(); ++i)
      data.addArmatureFileInfo(kMainMenuArmatures[i]);
  } else if (name == "LoginMenu") {
    addArmatures(kLoginMenuArmatures);
  } else if (name == "LevelMenu") {
    addSheets(kLevelMenuSheets);
  }
}

void ViewPopupHelper::initMenuSoundLoad() {
  auto& audio = eng::AudioEngine::shared().backend();
  audio.preloadMusic("music/menu/mainBgm.mp3");
  audio.preloadMusic("music/menu/levelBgm.mp3");
  audio.preloadEffect("music/menu/click.mp3");
  // One track per chapter, from stage1.mp3 to stage12.mp3; a further chapter needs this bound
  // raised to have its music preloaded.
  for (int chapter = 1; chapter <= 12; ++chapter)
    audio.preloadMusic("music/menu/stage" + std::to_string(chapter) + ".mp3");
  for (const char* effect : {"music/menu/addAbility.mp3", "music/menu/buyCreature.mp3",
                             "music/menu/evolution.mp3", "music/menu/sellCreature.mp3",
                             "music/menu/win.mp3", "music/menu/hurt.mp3", "music/menu/lost.mp3"}) {
    audio.preloadEffect(effect);
  }
  // Comes after the preloads, so the track is requested before it is started. The result of
  // isBackgroundMusic is handed on with it rather than tested here.
  Helper::soundManagerBgSound("music/menu/mainBgm.mp3", Helper::isBackgroundMusic());
  initFightSoundLoad();
}

const std::vector<std::string>& ViewPopupHelper::fightArmatureFiles() { return kFightArmatures; }

const std::vector<std::string>& ViewPopupHelper::fightSoundFiles() {
  // Built on first use and then shared by initFightSoundLoad and removeFightSound, so exactly the
  // effects that were preloaded are the ones unloaded.
  static const std::vector<std::string> sounds = makeFightSounds();
  return sounds;
}

void ViewPopupHelper::initFightAnimation() {
  addArmatures(kFightArmatures);
  addSheets(kFightSheets);
}

void ViewPopupHelper::removeFightAnimation() {}

void ViewPopupHelper::initFightSoundLoad() {
  auto& audio = eng::AudioEngine::shared().backend();
  for (const auto& sound : fightSoundFiles()) audio.preloadEffect(sound);
}

// Counterpart of initFightSoundLoad. initMenuSoundLoad also preloads these effects, so after this
// call they are no longer preloaded for the next battle until one of the two runs again.
void ViewPopupHelper::removeFightSound() {
  auto& audio = eng::AudioEngine::shared().backend();
  for (const auto& sound : fightSoundFiles()) audio.unloadEffect(sound);
}
