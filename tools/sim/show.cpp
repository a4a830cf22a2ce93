#include "tools/sim/show.h"

#include <iostream>
#include <memory>

#include "engine/backend/sdl/sdl_host.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "game/screens/battle/fight_menu.h"
#include "game/screens/battle/fight_setup.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"
#include "game/sim/battle_runner.h"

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

  prepareBattle(setup, fs, true);

  eng::Director& director = eng::Director::shared();
  director.runWithScene(FightMenu::scene(fs));
  // Leaving the results menu goes to the stage screen: the watch is over then.
  director.addFrameStartHook([&] {
    eng::Scene* running = director.getRunningScene();
    if (running && running->getName() == "NewLevel") host.quit();
  });
  return host.run();
}
