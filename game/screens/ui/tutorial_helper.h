#pragma once
// The tutorial's step counter, kept in the session. The overlay that places the steps joins it
// later.

#include "game/services/session.h"
#include "game/services/user_profile_manager.h"

class TutorialHelper {
 public:
  // -1 when the tutorial is off, else the number of the next step to place (0 to 23).
  static int& tutorialIndex() { return Session::current().tutorialIndex; }
  // After a login or a new account: off (-1) for a player who has finished the tutorial, else
  // from its first step (0).
  static void init() {
    eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
    tutorialIndex() = profile->isTutorial ? -1 : 0;
  }
};
