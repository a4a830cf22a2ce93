#pragma once
// Loads the five data files into Helper's tables, through the file search paths.

#include <string>

// False, with the file and the first problem in `error`, when a file is missing or malformed;
// the tables loaded before it stay loaded.
bool loadGameData(std::string* error = nullptr);
