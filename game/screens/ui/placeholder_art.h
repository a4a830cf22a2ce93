#pragma once
// Tells the back end how to draw the game's pictures and armatures while their art is absent:
// creatures in their family's colour with their Chinese name, stage backgrounds and chapter
// pictures in a colour per chapter, the base's buildings as silhouettes in their colour with
// their level, the gate and the PvP hall, markers with what they mean, effects as translucent
// outlines. Real art dropped in under the same names is drawn instead.

#include <string>

#include "game/model/game_data.h"

// Registers the hints for every species of the creature table, every chapter and the base.
void registerPlaceholderArt(const GameData& data);

// The Chinese name of a building ("castle" -> "城堡"), empty for another name.
std::string buildingDisplayName(const std::string& name);

// The buildings' pictures show the level they stand for: the hub and the popups call this when
// they show a building at `level`.
void noteBuildingLevel(const std::string& name, int level);
