#pragma once
// Tells the back end how to draw the game's pictures and armatures while their art is absent:
// creatures in their family's colour with their Chinese name, stage backgrounds in a colour per
// chapter. Real art dropped in under the same names is drawn instead.

#include "game/model/game_data.h"

// Registers the hints for every species of the creature table and every chapter.
void registerPlaceholderArt(const GameData& data);
