#include "tools/sim/show.h"

#include <cstdlib>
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

  // Without a display SDL would fail with a message of its own; say what is missing.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !(driver && *driver && std::string(driver) != "x11" && std::string(driver) != "wayland")) {
    std::cerr << "longgu-sim: --show needs a display, and there is none (DISPLAY is not set); "
                 "run without --show for the battle's JSON\n";
    return 1;
  }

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
  eng::RefPtr<eng::Scene> scene = FightMenu::scene(fs);
  FightMenu* fight = nullptr;
  for (const auto& c : scene->getChildren())
    if (auto* f = dynamic_cast<FightMenu*>(c.get())) fight = f;
  director.runWithScene(scene);
  // The inputs given (or replayed) reach the battle at their frames, as the player's taps;
  // revives, given or automatic, are bought once the defeat menu offers them.
  size_t next = 0;
  int revivesLeft = setup.autoRevives;
  director.addFrameStartHook([&] {
    eng::Scene* running = director.getRunningScene();
    // Leaving the results menu goes to the stage screen: the watch is over then.
    if (running && running->getName() == "NewLevel") {
      host.quit();
      return;
    }
    if (!fight || running != scene.get()) return;
    const uint64_t now = fight->frame() - 1;
    while (next < setup.inputs.size() && setup.inputs[next].frame <= now) {
      const BattleInput& in = setup.inputs[next];
      if (in.kind == BattleInput::Kind::kRevive) {
        if (!pressOfferedRevive(fight)) break;  // not offered yet: wait for the menu
      } else if (!fight->isOver()) {
        if (in.kind == BattleInput::Kind::kSpeed) fight->setSpeed(in.value);
        if (in.kind == BattleInput::Kind::kSurrender && fight->isStarted()) fight->surrender();
      }
      ++next;
    }
    if (revivesLeft > 0 && fight->isOver() && fight->getOutcome() != FightMenu::Outcome::kVictory &&
        pressOfferedRevive(fight))
      --revivesLeft;
  });
  return host.run();
}
