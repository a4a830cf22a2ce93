/*
 * Sets up the battle against the opponent that the menu left in PvpHelper and puts the result over
 * it at the end. setupFor gathers teams, flag levels and background, and create starts the layer
 * from them. Both endings meet in showResult.
 */
#include "game/screens/pvp/pvp_fight.h"

#include "game/rules/pvp.h"
#include "game/screens/pvp/pvp_end.h"
#include "game/services/helper.h"
#include "game/services/pvp_helper.h"
#include "game/services/user_profile_manager.h"

FightSetup PvpFight::setupFor(const PvpData* opponent, const CreatureRoster* roster) {
  FightSetup s;
  s.pvp = true;
  // The set-up gets a list of its own, so adding to or removing from it does not change the roster
  // passed in. A null roster gives an empty team.
  auto team = eng::make<CreatureRoster>();
  if (roster)
    for (const auto& c : roster->items()) team->push_back(c);
  s.team = team;
  const auto* species = Helper::allCreatureData();
  const int speciesCount = species ? static_cast<int>(species->size()) : 0;
  if (opponent) {
    s.pvpEnemies = rules::pvp::opponentSpecs(opponent->creatureList.get(), speciesCount);
    s.enemyFlagLevel = opponent->flagLevel;
  }
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  s.flagLevel = profile->buildingFlag;
  s.background = static_cast<int>(Helper::getRandom(kBackgrounds)) + 1;
  return s;
}

eng::RefPtr<eng::Scene> PvpFight::scene() {
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  return scene(setupFor(PvpHelper::enemyData().get(), profile->creatureList.get()));
}

eng::RefPtr<eng::Scene> PvpFight::scene(const FightSetup& setup) {
  auto s = eng::Scene::create();
  s->setName(kScreen);
  s->addChild(create(setup));
  return s;
}

eng::RefPtr<PvpFight> PvpFight::create(const FightSetup& setup) {
  // Works on a copy, so the pvp mark can be forced whatever the caller has set.
  FightSetup pvp = setup;
  pvp.pvp = true;
  auto layer = eng::make<PvpFight>();
  layer->init(pvp);
  layer->setName(kScreen);
  return layer;
}

void PvpFight::showDefeat() { showResult(false); }
void PvpFight::showVictory() { showResult(true); }

void PvpFight::showResult(bool victory) {
  // The first ending stands; later calls add no second result.
  if (result_) return;
  auto end = PvpEnd::create();
  addChild(end, kResultsZ);
  result_ = end.get();
  end->initAnimation(victory);
}
