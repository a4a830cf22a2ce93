#pragma once
// Runs whole campaign battles headlessly, on the battle core (the simulator, the golden battle
// tests, the battle benchmark) or through the real battle scene on the headless back end with
// the player's inputs delivered as taps on its buttons at their frames (for checking).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/battle/battle_core.h"
#include "game/rules/battle_record.h"
#include "game/services/session.h"

struct CreatureTally {
  std::string id;  // "friend1" .. "enemy4"
  int species = -1;
  int level = 0;
  // Damage of its hits after the target's reduction (a dead target's included), and of its
  // thorns on those who struck it.
  long long damageDealt = 0;
  // The hp it lost (never more than it had).
  long long damageTaken = 0;
  long long heals = 0;
  int skills = 0;
  int deathTick = -1;  // -1: alive at the end
};

struct BattleResult {
  // "victory", "defeat", "timeout", "surrender"; "error" when the battle could not run.
  std::string outcome;
  std::string error;
  int ticks = 0;        // battle clock when the battle ended
  double seconds = 0;   // scheduler seconds from the clock's start to the end
  uint64_t frames = 0;  // frames from the scene's creation to the end
  int revives = 0;
  std::vector<CreatureTally> creatures;  // the player's team, then the enemies, by slot
  std::vector<int> drops;                // species captured, in order of death
  std::vector<BattleInput> inputs;       // every input delivered, auto-revives included
  std::vector<std::string> log;          // every event, when asked for
};

struct FightSetup;
class FightMenu;

// Presses the defeat menu's revive button of `fight` when it is on offer; false when none is.
bool pressOfferedRevive(FightMenu* fight);

// Puts the game in the state a battle of `setup` starts from: the seed, the stage and speed,
// and, with `storeProfile`, a stored profile of the team and building levels with diamonds for
// every revive (the results menus read and write it).
void prepareBattle(const BattleSetup& setup, const FightSetup& fight, bool storeProfile);

class BattleRunner {
 public:
  // Loads the five data files from `resourcesDir`; ready() tells whether that worked.
  explicit BattleRunner(std::string resourcesDir);
  ~BattleRunner();
  BattleRunner(const BattleRunner&) = delete;
  BattleRunner& operator=(const BattleRunner&) = delete;

  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // On the battle core: no director, no scene, no process-wide state (one runner may serve
  // several threads at once).
  BattleResult run(const BattleSetup& setup, bool keepLog = false) const;
  // Through the battle scene on the headless back end, inputs as taps on its buttons.
  BattleResult runScene(const BattleSetup& setup, bool keepLog = false);

  // The same from a core set-up already made by coreSetup (its seed replaces the record's):
  // a sweep of many seeds reads the record once.
  BattleResult runPrepared(const battle::Setup& core, const BattleSetup& setup,
                           bool keepLog = false) const;
  // The core's set-up for a record (false with the reason when it cannot be read).
  bool coreSetup(const BattleSetup& setup, battle::Setup& out, std::string& error) const;
  const battle::Timing& timing() const { return timing_; }

  // Checks a setup against the loaded tables: stage in range, team entries and enemy texts
  // readable. Empty when fine.
  std::string validate(const BattleSetup& setup) const;

 private:
  std::string resources_;
  std::string error_;
  std::unique_ptr<SessionScope> session_;  // the runs' own session, current while it lives
  std::string storeDir_;
  std::vector<battle::SpeciesStats> species_;
  battle::Timing timing_;
};
