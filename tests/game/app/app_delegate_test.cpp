/*
 * Drives the application's launch, background and foreground calls against the test driver's
 * director. The delegate is given a function that makes the first scene; launching runs that
 * scene, and fails when the function returns null. The background test also works on shared audio,
 * HTTP and timer state, which it must put back before it ends.
 */
#include "game/app/app_delegate.h"

#include <gtest/gtest.h>

#include "engine/services/audio.h"
#include "engine/services/http_client.h"
#include "engine/testing/test_driver.h"
#include "game/services/timer_helper.h"

namespace {

TEST(AppDelegate, LaunchConfiguresDisplayAndRunsFirstScene) {
  eng::TestDriver driver;
  AppDelegate app([] {
    auto scene = eng::Scene::create();
    scene->setName("First");
    return scene;
  });
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  eng::Director& d = driver.director();
  EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60);
  EXPECT_FALSE(d.isDisplayStats());
  EXPECT_EQ(d.getDefaultPixelFormat(), eng::PixelFormat::kRGBA4444);
  eng::Color4B clear = d.getClearColor();
  // The channels are added as ints and cannot wrap, so a sum of 0 means that all four are 0.
  EXPECT_EQ(clear.r + clear.g + clear.b + clear.a, 0);
  driver.stepFrames(1);
  EXPECT_EQ(driver.runningSceneName(), "First");
}

TEST(AppDelegate, LaunchFailsWithoutAScene) {
  eng::TestDriver driver;
  AppDelegate app([] { return eng::RefPtr<eng::Scene>(); });
  EXPECT_FALSE(app.applicationDidFinishLaunching());
}

TEST(AppDelegate, BackgroundStopsLoopAndPausesSound) {
  eng::TestDriver driver;
  auto rec = std::make_unique<eng::RecordingAudio>();
  // The audio engine takes ownership below, so this plain pointer is kept to read the calls. It is
  // used only before the backend is replaced at the end.
  eng::RecordingAudio* audio = rec.get();
  eng::AudioEngine::shared().setBackend(std::move(rec));
  AppDelegate app;
  app.applicationDidEnterBackground();
  EXPECT_FALSE(driver.director().isAnimating());
  app.applicationWillEnterForeground();
  EXPECT_TRUE(driver.director().isAnimating());
  EXPECT_EQ(audio->calls, (std::vector<std::string>{"pauseMusic", "pauseAllEffects", "resumeMusic",
                                                    "resumeAllEffects"}));
  // The foreground asks the server for the time again, for every countdown.
  EXPECT_EQ(TimerHelper::reRefType(), "All");
  EXPECT_EQ(eng::HttpClient::shared().pending(), 1);
  // The request is finished before the client shuts down, and the timer state is reset after that,
  // so a late reply cannot write into the fresh state.
  eng::HttpClient::shared().waitIdle();
  eng::HttpClient::shared().shutdown();
  TimerHelper::state() = TimerState{};
  eng::AudioEngine::shared().setBackend(nullptr);
}

}  // namespace
