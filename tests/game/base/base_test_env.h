#pragma once
// Screen tests of the base and the campaign on the real data tables and layouts: the UI test
// environment with the game's five data files loaded, a stored profile the test shapes, and
// helpers to open a screen and let its fade and pop-ins finish.

#include <functional>
#include <string>

#include "engine/core/scene.h"
#include "game/app/game_data.h"
#include "game/model/user_profile.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/ui/ui_test_env.h"

namespace basetest {

class BaseEnv : public gametest::UiTestEnv {
 protected:
  void SetUp() override {
    UiTestEnv::SetUp();
    std::string error;
    std::shared_ptr<const GameData> data = loadGameData(&error);
    ASSERT_TRUE(data) << error;
    session().setData(data);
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
};

}  // namespace basetest
