// The options screen through its buttons: which switch looks pressed, the click that only a
// switch-off is heard by, the switches kept in the store and honoured by the other screens,
// the about page, and the exit through the platform's dialog.

#include "game/screens/ui/option_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/services/settings_store.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/ui/exit_dialog.h"
#include "game/services/desktop_platform.h"
#include "game/services/game_proxy.h"
#include "tests/game/base/base_test_env.h"

namespace {

// Drives the options scene by tapping its widgets and checks, after a press, the Helper flags, the
// recorded audio calls and the focused buttons. The two flags are shared by the whole program, so
// openOptions sets both before it builds the scene. It then clears the recording, so that a count
// covers just the presses made since. The later tests follow a press further: into the settings
// store, on to the hub and chapter screens, and out to a platform object whose quit merely counts.
const char* const kClick = "playEffect music/menu/click.mp3";

class OptionMenuTest : public basetest::BaseEnv {
 protected:
  void SetUp() override {
    BaseEnv::SetUp();
    // True marks the tutorial as finished, so the hub and the chapter screen reached from here
    // place no overlay that would swallow the taps.
    storeProfile([](UserProfile& p) { p.isTutorial = true; });
  }

  // The flags have to be set before the scene is built, because the opening screen takes the
  // focused buttons from them. The recording is cleared last, so sounds made while opening are not
  // counted against the press under test.
  OptionMenu* openOptions(bool music, bool effects) {
    Helper::isBackgroundMusic() = music;
    Helper::isEffect() = effects;
    Helper::selectStage() = "OptionMenu";  // as the banner's options button leaves it
    OptionMenu* menu = open<OptionMenu>(OptionMenu::scene());
    audio->calls.clear();
    return menu;
  }
  // Counts by prefix, since find returns 0 only for a match at the start. "playMusic" therefore
  // counts a start of whatever tune, while "playMusic music/menu/mainBgm.mp3" narrows it to one.
  int count(const std::string& call) const {
    return static_cast<int>(std::count_if(audio->calls.begin(), audio->calls.end(),
                                          [&](const std::string& c) { return c.find(call) == 0; }));
  }
  bool focused(const std::string& button) const {
    return driver->widgetFocused("under_ImageView/" + button);
  }
};

TEST_F(OptionMenuTest, TheSwitchInForceIsFocusedWhenTheScreenOpens) {
  struct Case {
    bool music, effects;
  };
  // All four combinations run, so a pair of buttons that followed the other pair's flag would
  // show: {false, true} must focus musicClose_Button and effectOpen_Button together.
  for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(std::string("music ") + (c.music ? "on" : "off") + ", effects " +
                 (c.effects ? "on" : "off"));
    openOptions(c.music, c.effects);
    EXPECT_EQ(focused("musicOpen_Button"), c.music);
    EXPECT_EQ(focused("musicClose_Button"), !c.music);
    EXPECT_EQ(focused("effectOpen_Button"), c.effects);
    EXPECT_EQ(focused("effectClose_Button"), !c.effects);
    EXPECT_FALSE(driver->widgetShown("option_Panel/help_Button"));
    EXPECT_TRUE(driver->widgetShown("option_Panel/setting_Panel"));
    EXPECT_FALSE(driver->widgetShown("option_Panel/aboutUs_Panel"));
  }
}

TEST_F(OptionMenuTest, TheEffectsButtonsClickOnlyWhileEffectsWereOn) {
  struct Case {
    const char* what;
    bool effectsBefore;
    const char* button;
    bool effectsAfter;
    int clicks;
    int stopAll;
  };
  // The click follows the flag as it was before the press: both rows that begin with effects on
  // expect 1, both that begin with them off expect 0. stopAllEffects follows the button instead,
  // so the off button calls it even when effects are already off.
  const std::vector<Case> cases = {
      {"switching off is heard", true, "effectClose_Button", false, 1, 1},
      {"switching on is silent", false, "effectOpen_Button", true, 0, 0},
      {"on again while on clicks", true, "effectOpen_Button", true, 1, 0},
      {"off again while off is silent", false, "effectClose_Button", false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reopening for each row restores the starting flag and empties the recording, so the counts
    // of one row do not run into the next.
    openOptions(true, c.effectsBefore);
    ASSERT_TRUE(driver->tapWidget(std::string("under_ImageView/") + c.button))
        << driver->lastError();
    EXPECT_EQ(Helper::isEffect(), c.effectsAfter);
    EXPECT_EQ(count(kClick), c.clicks);
    EXPECT_EQ(count("stopAllEffects"), c.stopAll);
    EXPECT_EQ(focused("effectOpen_Button"), c.effectsAfter);
    EXPECT_EQ(focused("effectClose_Button"), !c.effectsAfter);
    // The switch stays usable for the next press.
    EXPECT_TRUE(driver->widgetTouchEnabled(std::string("under_ImageView/") + c.button));
  }
}

TEST_F(OptionMenuTest, TheMusicButtonsStopAndStartTheMenuMusic) {
  openOptions(true, true);
  ASSERT_TRUE(driver->tapWidget("under_ImageView/musicClose_Button"));
  EXPECT_FALSE(Helper::isBackgroundMusic());
  EXPECT_EQ(count("stopMusic"), 1);
  EXPECT_FALSE(audio->isMusicPlaying());
  EXPECT_TRUE(focused("musicClose_Button"));
  EXPECT_FALSE(focused("musicOpen_Button"));

  ASSERT_TRUE(driver->tapWidget("under_ImageView/musicOpen_Button"));
  EXPECT_TRUE(Helper::isBackgroundMusic());
  // Names the tune, so starting another piece of music would fail here even though music would be
  // playing.
  EXPECT_EQ(count("playMusic music/menu/mainBgm.mp3"), 1);
  EXPECT_TRUE(audio->isMusicPlaying());
  EXPECT_TRUE(focused("musicOpen_Button"));
  // Pressing "on" while the tune plays does not start it over.
  ASSERT_TRUE(driver->tapWidget("under_ImageView/musicOpen_Button"));
  // Counts over the whole test, as the recording was last cleared on opening: the first press gave
  // the 1 and the second adds nothing.
  EXPECT_EQ(count("playMusic"), 1);
}

TEST_F(OptionMenuTest, TheSwitchesAreKeptInTheStoreAndReadAtTheNextStart) {
  // Never set: both on.
  Helper::isBackgroundMusic() = false;
  // Both flags are forced to false first, so the true values below can only come from
  // loadSoundSwitches falling back to its default.
  Helper::isEffect() = false;
  Helper::loadSoundSwitches();
  EXPECT_TRUE(Helper::isBackgroundMusic());
  EXPECT_TRUE(Helper::isEffect());

  openOptions(true, true);
  ASSERT_TRUE(driver->tapWidget("under_ImageView/musicClose_Button"));
  ASSERT_TRUE(driver->tapWidget("under_ImageView/effectClose_Button"));
  // On disk, not only pending: a kill now keeps them.
  std::string value, error;
  ASSERT_TRUE(eng::SettingsStore::shared().readOnDisk(Helper::kMusicSwitchKey, value, error))
      << error;
  // The read above covers the music key alone; an empty pending list shows that the effects switch
  // is not waiting to be written either.
  EXPECT_EQ(eng::SettingsStore::shared().pendingCount(), 0u);
  EXPECT_EQ(eng::SettingsStore::shared().getBool(Helper::kMusicSwitchKey), false);
  EXPECT_EQ(eng::SettingsStore::shared().getBool(Helper::kEffectSwitchKey), false);

  Helper::isBackgroundMusic() = true;  // a new run starts with both on ...
  Helper::isEffect() = true;
  Helper::loadSoundSwitches();  // ... and the start-up reads the player's choice
  EXPECT_FALSE(Helper::isBackgroundMusic());
  EXPECT_FALSE(Helper::isEffect());

  ASSERT_TRUE(driver->tapWidget("under_ImageView/effectOpen_Button"));
  // Set against the stored value again, so that the true expected below proves a read. Music must
  // stay off: saving one switch leaves the other's stored value alone.
  Helper::isEffect() = false;
  Helper::loadSoundSwitches();
  EXPECT_TRUE(Helper::isEffect());
  EXPECT_FALSE(Helper::isBackgroundMusic());
}

TEST_F(OptionMenuTest, SwitchedOffSoundsStaySilentOnTheOtherScreens) {
  openOptions(true, true);
  ASSERT_TRUE(driver->tapWidget("under_ImageView/musicClose_Button"));
  ASSERT_TRUE(driver->tapWidget("under_ImageView/effectClose_Button"));
  // Switching effects off while they were on plays one click, which would otherwise be counted in
  // the playEffect check at the end.
  audio->calls.clear();
  // The banner leads to the hub: no click, no hub music; the gate's tap is silent too.
  ASSERT_TRUE(driver->tapWidget("underButton_Panel/mainCastle_Button")) << driver->lastError();
  driver->stepSeconds(1);
  ASSERT_EQ(driver->runningSceneName(), "MainMenu");
  ASSERT_TRUE(driver->tapWidget("level_Button"));
  driver->stepSeconds(1);
  EXPECT_EQ(driver->runningSceneName(), "ChapterMenu");
  EXPECT_EQ(count("playEffect"), 0);
  EXPECT_EQ(count("playMusic"), 0);
}

TEST_F(OptionMenuTest, TheAboutPageAndBack) {
  // Effects start off here, so both page changes must be silent, as the last check confirms.
  openOptions(true, false);
  ASSERT_TRUE(driver->tapWidget("option_Panel/aboutUs_Button"));
  EXPECT_TRUE(driver->widgetShown("option_Panel/aboutUs_Panel"));
  EXPECT_FALSE(driver->widgetShown("option_Panel/setting_Panel"));
  EXPECT_NE(driver->widgetText("about_TextArea").find("龙骨"), std::string::npos);
  ASSERT_TRUE(driver->tapWidget("option_Panel/option_Button"));
  EXPECT_FALSE(driver->widgetShown("option_Panel/aboutUs_Panel"));
  EXPECT_TRUE(driver->widgetShown("option_Panel/setting_Panel"));
  EXPECT_EQ(count("playEffect"), 0) << "effects are off";
}

TEST_F(OptionMenuTest, TheExitAsksThroughThePlatformAndEndsOnlyOnYes) {
  int quits = 0;
  DesktopPlatform::Options o;
  o.dataFolder = dir();
  o.user = std::string("exit_tester");
  // The question is put up inside the running scene, which is what lets the driver read its label
  // and tap its buttons.
  o.ask = askOverRunningScene;
  // Stands in for the real quit, so the test process carries on and can see how often it was asked
  // to end.
  o.quit = [&] { ++quits; };
  DesktopPlatform platform(o);
  GameProxy::install(&platform);

  // "No" goes first because quits is kept across both passes: it must still be 0 after the
  // refusal, then 1 after the consent.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    openOptions(true, true);
    ASSERT_TRUE(driver->tapWidget("option_Panel/logout_Button")) << driver->lastError();
    driver->stepSeconds(0.6);
    EXPECT_EQ(driver->widgetText("note_Label"), DesktopPlatform::kExitQuestion);
    // Checked while the question is still open: pressing the exit button alone must not quit.
    EXPECT_EQ(quits, 0);
    ASSERT_TRUE(driver->tapWidget(yes ? "confirm_Button" : "cancel_Button")) << driver->lastError();
    driver->stepSeconds(0.6);
    EXPECT_EQ(quits, yes ? 1 : 0);
    EXPECT_EQ(driver->runningSceneName(), "OptionMenu");
  }
  // The proxy was handed the address of a local object, so it is cleared before that object goes
  // out of scope.
  GameProxy::install(nullptr);
}

}  // namespace
