/*
 * Builds the hub screen and leads from it to the building popups, the PvP menu, the gifts and
 * other scenes. initLayer loads two layouts, a background and a main one, and places animations,
 * ready markers and the current tutorial step on them, using the saved profile and the shared
 * screenstate values. Touches on a building pass through its handler, which plays an effect while
 * pressed and opens the popup on release. A one-second timer keeps the markers and idle animations
 * going, and leaveTo ends it all when another scene takes over.
 */
#include "game/screens/base/main_menu.h"

#include "engine/assets/armature.h"
#include "engine/assets/particle_system.h"
#include "engine/core/director.h"
#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/ui_layer.h"
#include "game/model/records.h"
#include "game/model/user_profile.h"
#include "game/rules/buildings.h"
#include "game/screens/base/castle_menu.h"
#include "game/screens/base/flag_menu.h"
#include "game/screens/base/mine_menu.h"
#include "game/screens/base/nest_menu.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/campaign/chapter_menu.h"
#include "game/screens/creatures/fuse_menu.h"
#include "game/screens/pvp/pvp_menu.h"
#include "game/screens/screen_state.h"
#include "game/screens/screens.h"
#include "game/screens/shop/every_day_menu.h"
#include "game/screens/shop/gift_menu.h"
#include "game/screens/tap.h"
#include "game/screens/ui/placeholder_art.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/pvp_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

using Event = eng::TouchEventType;

// The building handlers take the touch event as an int, so that tutorial9ClickCallback can also
// call one directly; this turns it back.
Event asEvent(int e) { return static_cast<Event>(e); }

// A widget that is not there counts as standing at (0, 0), which lets initLayer work out positions
// without a check at each one.
eng::Vec2 positionOf(const eng::Node* n) { return n ? n->getPosition() : eng::Vec2{}; }

}  // namespace

eng::RefPtr<eng::Scene> MainMenu::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<MainMenu> MainMenu::create() {
  auto layer = eng::make<MainMenu>();
  layer->init();
  return layer;
}

bool MainMenu::init() {
  setName(kName);
  ViewPopupHelper::initMenuAnimation("MainMenu");
  initLayer();
  return true;
}

std::string MainMenu::initBuilding(int level, const std::string& name) {
  return rules::buildingPictureWidget(level, name);
}

eng::Widget* MainMenu::mainWidget(const std::string& name) const { return widgets_.get(name); }

// Built on first use and then shared by every hub created later; the widgets found for one hub are
// kept in its own bgWidgets_.
const kit::WidgetTable<MainMenu>& MainMenu::bgWidgetTable() {
  static const kit::WidgetTable<MainMenu> table(
      "MainBgMenu", {{"island_ImageView", "ImageView"}, {"hill_ImageView", "ImageView"}});
  return table;
}

const kit::WidgetTable<MainMenu>& MainMenu::widgetTable() {
  // Names with a slash reach a child through its button, since names such as canBuild_ImageView
  // occur under five buttons. The building and hero entries carry no handler here: they need press
  // and cancel as well as release, and get those from hookBuilding.
  static const kit::WidgetTable<MainMenu> table = [] {
    using Entry = kit::WidgetTable<MainMenu>::Entry;
    // The gate locks and clicks by itself; the gift opens over the hub, which stays usable.
    std::vector<Entry> e = {{"level_Button", "Button", &MainMenu::btnLevelCallback, {false, false}},
                            {"level_Button/pve_ImageView", "ImageView"},
                            {"hero_Button", "Button"},
                            {"hero_Button/hero_ImageView", "ImageView"},
                            {"gift_Button", "Button", &MainMenu::btnGiftCallback, {false, true}},
                            {"mail_Button", "Button"},
                            {"activity_Button", "Button"},
                            {"tutorial_ImageView1", "ImageView"},
                            {"tutorial_ImageView2", "ImageView"}};
    // Each building adds nine entries: its button, three markers and five grade pictures, such as
    // mine_Button/mine3_ImageView. Unlike the popup's table there is no grade 0.
    for (const char* b : {"castle", "flag", "fuse", "mine", "nest"}) {
      const std::string button = std::string(b) + "_Button";
      e.push_back({button, "Button"});
      for (const char* marker : {"canBuild_ImageView", "levelUp_ImageView", "noBuild_ImageView"})
        e.push_back({button + "/" + marker, "ImageView"});
      for (int grade = 1; grade <= 5; ++grade)
        e.push_back({button + "/" + b + std::to_string(grade) + "_ImageView", "ImageView"});
    }
    return kit::WidgetTable<MainMenu>("MainMenu", std::move(e));
  }();
  return table;
}

eng::Widget* MainMenu::buildingButton(const std::string& name) const {
  return mainWidget(name + "_Button");
}

// The pointer handed back is borrowed: `layer` owns the armature. Without a layer nothing would
// hold it once this returns, so callers that use the result must pass one.
eng::Armature* MainMenu::newArmature(const std::string& name, eng::Node* layer, eng::Vec2 at) {
  auto armature = eng::Armature::create(name);
  armature->setPosition(at);
  if (layer) layer->addChild(armature);
  return armature.get();
}

// Passes the raw touch events on to `handler`, so the handler itself must pick out press, cancel
// and release. The captured button is the one that carries the listener. A button missing from the
// layout is skipped.
void MainMenu::hookBuilding(const char* button, void (MainMenu::*handler)(eng::Widget*, int)) {
  eng::Widget* b = mainWidget(button);
  if (!b) return;
  b->setPressedActionEnabled(true);
  b->addTouchEventListener([this, b, handler](eng::Ref*, eng::TouchEventType type) {
    (this->*handler)(b, static_cast<int>(type));
  });
}

// The order of the steps matters. Widgets are loaded before their positions are read, the ready
// markers exist before checkBuilding looks them up by tag, and the banner exists before a tutorial
// step searches it for a hint.
void MainMenu::initLayer() {
  // 1. The hub's music, unless some music already plays.
  if (!eng::AudioEngine::shared().backend().isMusicPlaying())
    Helper::soundManagerBgSound("music/menu/mainBgm.mp3", screenstate::musicOn());

  // 2. The two layouts, their buttons.
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  const eng::Size win = eng::Director::shared().getWinSize();
  auto bg = eng::UILayer::create();
  bg->setName("MainBgMenu_UILayer");
  bg->setPosition(offset, 0);
  addChild(bg, 0);
  bgLayer_ = bg.get();
  bgRoot_ = bgWidgetTable().load(this, bg.get(), bgWidgets_);
  auto main = eng::UILayer::create();
  main->setName("MainMenu_UILayer");
  main->setPosition(offset, 0);
  addChild(main, 0);
  mainLayer_ = main.get();
  mainRoot_ = widgetTable().load(this, main.get(), widgets_);

  hookBuilding("castle_Button", &MainMenu::btnCastleCallback);
  hookBuilding("flag_Button", &MainMenu::btnFlagCallback);
  hookBuilding("fuse_Button", &MainMenu::btnFuseCallback);
  hookBuilding("mine_Button", &MainMenu::btnMineCallback);
  hookBuilding("nest_Button", &MainMenu::btnNestCallback);
  hookBuilding("hero_Button", &MainMenu::btnHeroMenuCallback);
  for (const char* name : {"level_Button", "gift_Button", "mail_Button", "activity_Button"})
    if (eng::Widget* b = mainWidget(name)) b->setPressedActionEnabled(true);
  // These two get no handler from the table or from hookBuilding, so they are switched off.
  for (const char* off : {"activity_Button", "mail_Button"})
    if (eng::Widget* b = mainWidget(off)) b->setEnabled(false);

  // 3. The PvP hall and the gate stand where their buttons' hidden pictures are.
  eng::Widget* hero = mainWidget("hero_Button");
  if (eng::Widget* picture = mainWidget("hero_Button/hero_ImageView")) {
    // The picture only marks the place. Its position is relative to its button, so the two are
    // added: a button at (100, 200) with a picture at (10, 20) puts the armature at (110, 220).
    // This holds across layers because both UI layers have the same offset.
    picture->setVisible(false);
    pvpArmature_ =
        newArmature("animation_main_pvp", bgLayer_, positionOf(picture) + positionOf(hero));
    pvpArmature_->getAnimation()->play("animation_main_pvp", 0);
  }
  eng::Widget* gate = mainWidget("level_Button");
  if (eng::Widget* picture = mainWidget("level_Button/pve_ImageView")) {
    picture->setVisible(false);
    doorArmature_ =
        newArmature("animation_main_door", bgLayer_, positionOf(picture) + positionOf(gate));
    doorArmature_->getAnimation()->play("animation_main_door");
  }

  // 4. The buildings' idle animations; each joins the scene once its building stands.
  auto hideOnEnd = [this](eng::Armature* a, eng::MovementEventType type, const std::string&) {
    // Only COMPLETE hides the armature; other movement events leave it showing.
    if (type == eng::MovementEventType::COMPLETE) removeEventCallFunc(a);
  };
  // These four are held by members, so they stay alive without a parent while their building is
  // not built.
  castleArmature_ = eng::Armature::create("animation_main_castle");
  fuseArmature_ = eng::Armature::create("animation_main_fuse");
  mineArmature_ = eng::Armature::create("animation_main_mine");
  nestArmature_ = eng::Armature::create("animation_main_nest");
  for (auto* a :
       {castleArmature_.get(), fuseArmature_.get(), mineArmature_.get(), nestArmature_.get()}) {
    // They start hidden and show up when buildingAnimation picks them.
    a->setVisible(false);
    a->getAnimation()->setMovementEventCallFunc(hideOnEnd);
  }

  // 5. The bottom banner; back from the fusion's creature picker the fusion popup reopens.
  const bool fromFuse = screenstate::selectStage() == "FuseMenu";
  // The old stage has to be read into fromFuse before this line overwrites it; the other way
  // round, the return from the picker would go unnoticed.
  screenstate::selectStage() = "MainMenu";
  auto under = UnderBannerMenu::create();
  addChild(under);
  underBanner_ = under.get();
  if (fromFuse) {
    // Back from the fusion's creature picker: the popup stands again at once.
    auto fuse = FuseMenu::create();
    // The tag marks a popup as open, which keeps the flag, fuse, mine, nest and PvP handlers from
    // opening a second one.
    fuse->setTag(kPopupTag);
    // Over the ready markers and the animations added after it.
    addChild(fuse, kReopenedPopupZ);
  }

  // 6. Built buildings' animations on their layers.
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // An armature left out here has no parent, so playing it in buildingAnimation draws nothing.
  if (profile->buildingCastle > 0) bgLayer_->addChild(castleArmature_);
  if (profile->buildingFuse > 0) mainLayer_->addChild(fuseArmature_);
  if (profile->buildingMine > 0) mainLayer_->addChild(mineArmature_);
  if (profile->buildingNest > 0) mainLayer_->addChild(nestArmature_);

  // 7. The ready markers of the mine and the nest.
  struct Tips {
    const char* button;
    int tag;
    // Both conditions count: the recovery time must have run out and the building must stand, so
    // an unbuilt mine shows no marker even with a time of 0.
    bool ready;
  } tips[] = {
      {"mine_Button", kMineTipsTag,
       screenstate::mineRecoverTime() <= 0 && profile->buildingMine > 0},
      {"nest_Button", kNestTipsTag,
       screenstate::nestRecoverTime() <= 0 && profile->buildingNest > 0},
  };
  for (const Tips& t : tips) {
    // The marker is added to the hub itself, not to a shifted UI layer, so the offset goes in by
    // hand. With an offset of 20, a button at (300, 200) puts its marker at (370, 170).
    eng::Vec2 at = positionOf(mainWidget(t.button)) + eng::Vec2(offset + 50, -30);
    eng::Armature* marker = newArmature("animation_main_mine_tips", this, at);
    // checkBuilding and bgAnimationUpdate find the marker again by this tag. It keeps playing
    // while hidden, so they only have to switch its visibility.
    marker->setTag(t.tag);
    marker->setVisible(false);
    marker->getAnimation()->play("animation_main_mine_tips");
    if (t.ready) marker->setVisible(true);
  }

  // 8. The waving flag, hidden when its movement ends; shown only once the flag stands.
  eng::Vec2 flagAt = positionOf(mainWidget("flag_Button")) + eng::Vec2(-8, 80);
  flagArmature_ = newArmature("animation_main_flag", bgLayer_, flagAt);
  flagArmature_->getAnimation()->play("animation_main_flag");
  flagArmature_->getAnimation()->setMovementEventCallFunc(hideOnEnd);
  flagArmature_->setVisible(profile->buildingFlag > 0);

  // 9. Each building's look.
  struct Look {
    const char* name;
    int level;
    int base;
  } looks[] = {{"castle", profile->buildingCastle, buildingrow::kCastle},
               {"flag", profile->buildingFlag, buildingrow::kFlag},
               {"fuse", profile->buildingFuse, buildingrow::kFuse},
               {"mine", profile->buildingMine, buildingrow::kMine},
               {"nest", profile->buildingNest, buildingrow::kNest}};
  for (const Look& l : looks)
    checkBuilding(buildingButton(l.name), *profile, l.level, l.name, l.base);

  // 10. The hub's tutorial steps.
  struct Step {
    // The tutorial index at which the step appears; the four values differ, so at most one step
    // fits.
    int index;
    // Includes the screen offset because the hot spot is added to the hub, not to a shifted UI
    // layer.
    eng::Vec2 centre;
    eng::Size size;
    float pointer;
    // Tells which layout holds the hint picture: the bottom banner's when true, the hub's own when
    // false.
    bool banner;
    const char* hint;
    void (MainMenu::*callback)(eng::Node*);
  } steps[] = {
      {0,
       {offset + 391, 48},
       {89, 87},
       0,
       true,
       "tutorial_ImageView1",
       &MainMenu::tutorial0ClickCallback},
      {5,
       {offset + 463, 171},
       {139, 101},
       0,
       false,
       "tutorial_ImageView1",
       &MainMenu::tutorial5ClickCallback},
      {9,
       {offset + 45, 202},
       {99, 101},
       -15,
       false,
       "tutorial_ImageView2",
       &MainMenu::tutorial9ClickCallback},
      {13,
       {offset + 262, 52},
       {70, 96},
       0,
       true,
       "tutorial_ImageView2",
       &MainMenu::tutorial13ClickCallback},
  };
  for (const Step& s : steps) {
    if (screenstate::tutorialIndex() != s.index) continue;
    // Copied so that the lambda holds the member pointer by value; `steps` is gone by the time the
    // player taps.
    auto callback = s.callback;
    TutorialHelper::addTutorialToStage(
        this, [this, callback](eng::Node* sender) { (this->*callback)(sender); }, s.centre, s.size,
        1, s.pointer);
    eng::Widget* root = s.banner ? underBanner_->getRootWidget() : mainRoot_;
    if (eng::Widget* hint = root ? eng::seekWidgetByName(root, s.hint) : nullptr)
      hint->setVisible(true);
    // The index moves on as soon as the step is shown, not when it is tapped: step 5 leaves 6
    // behind, so a hub built again later does not show it a second time.
    screenstate::tutorialIndex() = s.index + 1;
    break;
  }

  // 12. The bird over the base, the motes over the hub.
  auto bird = ViewPopupHelper::addBird(positionOf(hero), positionOf(mainWidget("castle_Button")));
  bgLayer_->addChild(bird);
  ViewPopupHelper::addParticles(mainLayer_, {win.width / 2, 0}, "Particles/mainMenu_effect.plist");

  // 13. Markers and idle animations every second.
  schedule([this](float dt) { bgAnimationUpdate(dt); }, 1.0f, eng::kRepeatForever, 1.0f,
           kBgAnimationKey);

  // 14. A new day's reward opens over the hub.
  if (screenstate::takeAfterDay()) addChild(EveryDayMenu::create(), kDailyRewardZ);

  // 15. Back from a PvP result: the PvP menu opens again, once.
  if (PvpHelper::isPvpMenu()) {
    PvpHelper::isPvpMenu() = false;
    openPvpMenu();
  }
}

void MainMenu::openPvpMenu() {
  // One tagged popup at a time. If the fusion popup was reopened during initLayer, a PvP menu
  // asked for by the last step of initLayer is not opened either.
  if (getChildByTag(kPopupTag)) return;
  auto menu = PvpMenu::create();
  menu->setTag(kPopupTag);
  ViewPopupHelper::popupShow(menu->getUILayer());
  addChild(menu);
}

// Brings one building's button in line with `level` by hiding the markers and pictures first and
// then showing what buildingLook asks for. initLayer runs it for all five buildings, and
// BuildingMenu runs it again when its hammer is done.
void MainMenu::checkBuilding(eng::Widget* button, const UserProfile& profile, int level,
                             const std::string& nameIn, int base) {
  if (!button) return;
  std::string name = nameIn;
  // Only ever turns the marker on; bgAnimationUpdate turns it off once a recovery time is running
  // again.
  if (name == "mine" && level > 0 && screenstate::mineRecoverTime() <= 0)
    if (eng::Node* m = getChildByTag(kMineTipsTag)) m->setVisible(true);
  if (name == "nest" && level > 0 && screenstate::nestRecoverTime() <= 0)
    if (eng::Node* m = getChildByTag(kNestTipsTag)) m->setVisible(true);
  // BuildingMenu passes this name when the flag has just reached level 1. The armature made by
  // initLayer was hidden at level 0, so a new, visible one is put up. The name then returns to
  // "flag", which the picture names below are built from.
  if (name == "flagLevel1") {
    name = "flag";
    eng::Vec2 at = button->getPosition() + eng::Vec2(-8, 80);
    flagArmature_ = newArmature("animation_main_flag", bgLayer_, at);
    flagArmature_->getAnimation()->play("animation_main_flag");
    flagArmature_->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType type, const std::string&) {
          if (type == eng::MovementEventType::COMPLETE) removeEventCallFunc(a);
        });
  }
  // Markers from the earlier level must go first, since the code below only shows things.
  // Otherwise a level-up marker would stay after an upgrade whose next level is not yet open.
  for (const char* marker : {"canBuild_ImageView", "levelUp_ImageView"})
    if (eng::Widget* w = button->getChildByName(marker)) w->setVisible(false);
  if (eng::Widget* w = button->getChildByName("noBuild_ImageView")) w->setEnabled(false);
  // A new grade replaces the old picture: only the level's own picture shows.
  for (int grade = 1; grade <= 5; ++grade)
    if (eng::Widget* w = button->getChildByName(name + std::to_string(grade) + "_ImageView"))
      w->setVisible(false);

  // Row base + level + 1 describes the level to be reached, so level 0 reads the row of level 1.
  // At the top level it is null.
  const BuildingBaseData* next =
      level < rules::kBuildingMaxLevel ? Helper::buildingData(base + level + 1) : nullptr;
  const rules::BuildingLook look = rules::buildingLook(level, profile.userLevel, name, next);
  if (look.canBuild)
    if (eng::Widget* w = button->getChildByName("canBuild_ImageView")) w->setVisible(true);
  if (look.levelUp)
    if (eng::Widget* w = button->getChildByName("levelUp_ImageView")) w->setVisible(true);
  // An empty picture name leaves all grade pictures hidden.
  if (!look.picture.empty()) {
    if (eng::Widget* w = button->getChildByName(look.picture)) w->setVisible(true);
    noteBuildingLevel(name, level);
  }
}

// Returns false when the event has been dealt with here and the caller should stop, true when the
// caller should go on. True covers every event but press and cancel, so callers still test for
// Ended. The effect is kept in touchParticles_, which the flag, fuse, mine and nest share.
bool MainMenu::menuClick(eng::Node* layer, eng::Vec2 point, const std::string& file, int event) {
  switch (asEvent(event)) {
    case Event::Began:
      touchParticles_ = ViewPopupHelper::addParticles(layer, point, file);
      return false;
    case Event::Cancelled:
      // The parent check skips an effect that has already left its layer.
      if (touchParticles_ && touchParticles_->getParent()) touchParticles_->removeFromParent();
      touchParticles_ = nullptr;
      return false;
    default:
      return true;
  }
}

// Handles its events without menuClick, because the castle's effect repeats while the button is
// held: one burst on press, then one every half second from castleUpdate. An unbuilt castle shows
// no effect but still opens its popup on release, where it can be built.
void MainMenu::btnCastleCallback(eng::Widget* sender, int event) {
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  const bool built = profile->buildingCastle > 0;
  switch (asEvent(event)) {
    case Event::Began:
      if (built) {
        // The effects get a layer of their own, made on the first press and found by tag after
        // that, so a cancel can clear them all without touching the rest of mainLayer_.
        if (!mainLayer_->getChildByTag(kCastleLayerTag)) {
          auto layer = eng::UILayer::create();
          layer->setTag(kCastleLayerTag);
          mainLayer_->addChild(layer);
          castleLayer_ = layer.get();
        }
        ViewPopupHelper::addParticles(castleLayer_, sender->getPosition() + eng::Vec2(-20, 80),
                                      "Particles/castle_effect.plist");
        schedule([this](float dt) { castleUpdate(dt); }, 0.5f, kCastleKey);
      }
      break;
    case Event::Cancelled:
      if (built) {
        unschedule(kCastleKey);
        if (castleLayer_) castleLayer_->removeAllChildren();
      }
      break;
    case Event::Ended: {
      // Stops the repeating effect before the popup covers the castle. It runs whether or not the
      // castle is built.
      unschedule(kCastleKey);
      screens::clickSound();
      auto popup = CastleMenu::create();
      ViewPopupHelper::popupShow(popup->getUILayer());
      addChild(popup);
      break;
    }
    default:
      break;
  }
}

void MainMenu::castleUpdate(float) {
  eng::Widget* castle = buildingButton("castle");
  if (!castle || !castleLayer_) return;
  // Scatters the bursts above the castle's position: u = 0.25 and v = 0.5 shift one by (-25, 100).
  const float u = Helper::getRandom(100) / 100, v = Helper::getRandom(100) / 100;
  ViewPopupHelper::addParticles(castleLayer_,
                                castle->getPosition() + eng::Vec2(u * 100 - 50, v * 100 + 50),
                                "Particles/castle_effect.plist");
}

// Makes the popup and tags it, which is what the callers check before they get here. The castle
// does not come this way; its handler opens its popup directly.
void MainMenu::openPopup(const char* which, eng::Widget*) {
  const std::string name = which;
  eng::RefPtr<BuildingMenu> popup;
  // Turns false only for the nest while the profile's isTutorial is false. That value goes with
  // the tutorial still running, the reverse of what the name suggests, and btnNestCallback reads
  // it the same way.
  bool popIn = true;
  if (name == "flag") {
    popup = FlagMenu::create();
  } else if (name == "mine") {
    popup = MineMenu::create();
  } else if (name == "fuse") {
    popup = FuseMenu::create();
  } else if (name == "nest") {
    popup = NestMenu::create();
    // While the tutorial runs the nest stands at once, under the tutorial's next hot spot.
    popIn = UserProfileManager::loadProfile()->isTutorial;
  }
  // Reached when `which` is none of the four names; the hub stays as it was.
  if (!popup) {
    eng::log("MainMenu: the %s popup is not part of this build", which);
    return;
  }
  popup->setTag(kPopupTag);
  if (popIn) ViewPopupHelper::popupShow(popup->getUILayer());
  addChild(popup);
}

// The pattern for the flag, fuse, mine and nest: do nothing while a popup is open, let menuClick
// play the press effect if the building stands, and open the popup on release only. For an unbuilt
// building menuClick is not called, but release still opens the popup so that it can be built.
void MainMenu::btnFlagCallback(eng::Widget* sender, int event) {
  if (getChildByTag(kPopupTag)) return;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (profile->buildingFlag > 0 && !menuClick(bgLayer_, sender->getPosition() + eng::Vec2(0, 20),
                                              "Particles/flag_effect.plist", event))
    return;
  if (asEvent(event) != Event::Ended) return;
  // The release ends the press effect here, because menuClick removes it only on a cancel.
  if (touchParticles_ && touchParticles_->getParent()) touchParticles_->removeFromParent();
  touchParticles_ = nullptr;
  screens::clickSound();
  openPopup("flag", sender);
}

void MainMenu::btnFuseCallback(eng::Widget* sender, int event) {
  if (getChildByTag(kPopupTag)) return;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (profile->buildingFuse > 0 &&
      !menuClick(mainLayer_, sender->getPosition(), "Particles/fuse_effect.plist", event))
    return;
  if (asEvent(event) != Event::Ended) return;
  if (touchParticles_ && touchParticles_->getParent()) touchParticles_->removeFromParent();
  touchParticles_ = nullptr;
  screens::clickSound();
  // Cleared before the popup is created, so no creature chosen earlier on another screen is left
  // in the shared state.
  screenstate::selectCreature() = nullptr;
  openPopup("fuse", sender);
}

void MainMenu::btnMineCallback(eng::Widget* sender, int event) {
  if (getChildByTag(kPopupTag)) return;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (profile->buildingMine > 0 &&
      !menuClick(mainLayer_, sender->getPosition(), "Particles/mine_effect.plist", event))
    return;
  if (asEvent(event) != Event::Ended) return;
  if (touchParticles_ && touchParticles_->getParent()) touchParticles_->removeFromParent();
  touchParticles_ = nullptr;
  screens::clickSound();
  openPopup("mine", sender);
}

// `sender` may be null, since tutorial9ClickCallback passes on whatever buildingButton finds. It
// is tested before its position is read, and the popup opens without it.
void MainMenu::btnNestCallback(eng::Widget* sender, int event) {
  if (getChildByTag(kPopupTag)) return;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (profile->buildingNest > 0 && sender &&
      !menuClick(mainLayer_, sender->getPosition(), "Particles/nest_effect.plist", event))
    return;
  if (asEvent(event) != Event::Ended) return;
  // With isTutorial false the tutorial is still running, so its hot spot is taken off the hub
  // before the popup goes up.
  if (!profile->isTutorial) TutorialHelper::removeTutorial(this);
  if (profile->isTutorial) {
    if (touchParticles_ && touchParticles_->getParent()) touchParticles_->removeFromParent();
    touchParticles_ = nullptr;
  }
  openPopup("nest", sender);
}

// Without a scene it returns before anything is changed, so the hub keeps running. Callers build
// the scene as an argument, so it already exists when selectStage gets its new value; a scene that
// reads the stage while being built still sees the old one.
void MainMenu::leaveTo(const std::string& stage, eng::RefPtr<eng::Scene> scene) {
  if (!scene) {
    eng::log("MainMenu: no screen \"%s\" in this build", stage.c_str());
    return;
  }
  // Makes btnLevelCallback ignore further taps during the transition.
  leaving_ = true;
  // Ends the one-second timer and any castle effect still repeating, so neither works on a hub
  // that is being replaced.
  unscheduleAllCallbacks();
  screenstate::selectStage() = stage;
  ViewPopupHelper::sceneTransition(scene);
}

void MainMenu::btnLevelCallback(eng::Node* sender) {
  if (leaving_) return;
  if (auto* w = dynamic_cast<eng::Widget*>(sender)) w->setTouchEnabled(false);
  screens::clickSound();
  leaveTo("ChapterMenu", ChapterMenu::scene());
}

// While pressed, the hall's usual armature is hidden and a click armature stands 20 above its
// position. Cancel and release both undo that swap; only release goes on to openPvpMenu, which
// refuses if a tagged popup is open.
void MainMenu::btnHeroMenuCallback(eng::Widget*, int event) {
  if (!pvpArmature_) return;
  switch (asEvent(event)) {
    case Event::Began:
      pvpClick_ = newArmature("animation_main_pvp_click", bgLayer_,
                              pvpArmature_->getPosition() + eng::Vec2(0, 20));
      pvpClick_->getAnimation()->play("animation_main_pvp_click");
      pvpArmature_->setVisible(false);
      break;
    case Event::Cancelled:
      if (pvpClick_) pvpClick_->removeFromParent();
      pvpClick_ = nullptr;
      pvpArmature_->setVisible(true);
      break;
    case Event::Ended:
      screens::clickSound();
      pvpArmature_->setVisible(true);
      if (pvpClick_) pvpClick_->removeFromParent();
      pvpClick_ = nullptr;
      openPvpMenu();
      break;
    default:
      break;
  }
}

// The gift popup carries no kPopupTag, so the building handlers do not count it as an open popup.
void MainMenu::btnGiftCallback(eng::Node*) {
  auto gifts = GiftMenu::create();
  ViewPopupHelper::popupShow(gifts->getUILayer());
  addChild(gifts, kDailyRewardZ);
}
void MainMenu::btnMailCallback(eng::Node*) {}
void MainMenu::btnActivityCallback(eng::Node*) {}

// Hides a marker once its building is recovering again, for example after the mine's time was set
// from 0 to 3600. Showing a marker is left to initLayer and checkBuilding.
void MainMenu::bgAnimationUpdate(float) {
  if (screenstate::nestRecoverTime() > 0)
    if (eng::Node* m = getChildByTag(kNestTipsTag)) m->setVisible(false);
  if (screenstate::mineRecoverTime() > 0)
    if (eng::Node* m = getChildByTag(kMineTipsTag)) m->setVisible(false);
  buildingAnimation();
}

void MainMenu::buildingAnimation() {
  // The result is cut to a whole number: 0 to 3 pick a building in the order of the list below,
  // anything else replays the PvP hall.
  const int r = static_cast<int>(Helper::getRandom(5));
  struct Idle {
    eng::Armature* armature;
    const char* movement;
    const char* button;
    eng::Vec2 lift;
  } idles[] = {{castleArmature_.get(), "animation_main_castle", "castle_Button", {0, 40}},
               {fuseArmature_.get(), "animation_main_fuse", "fuse_Button", {0, 60}},
               {mineArmature_.get(), "animation_main_mine", "mine_Button", {0, 60}},
               {nestArmature_.get(), "animation_main_nest", "nest_Button", {0, 45}}};
  if (r >= 0 && r < 4) {
    const Idle& i = idles[r];
    // Made visible again each time because the end of the last run hid it. A pick of 2 plays the
    // mine's animation 60 above its button.
    i.armature->setVisible(true);
    i.armature->getAnimation()->play(i.movement);
    i.armature->setPosition(positionOf(mainWidget(i.button)) + i.lift);
    return;
  }
  if (pvpArmature_) pvpArmature_->getAnimation()->play("animation_main_pvp", 0);
}

// Despite its name it only hides the armature. The node stays where it is, so buildingAnimation
// can show and play it again.
void MainMenu::removeEventCallFunc(eng::Armature* armature) {
  if (armature) armature->setVisible(false);
}

// The hot spot is disabled first, so a second tap during the transition cannot start it again. The
// other tutorial handlers begin the same way.
void MainMenu::tutorial0ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  screens::clickSound();
  leaveTo("TeamMenu", screens::sceneNamed("TeamMenu"));
}

// The stage is recorded as "LevelMenu" although the scene opened is ChapterMenu's;
// btnLevelCallback opens the same scene under the stage "ChapterMenu".
void MainMenu::tutorial5ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  screens::clickSound();
  leaveTo("LevelMenu", ChapterMenu::scene());
}

// Acts as if the nest button had been released. No press came before it, so no touch effect is
// started, and menuClick lets Ended through to open the popup.
void MainMenu::tutorial9ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  btnNestCallback(buildingButton("nest"), static_cast<int>(Event::Ended));
}

void MainMenu::tutorial13ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  // Has to come before sceneNamed below, so that the new scene does not start with a creature
  // selected earlier.
  screenstate::selectCreature() = nullptr;
  screens::clickSound();
  leaveTo("FeedMenu", screens::sceneNamed("FeedMenu"));
}
