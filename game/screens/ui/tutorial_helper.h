#pragma once
// The tutorial's global step counter. The overlay that places the steps joins it later.

class TutorialHelper {
 public:
  // -1 when the tutorial is off, else the number of the next step to place (0 to 23).
  static int tutorialIndex;
};
