// Golden battles: records of real battles (early, middle and late stages, with speed changes,
// surrender and revives) replayed against their stored event logs. Any change of outcome, order
// or number fails them. After a deliberate rule or content change, regenerate with
// LONGGU_UPDATE_GOLDEN=1 and review the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/services/log.h"
#include "game/sim/battle_runner.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a golden file holds: the outcome line, then every event, one per line.
std::string transcript(const BattleResult& r) {
  std::ostringstream o;
  o << "outcome " << r.outcome << " ticks " << r.ticks << " frames " << r.frames << " revives "
    << r.revives << "\n";
  for (const std::string& line : r.log) o << line << "\n";
  return o.str();
}

class GoldenBattle : public testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    eng::setLogToStderr(false);
    runner_ = new BattleRunner(LONGGU_RESOURCES);
  }
  static void TearDownTestSuite() {
    delete runner_;
    runner_ = nullptr;
    eng::setLogToStderr(true);
  }
  static BattleRunner* runner_;
};

BattleRunner* GoldenBattle::runner_ = nullptr;

void replay(BattleRunner* runner, const char* name, bool scene) {
  ASSERT_TRUE(runner->ready()) << runner->error();
  const std::string base = std::string(LONGGU_TEST_DATA) + "/golden/" + name;
  BattleSetup setup;
  std::string error;
  ASSERT_TRUE(readBattleRecord(slurp(base + ".record.json"), setup, error)) << error;
  BattleResult result = scene ? runner->runScene(setup, true) : runner->run(setup, true);
  ASSERT_NE(result.outcome, "error") << result.error;
  std::string got = transcript(result);
  if (!scene && std::getenv("LONGGU_UPDATE_GOLDEN")) {
    std::ofstream(base + ".log", std::ios::binary) << got;
    std::cout << "wrote " << base << ".log\n";
    return;
  }
  std::string want = slurp(base + ".log");
  ASSERT_FALSE(want.empty()) << "no golden log at " << base << ".log";
  // Compare line by line so a failure names the first event that changed.
  std::istringstream a(got), b(want);
  std::string la, lb;
  for (int line = 1;; ++line) {
    bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) break;
    ASSERT_EQ(ga ? la : "<end>", gb ? lb : "<end>")
        << name << ".log line " << line << (scene ? " (scene)" : " (core)");
  }
}

TEST_P(GoldenBattle, ReplaysExactly) { replay(runner_, GetParam(), false); }

// The same records through the battle scene on the headless back end.
TEST_P(GoldenBattle, ReplaysExactlyThroughTheScene) { replay(runner_, GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(Records, GoldenBattle,
                         testing::Values("stage_001_new_player", "stage_012_speed_changes",
                                         "stage_030_revives", "stage_030_sweep",
                                         "stage_066_full_team", "stage_110_surrender",
                                         "stage_132_late_team"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
