// The simulator as designers run it: the binary, its output and its exit status.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/param_name.h"
#include "tests/tools/run_command.h"

namespace {

using SimRun = tooltest::CommandRun;

SimRun sim(const std::string& args) {
  return tooltest::runCommand(std::string(LONGGU_BINARY_DIR) + "/tools/longgu-sim " + args +
                              " 2>&1");
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SimCli : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("sim_cli_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(SimCli, SameSeedGivesByteIdenticalOutput) {
  SimRun a = sim("--stage 5 --seed 77 --log"), b = sim("--stage 5 --seed 77 --log");
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out.find("\"outcome\": "), std::string::npos);
  EXPECT_NE(a.out.find("\"log\": ["), std::string::npos);
  SimRun c = sim("--stage 5 --seed 78 --log");
  EXPECT_NE(a.out, c.out) << "another seed should give another battle";
}

TEST_F(SimCli, RecordWithSpeedChangesAndARevivePlaysBackIdentically) {
  // Stage 30 beats a new player's team, so the revive is used.
  SimRun first =
      sim("--stage 30 --seed 9 --revives 1 --input 60:speed=3 --input 200:speed=2 --log "
          "--record " +
          path("r.json"));
  ASSERT_EQ(first.status, 0) << first.out;
  std::string record = slurp(path("r.json"));
  EXPECT_NE(record.find("\"kind\": \"revive\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"kind\": \"speed\", \"value\": 3"), std::string::npos) << record;
  SimRun replay = sim("--replay " + path("r.json") + " --log");
  ASSERT_EQ(replay.status, 0) << replay.out;
  EXPECT_EQ(replay.out, first.out);
  EXPECT_NE(first.out.find("\"revives\": 1"), std::string::npos);
}

TEST_F(SimCli, MonteCarloPrintsAWinRateWithItsInterval) {
  SimRun r = sim("--stage 1 --runs 1000");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"runs\": 1000"), std::string::npos);
  double rate = 0, lo = 0, hi = 0;
  size_t at = r.out.find("\"winRate\": ");
  size_t ci = r.out.find("\"winRate95\": [");
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(ci, std::string::npos);
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "\"winRate\": %lf", &rate), 1);
  ASSERT_EQ(std::sscanf(r.out.c_str() + ci, "\"winRate95\": [%lf, %lf]", &lo, &hi), 2);
  EXPECT_LE(lo, rate);
  EXPECT_LE(rate, hi);
  EXPECT_LT(hi - lo, 0.1) << "1000 runs pin the rate within a few points";
  EXPECT_GT(rate, 0.5) << "stage 1 is meant to be won by a new player";
}

struct BadArgs {
  const char* args;
  int status;
  const char* message;
};

class SimCliErrors : public SimCli, public testing::WithParamInterface<BadArgs> {};

TEST_P(SimCliErrors, RefuseClearly) {
  SimRun r = sim(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status) << r.out;
  EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimCliErrors,
    testing::Values(BadArgs{"--stage 0", 2, "--stage expects a whole number"},
                    BadArgs{"--stage 500", 2, "stage 500 does not exist"},
                    BadArgs{"--speed 4", 2, "--speed expects a whole number 1..3"},
                    BadArgs{"--bogus", 2, "unknown option --bogus"},
                    BadArgs{"--input 10:fly", 2, "expected FRAME:speed=N"},
                    BadArgs{"--team 1_2_3", 2, "team entry \"1_2_3\""},
                    BadArgs{"--enemies Nobody_1_0_0.5", 2, "enemy slot 1"},
                    BadArgs{"--replay /nonexistent/r.json", 2, "cannot read /nonexistent/r.json"},
                    BadArgs{"--help", 0, "--runs N"}),
    testsupport::ReadableName());

}  // namespace
