/*
 * Turns the description of a battle into the battle core's set-up, and fills that description from
 * the stored profile or from a battle record. When core() runs, the enemies come from one of three
 * sources: the PvP list first, then the custom slots, then the stage's own record. Record texts
 * are parsed and checked in fromRecord(), so core() copies creatures that have already been read.
 */
#include "game/screens/battle/fight_setup.h"

#include "game/rules/battle_record.h"
#include "game/rules/pvp.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

battle::Setup FightSetup::core(uint64_t seed, int speed,
                               const std::vector<battle::SpeciesStats>* species,
                               const battle::Timing* timing) const {
  battle::Setup cs;
  cs.seed = seed;
  cs.speed = speed;
  cs.species = species;
  cs.timing = timing;
  if (team) {
    // Roster order carries over, so a creature's index in cs.friends need not match its slot: a
    // roster with slots 3 and 1 gives friends in the order 3, 1.
    for (const auto& c : team->items()) {
      // A slot outside 1..4 can only come from a damaged roster: such a creature could never
      // act nor be struck, and the battle could never be lost.
      if (c->location < 1 || c->location > 4) continue;
      battle::CreatureSpec spec;
      spec.slot = c->location;
      spec.category = c->category;
      spec.level = c->level;
      spec.addDamage = c->addDamage;
      spec.addHp = c->addHp;
      spec.addSpeed = c->addSpeed;
      cs.friends.push_back(spec);
    }
  }
  if (pvp) {
    cs.enemies = pvpEnemies;
    for (auto& e : cs.enemies) e.dropCategory = -1;
    // The row is the flag level plus 11, so level 3 reads row 14. The flag is kept apart from the
    // bonus because a missing row and a row of value 0 both give a bonus of 0.
    const BuildingBaseData* enemyFlag = Helper::buildingData(enemyFlagLevel + 11);
    cs.enemyFlag = enemyFlag != nullptr;
    cs.enemyFlagBonus = enemyFlag ? enemyFlag->value : 0;
  }
  // A stage without a record leaves this null, and the loop below then adds no enemies.
  const LevelBaseData* level = customEnemies || pvp ? nullptr : Helper::levelData(stage);
  for (int slot = 1; !pvp && slot <= 4; ++slot) {
    // Slots count from 1 and the array from 0: slot 4 reads enemies[3].
    const LevelCreature* e = customEnemies ? enemies[static_cast<size_t>(slot - 1)].get()
                                           : (level ? level->enemy(slot) : nullptr);
    if (!e || e->isEmpty) continue;
    battle::CreatureSpec spec;
    spec.slot = slot;
    spec.category = e->category;
    spec.level = e->level;
    spec.addDamage = e->addDamage;
    spec.addHp = e->addHp;
    spec.addSpeed = e->addSpeed;
    spec.dropCategory = e->category;
    spec.dropChance = e->dropChance;
    cs.enemies.push_back(spec);
  }
  const BuildingBaseData* flag = Helper::buildingData(flagLevel + 11);
  cs.hasFlagRow = flag != nullptr;
  cs.flagBonus = flag ? flag->value : 0;
  return cs;
}

// hasSeed stays false here, so the battle draws its own seed, unlike one built from a record.
FightSetup FightSetup::fromProfile() {
  FightSetup s;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  s.stage = Helper::currentLevel();
  s.team = profile->creatureList;
  s.flagLevel = profile->buildingFlag;
  return s;
}

// Everything is gathered in a local set-up and moved to `out` at the very end, so a failure leaves
// `out` as it was.
bool FightSetup::fromRecord(const BattleSetup& record, FightSetup& out, std::string& error) {
  FightSetup s;
  s.stage = record.stage;
  s.flagLevel = record.flagLevel;
  s.hasSeed = true;
  s.seed = record.seed;
  if (record.pvp) {
    if (record.pvpFlagLevel < 0 || record.pvpFlagLevel > PvpLimits::kMaxFlagLevel) {
      error = "the opponent's flag level must be 0.." + std::to_string(PvpLimits::kMaxFlagLevel);
      return false;
    }
    s.pvp = true;
    s.enemyFlagLevel = record.pvpFlagLevel;
    const auto* species = Helper::allCreatureData();
    eng::RefPtr<CreatureRoster> opponent = UserProfileManager::StringToArray(record.pvpTeam);
    s.pvpEnemies =
        rules::pvp::opponentSpecs(opponent.get(), species ? static_cast<int>(species->size()) : 0);
  } else if (!record.enemies.empty()) {
    s.customEnemies = true;
    std::vector<std::string> texts = Helper::splitString(record.enemies, ";");
    if (texts.size() > 4) {
      error = "at most four enemy slots, found " + std::to_string(texts.size());
      return false;
    }
    // Text i fills slot i + 1. Two texts leave slots 3 and 4 null, which core() skips.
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
    // The entries are joined with ";" below, so one holding its own ";" would be read as two and
    // upset the count check.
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
