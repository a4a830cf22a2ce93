#pragma once
// Screen tests on the headless engine: the game test environment (temporary store, offline)
// plus the game's resources on the search path, a fresh driver, recorded audio, and empty
// asset caches before and after.

#include <memory>

#include "engine/assets/armature_data.h"
#include "engine/assets/particle_system.h"
#include "engine/services/audio.h"
#include "engine/services/file_utils.h"
#include "engine/testing/test_driver.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "tests/game/data/game_test_env.h"

namespace gametest {

class UiTestEnv : public GameTestEnv {
 protected:
  void SetUp() override {
    GameTestEnv::SetUp();
    auto paths = eng::FileUtils::shared().searchPaths();
    paths.push_back(LONGGU_RESOURCES);
    eng::FileUtils::shared().setSearchPaths(paths);
    auto recording = std::make_unique<eng::RecordingAudio>();
    audio = recording.get();
    eng::AudioEngine::shared().setBackend(std::move(recording));
    eng::ArmatureDataManager::shared().removeAll();
    driver = std::make_unique<eng::TestDriver>();
    screen = eng::Layer::create();
    auto scene = eng::Scene::create();
    scene->setName("TestScene");
    scene->addChild(screen);
    driver->director().runWithScene(scene);
    driver->stepFrames(1);
  }

  void TearDown() override {
    screen.reset();
    driver.reset();
    eng::ArmatureDataManager::shared().removeAll();
    eng::AudioEngine::shared().setBackend(nullptr);
    audio = nullptr;
    GameTestEnv::TearDown();
  }

  // Only the test data folder: the game's layouts and descriptors are not found.
  void hideResources() { eng::FileUtils::shared().setSearchPaths({LONGGU_TEST_DATA, dir()}); }

  std::unique_ptr<eng::TestDriver> driver;
  eng::RefPtr<eng::Layer> screen;  // the opener: the running scene's only layer
  eng::RecordingAudio* audio = nullptr;
};

}  // namespace gametest
