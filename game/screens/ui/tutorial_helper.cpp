/*
 * Starts the tutorial's step counter at -1, meaning the tutorial is off.
 */
#include "game/screens/ui/tutorial_helper.h"

int TutorialHelper::tutorialIndex = -1;
