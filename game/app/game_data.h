#pragma once
// Reads the five data files, through the file search paths, into one immutable set of tables
// that every session of the run shares.

#include <memory>
#include <string>

#include "game/model/game_data.h"

// Null, with the file and the first problem in `error`, when a file is missing or malformed.
// Registers the placeholder art of the species read.
std::shared_ptr<const GameData> loadGameData(std::string* error = nullptr);
