#pragma once
// Where the simulator's PvP opponent comes from: a PvP document in a file (the document itself,
// or a find answer holding it), or a player's record fetched from a game server by user name.

#include <string>

#include "game/rules/battle_record.h"

// Reads the record from `text` into the set-up's PvP members; false with the reason.
bool pvpFromDocumentText(const std::string& text, BattleSetup& setup, std::string& error);
// Fetches `username`'s record from the server at `baseUrl` (a find, no credentials needed).
bool pvpFromServer(const std::string& baseUrl, const std::string& username, BattleSetup& setup,
                   std::string& error);
