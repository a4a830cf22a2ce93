#include "game/screens/battle/fight_setup.h"

#include "game/rules/battle_record.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

FightSetup FightSetup::fromProfile() {
  FightSetup s;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  s.stage = Helper::currentLevel();
  s.team = profile->creatureList;
  s.flagLevel = profile->buildingFlag;
  return s;
}

bool FightSetup::fromRecord(const BattleSetup& record, FightSetup& out, std::string& error) {
  FightSetup s;
  s.stage = record.stage;
  s.flagLevel = record.flagLevel;
  if (!record.enemies.empty()) {
    s.customEnemies = true;
    std::vector<std::string> texts = Helper::splitString(record.enemies, ";");
    if (texts.size() > 4) {
      error = "at most four enemy slots, found " + std::to_string(texts.size());
      return false;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      std::string why;
      s.enemies[i] = Helper::levelCreatureFormat(texts[i], &why);
      if (!why.empty()) {
        error = "enemy slot " + std::to_string(i + 1) + ": " + why;
        return false;
      }
    }
  }
  std::string roster;
  for (const std::string& entry : record.team) {
    if (entry.find(';') != std::string::npos) {
      error = "team entry \"" + entry + "\" holds a \";\"";
      return false;
    }
    roster += entry + ";";
  }
  s.team = UserProfileManager::StringToArray(roster);
  if (s.team->size() != record.team.size()) {
    error = "team entry \"" + record.team[s.team->size()] +
            "\" is not \"id_category_level_location_addDamage_addHp_addSpeed_ex\"";
    return false;
  }
  out = std::move(s);
  return true;
}
