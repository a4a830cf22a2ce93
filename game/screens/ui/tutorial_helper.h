#pragma once
// The tutorial's step counter, kept in the session. The overlay that places the steps joins it
// later.

#include "game/services/session.h"

class TutorialHelper {
 public:
  // -1 when the tutorial is off, else the number of the next step to place (0 to 23).
  static int& tutorialIndex() { return Session::current().tutorialIndex; }
};
