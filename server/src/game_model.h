#pragma once
// The only place where the server uses the game's own code: the owned-creature codec and the
// species count. Keeping it behind this header means a move of the game's files touches one
// source file here.

#include <string>

namespace longgu::server::game_model {

// Number of species; a creature's category must be below it.
int speciesCount();

// True when the game's codec decodes `creatureList` and encodes it back to the same text, so a
// client reading it loses nothing.
bool creatureListRoundTrips(const std::string& creatureList);

}  // namespace longgu::server::game_model
