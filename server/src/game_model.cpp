#include "server/src/game_model.h"

#include "game/data/game_type.h"
#include "game/profile/user_profile_manager.h"

namespace longgu::server::game_model {

int speciesCount() { return static_cast<int>(GameType::kCreatureCategoryCount); }

bool creatureListRoundTrips(const std::string& creatureList) {
  auto roster = UserProfileManager::StringToArray(creatureList);
  return UserProfileManager::ArrayToString(roster.get()) == creatureList;
}

}  // namespace longgu::server::game_model
