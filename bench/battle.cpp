// Whole headless campaign battles through BattleRunner, the way longgu-sim fights them: the real
// battle scene, frame by frame, until its end. Each iteration is one battle with the next seed,
// so the mix of outcomes and lengths is the designers' Monte Carlo mix. Reported as battles and
// frames per second of one core.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/services/log.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"
#include "game/sim/battle_runner.h"

namespace {

// Loading the data files is the runner's start-up cost, paid once per program.
BattleRunner& runner() {
  static std::unique_ptr<BattleRunner> shared = [] {
    eng::setLogToStderr(false);
    return std::make_unique<BattleRunner>(LONGGU_RESOURCES);
  }();
  return *shared;
}

// A chapter-6 player's team: three tier-3 creatures of three families near level 28 and the
// healer hero of the second grade, about what the reference player brings to stage 60. It wins
// most but not all battles there, which take around a minute of battle clock.
std::vector<std::string> midCampaignTeam() {
  return {"1_15_28_1_0_0_0_0", "2_26_28_2_0_0_0_0", "3_53_30_3_0_0_0_0", "4_8_28_4_0_0_0_0"};
}

std::vector<std::string> newPlayerTeam() {
  eng::RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  std::vector<std::string> team =
      Helper::splitString(UserProfileManager::ArrayToString(p->creatureList.get()), ";");
  std::erase(team, std::string());
  return team;
}

void runBattles(benchmark::State& state, BattleSetup setup) {
  BattleRunner& r = runner();
  if (!r.ready()) {
    state.SkipWithError(("cannot load the data files: " + r.error()).c_str());
    return;
  }
  if (std::string bad = r.validate(setup); !bad.empty()) {
    state.SkipWithError(bad.c_str());
    return;
  }
  uint64_t frames = 0, victories = 0;
  setup.seed = 1;
  for (auto _ : state) {
    BattleResult result = r.run(setup);
    if (result.outcome == "error") {
      state.SkipWithError(result.error.c_str());
      return;
    }
    frames += result.frames;
    victories += result.outcome == "victory";
    ++setup.seed;
  }
  const auto battles = static_cast<double>(state.iterations());
  state.counters["battles/s"] = benchmark::Counter(battles, benchmark::Counter::kIsRate);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["frames/battle"] = static_cast<double>(frames) / battles;
  state.counters["win_rate"] = static_cast<double>(victories) / battles;
}

void BM_MidCampaignBattle(benchmark::State& state) {
  BattleSetup setup;
  setup.stage = 60;
  setup.speed = static_cast<int>(state.range(0));
  setup.team = midCampaignTeam();
  runBattles(state, setup);
}
BENCHMARK(BM_MidCampaignBattle)->ArgName("speed")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_NewPlayerStage1(benchmark::State& state) {
  runner();  // the profile's default team reads the species table
  BattleSetup setup;
  setup.stage = 1;
  setup.team = newPlayerTeam();
  runBattles(state, setup);
}
BENCHMARK(BM_NewPlayerStage1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
