// Popups, panels, the touch blocker, particles, the fade, the bird and the per-screen assets.

#include "game/screens/ui/view_popup_helper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/armature.h"
#include "engine/assets/particle_system.h"
#include "engine/core/director.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_layer.h"
#include "tests/game/ui/ui_test_env.h"

namespace {

using Popups = gametest::UiTestEnv;

// A popup as the screens build it: a layer holding a UI layer.
struct Popup {
  // Both layers exist before the constructor body links them, since member initialisers run first.
  // The struct holds its own references, so a test can still ask popup for its parent after the
  // screen has dropped it.
  eng::RefPtr<eng::Layer> popup = eng::Layer::create();
  eng::RefPtr<eng::UILayer> ui = eng::UILayer::create();
  Popup() { popup->addChild(ui); }
};

// Half a second is stepped as 30 single frames, which takes a frame as a sixtieth of a second, so
// that the scale can be sampled after each one.
TEST_F(Popups, PopupShowOvershootsThenSettlesAtFullSizeInHalfASecond) {
  Popup p;
  screen->addChild(p.popup);
  ViewPopupHelper::popupShow(p.ui.get());
  // Checked before a frame has run: the scale must be zero at once, or the popup could be drawn at
  // full size for a moment before it grows.
  EXPECT_EQ(p.ui->getScale(), 0);
  float largest = 0;
  for (int frame = 0; frame < 30; ++frame) {
    driver->stepFrames(1);
    // The peak has to be caught on the way, because a final scale of 1 looks the same with or
    // without an overshoot.
    largest = std::max(largest, p.ui->getScale());
  }
  EXPECT_GT(largest, 1.0f) << "a back-out ease overshoots";
  EXPECT_FLOAT_EQ(p.ui->getScale(), 1.0f);
  EXPECT_EQ(p.ui->getNumberOfRunningActions(), 0u);
}

TEST_F(Popups, PopupHiddenOnTheUiLayerRemovesTheWholePopupAfterHalfASecond) {
  Popup p;
  int ticks = 0;
  // The probe runs on the UI layer, a child of the popup, so ticks going on after the removal
  // would show that cleanup stopped at the popup and missed its children.
  p.ui->schedule([&](float) { ++ticks; }, 0, "probe");
  screen->addChild(p.popup);
  driver->stepFrames(1);
  ViewPopupHelper::popupHidden(p.ui.get());

  driver->stepSeconds(0.4);
  EXPECT_EQ(p.popup->getParent(), screen.get());
  EXPECT_LT(p.ui->getScale(), 1.0f);
  // 0.4 s and 0.1 s make up the half second; the extra frame leaves room for a removal that falls
  // on the frame after the scaling ends.
  driver->stepSeconds(0.1);
  driver->stepFrames(1);
  EXPECT_EQ(p.popup->getParent(), nullptr) << "the popup, not only its UI layer, goes";
  EXPECT_EQ(screen->getChildrenCount(), 0u);
  const int ticksAtRemoval = ticks;
  driver->stepFrames(10);
  EXPECT_EQ(ticks, ticksAtRemoval) << "removal cleans up the popup's callbacks";
}

TEST_F(Popups, PanelsSlideInToZeroAndOutToMinus400ThenAreDisabled) {
  auto ui = eng::UILayer::create();
  auto panel = eng::Layout::create();
  panel->setName("slide_Panel");
  // x is 37 rather than 0 so that the later checks show the slides changing y alone: (37, -400) to
  // (37, 0) and back.
  panel->setPosition(37, -400);
  ui->addWidget(panel);
  screen->addChild(ui);

  ViewPopupHelper::popupShowPanel(panel.get());
  driver->stepSeconds(0.5);
  EXPECT_EQ(panel->getPosition(), (eng::Vec2{37, 0}));
  EXPECT_TRUE(panel->isEnabled());

  ViewPopupHelper::popupHiddenPanel(panel.get());
  // The panel must still be enabled 0.4 s into the slide: disabling belongs to the end of the
  // movement, and a helper that did it at the start would fail here.
  driver->stepSeconds(0.4);
  EXPECT_TRUE(panel->isEnabled());
  driver->stepSeconds(0.1);
  driver->stepFrames(1);
  EXPECT_EQ(panel->getPosition(), (eng::Vec2{37, -400}));
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_EQ(panel->getParent() != nullptr, true) << "a hidden panel stays in the tree";
}

TEST_F(Popups, NothingUnderTheBlockerReceivesATouch) {
  int events = 0;
  auto ui = eng::UILayer::create();
  auto button = eng::Button::create("UI/test/button.png");
  button->setName("under_Button");
  button->setPosition(512, 384);
  button->setSize({200, 100});
  button->addTouchEventListener([&](eng::Ref*, eng::TouchEventType) { ++events; });
  ui->addWidget(button);
  screen->addChild(ui);
  driver->stepFrames(1);
  // These two checks stop the test on failure, because the zero events expected under the blocker
  // would prove nothing if the button could not be tapped at all.
  ASSERT_TRUE(driver->tapWidget("under_Button"));
  ASSERT_GT(events, 0) << "the button takes taps without a blocker";

  events = 0;
  ViewPopupHelper::unTouch(screen.get());
  eng::Node* blocker = screen->getChildByTag(ViewPopupHelper::kUnTouchTag);
  ASSERT_NE(blocker, nullptr);
  ASSERT_NE(dynamic_cast<eng::UILayer*>(blocker), nullptr);
  for (eng::Vec2 at : {eng::Vec2{512, 384}, eng::Vec2{1, 1}, eng::Vec2{1023, 767}}) driver->tap(at);
  // A scripted tap names what took the touch instead of pressing it.
  EXPECT_FALSE(driver->pressWidget("under_Button"));
  EXPECT_NE(driver->lastError().find("\"under_Button\" would not get the touch at its centre"),
            std::string::npos)
      << driver->lastError();
  EXPECT_FALSE(driver->tapWidget("under_Button"));
  EXPECT_EQ(events, 0);

  screen->removeChildByTag(ViewPopupHelper::kUnTouchTag);
  driver->stepFrames(1);
  ASSERT_TRUE(driver->tapWidget("under_Button"));
  EXPECT_GT(events, 0);
}

TEST_F(Popups, ParticlesGoInANewBatchAndOnlyTheLastBatchIsRemoved) {
  eng::ParticleBatchNode* first =
      ViewPopupHelper::addParticles(screen.get(), {512, 0}, "Particles/mainMenu_effect.plist");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getParent(), screen.get());
  EXPECT_EQ(first->getPosition(), (eng::Vec2{512, 0}));
  EXPECT_EQ(first->getCapacity(), 500);
  EXPECT_EQ(first->getChildrenCount(), 1u);
  EXPECT_EQ(ViewPopupHelper::batch().get(), first);

  auto other = eng::Layer::create();
  screen->addChild(other);
  eng::ParticleBatchNode* second =
      ViewPopupHelper::addParticles(other.get(), {10, 20}, "Particles/castle_effect.plist");
  // batch() holds a single batch, so the second call replaces first there; first stays on its
  // layer and is out of reach of removeParticles, as the last check confirms.
  EXPECT_EQ(ViewPopupHelper::batch().get(), second);

  ViewPopupHelper::removeParticles(screen.get(), 7);  // not the last batch's layer: nothing
  EXPECT_EQ(first->getParent(), screen.get());
  ViewPopupHelper::removeParticles(other.get(), 7);
  EXPECT_EQ(second->getParent(), nullptr);
  EXPECT_EQ(first->getParent(), screen.get());
}

TEST_F(Popups, SceneTransitionFadesForHalfASecond) {
  auto next = eng::Scene::create();
  next->setName("NextScene");
  ViewPopupHelper::sceneTransition(next);
  driver->stepFrames(1);
  EXPECT_TRUE(driver->director().isInTransition());
  driver->stepSeconds(0.5);
  EXPECT_FALSE(driver->director().isInTransition());
  EXPECT_EQ(driver->runningSceneName(), "NextScene");
}

TEST_F(Popups, TheBirdFliesItsSplineInFiveSecondsThenRestsThreeAndStartsOver) {
  // The assets must be loaded first: the MainMenu list brings in the bird armature, and the
  // isPlaceholder check shows that addBird found it.
  ViewPopupHelper::initMenuAnimation("MainMenu");
  const eng::Vec2 from{100, 300}, to{700, 500};
  auto bird = ViewPopupHelper::addBird(from, to);
  EXPECT_EQ(bird->getArmatureName(), "bird");
  EXPECT_EQ(bird->getAnimation()->getCurrentMovementID(), "bird_fly");
  EXPECT_FALSE(bird->isPlaceholder());
  EXPECT_EQ(bird->getPosition(), from);
  screen->addChild(bird);

  // Timeline from here: 2.5 + 2.5 = 5.0 s ends the flight, 2.9 more gives 7.9 s, still inside the
  // 3 s rest, and 0.2 more gives 8.1 s, a tenth of a second into the next flight.
  driver->stepSeconds(2.5);
  EXPECT_NE(bird->getPosition(), from);
  driver->stepSeconds(2.5);
  EXPECT_NEAR(bird->getPositionX(), to.x, 0.01);
  EXPECT_NEAR(bird->getPositionY(), to.y, 0.01);
  driver->stepSeconds(2.9);
  EXPECT_NEAR(bird->getPositionX(), to.x, 0.01) << "rests at the end";
  driver->stepSeconds(0.2);
  // From (100, 300) to (700, 500) is about 632 units, so a tenth of a second of a five-second
  // flight covers roughly 13 at an even pace. The limit of 20 allows for that while ruling out a
  // bird still resting at the end.
  EXPECT_LT((bird->getPosition() - from).length(), 20) << "flies the loop again";
  EXPECT_TRUE(bird->getAnimation()->isPlaying()) << "the flight movement loops";
}

// --- Screen assets ---------------------------------------------------------------------------

bool loaded(const std::string& file) {
  return eng::ArmatureDataManager::shared().isFileLoaded(file);
}

TEST_F(Popups, EachScreenLoadsItsArmaturesAfterThePurge) {
  struct Case {
    const char* screen;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {"FightMenu",
       {"animation/win/win.ExportJson", "animation/levelUp/levelUp.ExportJson",
        "animation/lost/lost.ExportJson"}},
      {"MainMenu",
       {"animation/animation_main_flag/animation_main_flag.ExportJson",
        "animation/bird_fly/bird.ExportJson", "animation/draw/draw.ExportJson",
        "animation/feed_pointeffect/feed_pointeffect.ExportJson"}},
      {"LoginMenu",
       {"animation/logo_flash/logoflash.ExportJson", "animation/opening/loginMenu.ExportJson"}},
      {"LevelMenu", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    // Registers a minimal armature under a made-up file name on each pass, so that the purge has
    // something to remove for every screen.
    eng::ArmatureDataManager::shared().addArmatureFileInfoFromText(
        "stale.ExportJson",
        R"({"armatures":[{"name":"stale","movements":[{"name":"m","length":1}]}]})");
    ViewPopupHelper::initMenuAnimation(c.screen);
    EXPECT_FALSE(loaded("stale.ExportJson")) << "the caches are purged first";
    for (const auto& file : c.files) EXPECT_TRUE(loaded(file)) << file;
    // Only what the screen lists, and every file it lists is real content.
    for (const auto& file : ViewPopupHelper::menuArmatureFiles(c.screen)) {
      if (file.find("fighting_") != std::string::npos ||
          file.find("/attack/") != std::string::npos || file.find("/hurt/") != std::string::npos ||
          file.find("/drop/") != std::string::npos)
        continue;  // the battle's own effects are the battle's content
      EXPECT_TRUE(loaded(file)) << file;
    }
    EXPECT_EQ(eng::ArmatureDataManager::shared().loadedFiles().size() <=
                  ViewPopupHelper::menuArmatureFiles(c.screen).size(),
              true);
  }
}

TEST_F(Popups, MainMenuRegistersTheDrawAnimationAgainAfterDroppingIt) {
  ViewPopupHelper::initMenuAnimation("MainMenu");
  EXPECT_TRUE(loaded("animation/draw/draw.ExportJson"));
  auto draw = eng::Armature::create("draw");
  EXPECT_FALSE(draw->isPlaceholder());
  EXPECT_TRUE(draw->getAnimation()->hasMovement("Animation1"));
  EXPECT_EQ(ViewPopupHelper::menuArmatureFiles("MainMenu").size(), 16u);
}

TEST_F(Popups, AnUnknownScreenOnlyPurges) {
  ViewPopupHelper::initMenuAnimation("MainMenu");
  // Without loaded files at this point, the empty lists expected below would hold even if nothing
  // was purged.
  ASSERT_FALSE(eng::ArmatureDataManager::shared().loadedFiles().empty());
  ViewPopupHelper::initMenuAnimation("ChapterMenu");
  EXPECT_TRUE(eng::ArmatureDataManager::shared().loadedFiles().empty());
  EXPECT_TRUE(eng::ArmatureDataManager::shared().armatureNames().empty());
}

TEST_F(Popups, MenuSoundsArePreloadedInOrderAndTheHubMusicStarts) {
  ViewPopupHelper::initMenuSoundLoad();
  const auto& calls = audio->calls;
  // The 23 leading calls are 2 tracks, 1 click, 12 stage tracks, 7 effects and the start of the
  // hub music. The min keeps the copy inside the log when fewer calls were recorded, so a short
  // log fails the comparison instead of being read past its end.
  std::vector<std::string> head(calls.begin(), calls.begin() + std::min<size_t>(calls.size(), 23));
  std::vector<std::string> expected = {"preloadMusic music/menu/mainBgm.mp3",
                                       "preloadMusic music/menu/levelBgm.mp3",
                                       "preloadEffect music/menu/click.mp3"};
  for (int i = 1; i <= 12; ++i)
    expected.push_back("preloadMusic music/menu/stage" + std::to_string(i) + ".mp3");
  for (const char* e :
       {"addAbility", "buyCreature", "evolution", "sellCreature", "win", "hurt", "lost"})
    expected.push_back(std::string("preloadEffect music/menu/") + e + ".mp3");
  expected.push_back("playMusic music/menu/mainBgm.mp3 loop");
  EXPECT_EQ(head, expected);

  // 55 creature sounds follow the 23 menu calls, 78 in all. A wrong size stops the test here
  // because the next line indexes calls[23].
  ASSERT_EQ(calls.size(), expected.size() + 55);
  EXPECT_EQ(calls[expected.size()], "preloadEffect music/creature/simonking.mp3");
  EXPECT_EQ(calls.back(), "preloadEffect music/creature/wolfknightAttack.mp3");
  EXPECT_NE(
      std::find(calls.begin(), calls.end(), "preloadEffect music/creature/entropyAlienAttack.mp3"),
      calls.end());
}

TEST_F(Popups, HubMusicStaysOffWhenMusicIsSwitchedOff) {
  Helper::isBackgroundMusic() = false;
  ViewPopupHelper::initMenuSoundLoad();
  // rfind with position 0 can match only at the very start, so this is a prefix test; the
  // preloadMusic entries are still allowed.
  for (const auto& call : audio->calls) EXPECT_EQ(call.rfind("playMusic", 0), std::string::npos);
}

TEST_F(Popups, TheBattleSoundsAreUnloadedExactlyAsPreloaded) {
  ViewPopupHelper::initFightSoundLoad();
  ViewPopupHelper::removeFightSound();
  const auto& calls = audio->calls;
  ASSERT_EQ(calls.size(), 110u);
  // Entry i is a preload and entry 55 + i its unload, so both halves must run in the same order.
  // substr(14) drops the 13 letters of the verb and the space after it, which leaves the path.
  for (size_t i = 0; i < 55; ++i) {
    ASSERT_EQ(calls[i].rfind("preloadEffect ", 0), 0u);
    EXPECT_EQ("unloadEffect " + calls[i].substr(14), calls[55 + i]);
  }
}

}  // namespace
