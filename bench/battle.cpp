// Whole campaign battles the way longgu-sim fights them: on the battle core, frame by frame,
// until the end (and, for comparison, through the battle scene on the headless back end). Each
// iteration is one battle with the next seed, so the mix of outcomes and lengths is the
// designers' Monte Carlo mix. Reported as battles and frames per second of one core.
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

void runBattles(benchmark::State& state, BattleSetup setup, bool scene = false) {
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
  battle::Setup core;
  std::string error;
  if (!r.coreSetup(setup, core, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    core.seed = setup.seed;
    BattleResult result = scene ? r.runScene(setup) : r.runPrepared(core, setup);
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
BENCHMARK(BM_MidCampaignBattle)->ArgName("speed")->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The same battles through the battle scene (the path the core replaced), for comparison.
void BM_MidCampaignBattleScene(benchmark::State& state) {
  BattleSetup setup;
  setup.stage = 60;
  setup.speed = static_cast<int>(state.range(0));
  setup.team = midCampaignTeam();
  runBattles(state, setup, true);
}
BENCHMARK(BM_MidCampaignBattleScene)->ArgName("speed")->Arg(1)->Unit(benchmark::kMillisecond);

// The core alone: set-up and frames to the end, no runner, no log, no tallies.
void BM_MidCampaignCoreSteps(benchmark::State& state) {
  BattleRunner& r = runner();
  BattleSetup setup;
  setup.stage = 60;
  setup.speed = static_cast<int>(state.range(0));
  setup.team = midCampaignTeam();
  battle::Setup core;
  std::string error;
  if (!r.ready() || !r.coreSetup(setup, core, error)) {
    state.SkipWithError(error.empty() ? r.error().c_str() : error.c_str());
    return;
  }
  battle::State s;
  battle::Events events;
  events.reserve(256);
  uint64_t frames = 0;
  for (auto _ : state) {
    ++core.seed;
    battle::init(s, core, events);
    while (s.outcome == battle::Outcome::kNone && s.frame < 100000) {
      battle::advance(s, events, 100000);
      events.clear();
    }
    frames += s.frame;
    benchmark::DoNotOptimize(s.fightTick);
  }
  const auto battles = static_cast<double>(state.iterations());
  state.counters["battles/s"] = benchmark::Counter(battles, benchmark::Counter::kIsRate);
  state.counters["frames/battle"] = static_cast<double>(frames) / battles;
}
BENCHMARK(BM_MidCampaignCoreSteps)->ArgName("speed")->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_NewPlayerStage1(benchmark::State& state) {
  runner();  // the profile's default team reads the species table
  BattleSetup setup;
  setup.stage = 1;
  setup.team = newPlayerTeam();
  runBattles(state, setup);
}
BENCHMARK(BM_NewPlayerStage1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
