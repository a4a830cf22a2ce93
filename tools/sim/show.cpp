#include "tools/sim/show.h"

#include <iostream>
#include <memory>

#include "engine/backend/sdl/sdl_host.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "game/battle/fight_menu.h"
#include "game/battle/fight_setup.h"
#include "game/data/helper.h"
#include "game/profile/user_profile_manager.h"

int showBattle(const BattleSetup& setup, const std::string& resources, bool software) {
  (void)resources;  // the tables are loaded by the caller's runner
  FightSetup fs;
  std::string error;
  if (!FightSetup::fromRecord(setup, fs, error)) {
    std::cerr << "longgu-sim: " << error << "\n";
    return 2;
  }
  fs.showResults = true;

  eng::sdl::HostOptions options;
  options.title = "Longgu - stage " + std::to_string(setup.stage);
  options.softwareRenderer = software;
  eng::sdl::SdlHost host(options);
  if (!host.open()) {
    std::cerr << "longgu-sim: cannot open a window: " << host.error() << "\n";
    return 1;
  }

  // The results menus read and write the profile: give them one of this team, with diamonds
  // for every revive.
  eng::Random::shared().seed(setup.seed);
  Helper::currentLevel = setup.stage;
  Helper::speedUp = setup.speed;
  eng::RefPtr<UserProfile> profile = UserProfileManager::initUserProfile();
  profile->creatureList = fs.team;
  profile->buildingFlag = setup.flagLevel;
  profile->buildingCastle = setup.castleLevel;
  profile->gameLevel = setup.stage;
  profile->cash = 5 + 10 + 15;
  UserProfileManager::saveProfile(profile.get());

  eng::Director& director = eng::Director::shared();
  director.runWithScene(FightMenu::scene(fs));
  // Leaving the results menu goes to the stage screen: the watch is over then.
  director.addFrameStartHook([&] {
    eng::Scene* running = director.getRunningScene();
    if (running && running->getName() == "NewLevel") host.quit();
  });
  return host.run();
}
