/*
 * Wraps the game's codec and category count; a list passes only when re-encoding it gives the same
 * text byte for byte.
 */
#include "server/src/game_model.h"

#include "game/model/creature_codec.h"
#include "game/model/game_type.h"

namespace longgu::server::game_model {

int speciesCount() { return static_cast<int>(GameType::kCreatureCategoryCount); }

bool creatureListRoundTrips(const std::string& creatureList) {
  return CreatureCodec::encode(CreatureCodec::decode(creatureList).get()) == creatureList;
}

}  // namespace longgu::server::game_model
