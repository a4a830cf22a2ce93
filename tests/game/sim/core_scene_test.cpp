// The battle core against the battle scene it replaced: the same battles (every chapter, all
// speeds, speed changes in the battle, surrenders, revives) must give the same event logs,
// frame for frame. CI runs a bounded sweep; LONGGU_SIDE_BY_SIDE_SEEDS=N runs N seeds per case.
// Also: battles on two threads at once give the logs they give alone (the core keeps no
// process-wide state).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/log.h"
#include "game/sim/battle_runner.h"

namespace {

class CoreAgainstScene : public testing::Test {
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

BattleRunner* CoreAgainstScene::runner_ = nullptr;

std::string transcript(const BattleResult& r) {
  std::string out = r.outcome + " " + r.error + " ticks " + std::to_string(r.ticks) + " frames " +
                    std::to_string(r.frames) + " revives " + std::to_string(r.revives) + "\n";
  for (const std::string& line : r.log) out += line + "\n";
  return out;
}

// A team that holds its own in the middle of the campaign and one that wins late.
const std::vector<std::string> kMidTeam = {"1_15_28_1_0_0_0_0", "2_26_28_2_0_0_0_0",
                                           "3_53_30_3_0_0_0_0", "4_8_28_4_0_0_0_0"};
const std::vector<std::string> kLateTeam = {"d1_51_90_1_70_70_0_0", "d2_55_90_2_70_70_0_0",
                                            "d3_63_90_3_70_70_0_0", "d4_91_95_4_70_70_0_0"};
const std::vector<std::string> kMixedTeam = {"a1_27_40_1_5_5_5_0", "a2_69_40_2_5_5_5_0",
                                             "a3_35_40_3_5_5_5_0", "a4_45_40_4_5_5_5_0"};

// The battle of case `k` with seed `seed`: the chapter's stage, a speed, and by turns speed
// changes, a surrender and revives.
BattleSetup caseOf(int chapter, int k, uint64_t seed) {
  BattleSetup s;
  s.seed = seed;
  s.stage = std::min(132, (chapter - 1) * 11 + 1 + static_cast<int>(seed % 11));
  s.speed = 1 + static_cast<int>((seed + static_cast<uint64_t>(k)) % 3);
  s.team = chapter <= 4 ? kMidTeam : chapter <= 8 ? kMixedTeam : kLateTeam;
  s.flagLevel = chapter % 6;
  switch (k % 4) {
    case 0:
      break;
    case 1:  // speed changes during the start animation and the battle
      s.inputs = {{30, BattleInput::Kind::kSpeed, 3},
                  {200 + seed % 97, BattleInput::Kind::kSpeed, 1},
                  {400 + seed % 89, BattleInput::Kind::kSpeed, 2}};
      break;
    case 2:  // a surrender, then revives
      s.inputs = {{300 + seed % 200, BattleInput::Kind::kSurrender, 0}};
      s.autoRevives = 2;
      break;
    case 3:  // revives after each defeat
      s.autoRevives = 3;
      s.team = kMidTeam;
      break;
  }
  return s;
}

TEST_F(CoreAgainstScene, SameEventLogsEveryChapter) {
  ASSERT_TRUE(runner_->ready()) << runner_->error();
  uint64_t seeds = 1;
  if (const char* n = std::getenv("LONGGU_SIDE_BY_SIDE_SEEDS"))
    seeds = std::strtoull(n, nullptr, 10);
  int battles = 0;
  for (int chapter = 1; chapter <= 12; ++chapter) {
    for (int k = 0; k < 4; ++k) {
      for (uint64_t i = 0; i < seeds; ++i) {
        BattleSetup s = caseOf(chapter, k, 1000 * static_cast<uint64_t>(chapter) + 7 * i + k);
        BattleResult core = runner_->run(s, true);
        BattleResult scene = runner_->runScene(s, true);
        ASSERT_NE(core.outcome, "error") << core.error;
        ASSERT_EQ(transcript(core), transcript(scene))
            << "stage " << s.stage << " seed " << s.seed << " case " << k;
        ++battles;
      }
    }
  }
  EXPECT_EQ(battles, static_cast<int>(48 * seeds));
}

TEST_F(CoreAgainstScene, BattlesOnTwoThreadsGiveTheLogsTheyGiveAlone) {
  ASSERT_TRUE(runner_->ready()) << runner_->error();
  BattleSetup a = caseOf(6, 3, 61), b = caseOf(11, 1, 111);
  const std::string aloneA = transcript(runner_->run(a, true));
  const std::string aloneB = transcript(runner_->run(b, true));
  ASSERT_NE(aloneA, aloneB);
  for (int round = 0; round < 3; ++round) {
    std::string gotA, gotB;
    std::thread ta([&] {
      for (int i = 0; i < 5; ++i) gotA = transcript(runner_->run(a, true));
    });
    std::thread tb([&] {
      for (int i = 0; i < 5; ++i) gotB = transcript(runner_->run(b, true));
    });
    ta.join();
    tb.join();
    EXPECT_EQ(gotA, aloneA);
    EXPECT_EQ(gotB, aloneB);
  }
}

}  // namespace

namespace {

// The per-creature figures add up from the log: what a creature took is the hp it lost, and a
// thorn's hit (the only hit a creature deals itself) counts for another creature, not for the
// one who struck.
TEST_F(CoreAgainstScene, FiguresAddUpFromTheLog) {
  ASSERT_TRUE(runner_->ready()) << runner_->error();
  int selfHits = 0;
  for (int stage : {12, 14, 16, 18, 20, 23, 27}) {
    BattleSetup s;
    s.stage = stage;
    s.seed = static_cast<uint64_t>(stage);
    s.team = kMidTeam;
    BattleResult r = runner_->run(s, true);
    ASSERT_NE(r.outcome, "error") << r.error;
    std::map<std::string, long long> taken, dealtOwn;
    long long all = 0;
    for (const std::string& line : r.log) {
      std::istringstream in(line);
      std::string tick, frame, kind, actor, target, species;
      long long amount = 0, value = 0;
      in >> tick >> frame >> kind >> actor >> target >> species >> amount >> value;
      if (kind != "damage") continue;
      taken[target] += value;
      all += amount;
      if (actor == target)
        ++selfHits;
      else
        dealtOwn[actor] += amount;
    }
    long long dealt = 0;
    for (const CreatureTally& t : r.creatures) {
      EXPECT_EQ(t.damageTaken, taken[t.id]) << stage << " " << t.id;
      EXPECT_GE(t.damageDealt, dealtOwn[t.id]) << stage << " " << t.id;
      dealt += t.damageDealt;
    }
    EXPECT_EQ(dealt, all) << stage;
  }
  EXPECT_GT(selfHits, 0) << "no thorns in these battles: pick other stages";
}

}  // namespace
