#pragma once
// Screen tests of the base and the campaign on the real data tables and layouts: the UI test
// environment with the game's five data files loaded, a stored profile the test shapes, and
// helpers to open a screen and let its fade and pop-ins finish.

#include <functional>
#include <string>

#include "engine/core/scene.h"
#include "game/app/game_data.h"
#include "game/data/helper.h"
#include "game/profile/user_profile.h"
#include "game/profile/user_profile_manager.h"
#include "game/ui/tutorial_helper.h"
#include "tests/game/ui/ui_test_env.h"

namespace basetest {

class BaseEnv : public gametest::UiTestEnv {
 protected:
  void SetUp() override {
    UiTestEnv::SetUp();
    std::string error;
    ASSERT_TRUE(loadGameData(&error)) << error;
    savedStage_ = Helper::selectStage;
    savedTutorial_ = TutorialHelper::tutorialIndex;
    Helper::selectStage = "MainMenu";
    Helper::currentLevel = -1;
    TutorialHelper::tutorialIndex = -1;
  }
  void TearDown() override {
    Helper::selectStage = savedStage_;
    TutorialHelper::tutorialIndex = savedTutorial_;
    UiTestEnv::TearDown();
  }

  // A new player's profile, changed by `shape`, saved.
  void storeProfile(const std::function<void(UserProfile&)>& shape = nullptr) {
    eng::RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
    if (shape) shape(*p);
    UserProfileManager::saveProfile(p.get());
  }
  eng::RefPtr<UserProfile> profile() { return UserProfileManager::loadProfile(); }

  // Runs the scene and lets a second pass (fades, pop-ins, scrolling).
  template <class T>
  T* open(eng::RefPtr<eng::Scene> scene) {
    driver->director().replaceScene(scene);
    driver->stepSeconds(1);
    return dynamic_cast<T*>(scene->getChildren().front().get());
  }

  int countNamed(const std::string& name) const {
    int n = 0;
    driver->walk([&](eng::Node* node, int) { n += node->getName() == name; });
    return n;
  }

 private:
  std::string savedStage_;
  int savedTutorial_ = -1;
};

}  // namespace basetest
