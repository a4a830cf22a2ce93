// scripts/check_layers: the game's includes follow the layer order, and the script catches an
// include planted against it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/run_command.h"

namespace {

namespace fs = std::filesystem;

// Runs the layer script over the real source tree, which must pass without a word, and over
// throwaway copies of game/ that each get one extra include. For each case the fixture copies the
// tree, the test appends the line and runs the script on the copy, then exit status and report are
// matched. The script itself comes from the source tree each time; only the root handed to it
// changes.
const fs::path kRoot = fs::path(LONGGU_RESOURCES).parent_path();

std::string checkCommand(const fs::path& root) {
  return "bash '" + (kRoot / "scripts" / "check_layers").string() + "' '" + root.string() +
         "' 2>&1";
}

TEST(CheckLayers, TheGamePasses) {
  tooltest::CommandRun r = tooltest::runCommand(checkCommand(kRoot));
  EXPECT_EQ(r.status, 0) << r.out;
  // The command merges stderr into the output, so a stray warning fails this even when the status
  // is 0.
  EXPECT_EQ(r.out, "");
}

// The name becomes both the temporary folder's suffix and the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct Planted {
  const char* name;
  const char* file;     // under game/, made or appended to
  const char* include;  // the planted line
  const char* message;  // part of the expected report; empty: the include is allowed
};

class CheckLayersPlanted : public testing::TestWithParam<Planted> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("longgu_layers_" + std::to_string(::getpid()) + "_" + GetParam().name);
    // A folder left by a killed run must go first: the recursive copy has no overwrite option and
    // throws on a file that already exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(kRoot / "game", dir_ / "game", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(CheckLayersPlanted, ReportsTheIncludeWithItsFileAndLine) {
  const Planted& p = GetParam();
  const fs::path file = dir_ / "game" / p.file;
  // Without the parent folder the stream would fail to open silently and nothing would be planted.
  // The newline written before the include keeps it on its own line if the file lacks a final one.
  fs::create_directories(file.parent_path());
  { std::ofstream(file, std::ios::app) << "\n#include \"" << p.include << "\"\n"; }
  tooltest::CommandRun r = tooltest::runCommand(checkCommand(dir_));
  // An allowed include ends here, since the checks below expect a refusal with status 1.
  if (std::string(p.message).empty()) {
    EXPECT_EQ(r.status, 0) << r.out;
    return;
  }
  EXPECT_EQ(r.status, 1) << r.out;
  // The colon ends the path, as in "game/model/user_profile.cpp:"; the line number after it is not
  // compared.
  EXPECT_NE(r.out.find(std::string("game/") + p.file + ":"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(p.message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckLayersPlanted,
    testing::Values(
        Planted{"ModelIncludesServices", "model/user_profile.cpp", "game/services/helper.h",
                "model includes services"},
        Planted{"RulesIncludesScreens", "rules/helper_levels.cpp",
                "game/screens/battle/fight_menu.h", "rules includes screens"},
        Planted{"ServicesIncludesApp", "services/session.h", "game/app/session_setup.h",
                "services includes app"},
        Planted{"ScreensIncludesChecks", "screens/ui/confirm.cpp", "game/checks/asset_check.h",
                "screens includes checks"},
        Planted{"ChecksIncludesApp", "checks/asset_check.cpp", "game/app/game_data.h",
                "checks includes app"},
        Planted{"ModelUsesTheStore", "model/records.cpp", "engine/services/settings_store.h",
                "model uses no engine"},
        Planted{"RulesUsesTheScene", "rules/helper_levels.cpp", "engine/core/node.h",
                "rules uses no engine"},
        Planted{"ScreensStartABackEnd", "screens/ui/confirm.cpp", "engine/backend/sdl/sdl_host.h",
                "only the application starts one"},
        Planted{"FolderOutsideTheLayers", "data/loose.cpp", "game/model/records.h",
                "not in a layer folder"},
        Planted{"DownwardIncludeIsFine", "screens/ui/confirm.cpp", "game/model/records.h", ""},
        Planted{"SimRunsTheHeadlessHost", "sim/battle_runner.cpp",
                "engine/backend/headless/headless_host.h", ""},
        Planted{"SimStartsNoWindow", "sim/battle_runner.cpp", "engine/backend/sdl/sdl_host.h",
                "only the application starts one"},
        Planted{"AppIncludesScreens", "app/app_delegate.cpp", "game/screens/ui/confirm.h", ""}),
    [](const testing::TestParamInfo<Planted>& info) { return std::string(info.param.name); });

}  // namespace
