#include "game/app/app_delegate.h"

#include "engine/services/audio.h"
#include "game/services/game_proxy.h"
#include "game/services/helper.h"
#include "game/services/timer_helper.h"

void AppDelegate::configureDisplay(eng::Director& director) {
  // The fixed-height policy is the director's own: 768 points fill the window's height.
  director.setWindowSize(director.getWindowSizeInPixels());
  director.setDisplayStats(false);
  director.setAnimationInterval(1.0 / 60);
  director.setDefaultPixelFormat(eng::PixelFormat::kRGBA4444);
  director.setClearColor({0, 0, 0, 0});
}

bool AppDelegate::applicationDidFinishLaunching() {
  eng::Director& director = eng::Director::shared();
  configureDisplay(director);
  IosHelper::start();
  // The player's own switches first; a platform asking for silence overrides them for this run.
  Helper::loadSoundSwitches();
  if (!CMCC::toJudgeMusic()) {
    Helper::isBackgroundMusic() = false;
    Helper::isEffect() = false;
    eng::AudioEngine::shared().backend().stopMusic();
    eng::AudioEngine::shared().backend().stopAllEffects();
  }
  if (firstScene_) {
    eng::RefPtr<eng::Scene> scene = firstScene_();
    if (!scene) return false;
    director.runWithScene(scene);
  }
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  eng::Director::shared().stopAnimation();
  eng::AudioEngine::shared().backend().pauseMusic();
  eng::AudioEngine::shared().backend().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
  eng::Director::shared().startAnimation();
  eng::AudioEngine::shared().backend().resumeMusic();
  eng::AudioEngine::shared().backend().resumeAllEffects();
  // Time passed in the background: every countdown is brought up to date from the server.
  TimerHelper::reRefType() = "All";
  TimerHelper::sharedTimerHelper()->reRefTime();
  IosHelper::resume();
}
