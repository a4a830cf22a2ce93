#pragma once
// The tutorial's step counter, kept in the session, and its overlay: a hand pointing at the
// step's target and a hot spot there that is the only place the player can tap. The screens
// place their steps.

#include <functional>

#include "engine/core/geometry.h"
#include "game/services/session.h"
#include "game/services/user_profile_manager.h"

namespace eng {
class Node;
}

class TutorialHelper {
 public:
  // Tags of the overlay's parts on the screen layer.
  static constexpr int kBlockerTag = 111;
  static constexpr int kClipTag = 112;
  static constexpr int kHotSpotTag = 113;
  static constexpr int kHandTag = 114;

  // -1 when the tutorial is off, else the number of the next step to place (0 to 23).
  static int& tutorialIndex() { return Session::current().tutorialIndex; }
  // After a login or a new account: off (-1) for a player who has finished the tutorial, else
  // from its first step (0).
  static void init() {
    eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
    tutorialIndex() = profile->isTutorial ? -1 : 0;
  }

  // Places the overlay on `layer`, replacing one already there: a touch blocker, the hot spot
  // of `size` centred at `centre` running `callback`, and the hand at centre + (0, pointerOffsetY)
  // at `scale`. Outside the hot spot a touch reaches nothing but a UI layer drawn above the
  // overlay (a dialog the step opens). Nothing is placed while the counter is -1 or once the
  // profile has finished the tutorial (the counter then becomes -1).
  static void addTutorialToStage(eng::Node* layer, std::function<void(eng::Node*)> callback,
                                 eng::Vec2 centre, eng::Size size, float scale,
                                 float pointerOffsetY);
  // A step's callback first makes the hot spot untouchable, so it cannot fire twice.
  static void disableHotSpot(eng::Node* layer);
  // Removes the overlay's parts (tags 111 to 114) from the layer.
  static void removeTutorial(eng::Node* layer);
};
