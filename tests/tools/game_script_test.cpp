// QA scripts against the game binary: `longgu --headless --script FILE`.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/folder_lock.h"
#include "tests/tools/run_command.h"

namespace {

using GameRun = tooltest::CommandRun;

class GameScript : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("game_script_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "data");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // `options` go before the script: "--server offline" plays on the local profile, without the
  // login, as the scripts of the later screens do.
  GameRun play(const std::string& scriptPath, const std::string& options = "") {
    std::string cmd = std::string(LONGGU_BINARY_DIR) + "/game/longgu --headless --seed 5 --data " +
                      (dir_ / "data").string() + " " + options + " --script " + scriptPath +
                      " 2>/dev/null";
    return tooltest::runCommand(cmd);
  }
  std::string write(const char* name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(GameScript, ANewPlayerGetsAnAccountOnTheEmbeddedServerAndKeepsIt) {
  GameRun r = play(std::string(LONGGU_TEST_DATA) + "/scripts/new_account.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  // The installation's platform id is the account name, kept in the data folder.
  std::ifstream idFile(dir_ / "data" / "platform_user_id");
  std::string id;
  std::getline(idFile, id);
  ASSERT_FALSE(id.empty());
  // A second start of the same installation finds the account on the server (in the same data
  // folder) with the password this device made for it.
  GameRun again = play(write("again.txt", "expect-store username " + id +
                                              "\nwait 1.1\ntap bg_ImageView\nstep 2\n"
                                              "tap bg_ImageView\nuntil-scene SelectHeroMenu 15\n"
                                              "expect-store username " +
                                              id + "\n"));
  EXPECT_EQ(again.status, 0) << again.out;
}

TEST_F(GameScript, ANewPlayerGoesFromTheHubThroughStageOneAndBack) {
  GameRun r = play(std::string(LONGGU_TEST_DATA) + "/scripts/stage_one.txt", "--server offline");
  EXPECT_EQ(r.status, 0) << r.out;
  // The profile stays on disk: a second start opens the hub with stage 2 open.
  GameRun again = play(write("next.txt",
                             "until-scene MainMenu 5\nexpect-store gameLevel 2\n"
                             "expect-store isHave 1\n"),
                       "--server offline");
  EXPECT_EQ(again.status, 0) << again.out;
}

// Each QA script of the base and the campaign, on a fresh data folder.
class BaseScript : public GameScript, public testing::WithParamInterface<const char*> {};

TEST_P(BaseScript, Plays) {
  GameRun r =
      play(std::string(LONGGU_TEST_DATA) + "/scripts/" + GetParam() + ".txt", "--server offline");
  EXPECT_EQ(r.status, 0) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Scripts, BaseScript,
                         testing::Values("stage_refusals", "castle_build", "flag_bonus",
                                         "mine_draws", "nest_offer", "storage_exchange",
                                         "team_formation"));

TEST_F(GameScript, ANewPlayerChoosesTheStarterAfterACancelledQuestion) {
  GameRun r = play(std::string(LONGGU_TEST_DATA) + "/scripts/starter_choice.txt");
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(GameScript, AFailedExpectationExitsNonZeroNamingTheLine) {
  GameRun r = play(write("bad.txt", "wait 1.1\nexpect-text name_Label 99:99\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("bad.txt:2: expect-text name_Label 99:99: the text is"), std::string::npos)
      << r.out;
}

TEST_F(GameScript, APassingScriptSaysSoInOneLine) {
  GameRun r = play(write("ok.txt", "# two commands\nstep 2\nexpect-scene Loading\n"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("ok.txt: passed, 2 commands on 3 lines, "), std::string::npos) << r.out;
}

TEST_F(GameScript, ASecondGameOnTheSameDataFolderRefuses) {
  eng::FolderLock first;
  ASSERT_TRUE(first.acquire((dir_ / "data").string())) << first.error();
  tooltest::CommandRun r = tooltest::runCommand(
      std::string(LONGGU_BINARY_DIR) + "/game/longgu --headless --data " +
      (dir_ / "data").string() + " --script " + write("any.txt", "step 1\n") + " 2>&1");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("is in use by another copy of the game (process " +
                       std::to_string(::getpid()) + ")"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "settings.sqlite")) << "nothing was opened";
}

TEST_F(GameScript, ADamagedStoreComesBackFromItsLastGoodCopyAndThePlayerIsTold) {
  GameRun made = play(std::string(LONGGU_TEST_DATA) + "/scripts/new_account.txt");
  ASSERT_EQ(made.status, 0) << made.out;
  const auto store = dir_ / "data" / "settings.sqlite";
  for (const char* junk : {"-wal", "-shm"}) std::filesystem::remove(store.string() + junk);
  std::ofstream(store, std::ios::binary | std::ios::trunc) << "garbage after a crash";
  GameRun again = play(write("restored.txt",
                             "step 40\n"
                             "expect-text note_Label 存档已损坏，已恢复到上次保存的进度。\n"
                             "expect-store email defult\n"));
  EXPECT_EQ(again.status, 0) << again.out;
  bool kept = false;
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "data"))
    kept = kept || e.path().filename().string().find("settings.sqlite.corrupt-") == 0;
  EXPECT_TRUE(kept) << "the damaged file is kept";
}

TEST_F(GameScript, WithoutDataAScriptPlaysOnATemporaryFolder) {
  const auto home = dir_ / "home";
  std::filesystem::create_directories(home);
  // A new account each time: the second run would find gameLevel 9 on the first one's folder.
  std::string script = write("fresh.txt",
                             "wait 1.1\ntap bg_ImageView\nstep 2\ntap bg_ImageView\n"
                             "until-scene SelectHeroMenu 15\nexpect-store gameLevel 1\n"
                             "set-store gameLevel 9\n");
  std::string cmd = "XDG_DATA_HOME=" + home.string() + " " + std::string(LONGGU_BINARY_DIR) +
                    "/game/longgu --headless --seed 5 --script " + script + " 2>&1";
  EXPECT_EQ(tooltest::runCommand(cmd).status, 0);
  tooltest::CommandRun second = tooltest::runCommand(cmd);
  EXPECT_EQ(second.status, 0) << "the first run's profile is gone: " << second.out;
  EXPECT_FALSE(std::filesystem::exists(home / "longgu")) << "the player's folder is not touched";
}

TEST_F(GameScript, AMissingScriptIsAnError) {
  GameRun r = play((dir_ / "none.txt").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("cannot read the script"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The desktop window on an X server without a GPU, as on a CI machine: SDL falls back to its
// software renderer. Skipped where no virtual X server is installed.
TEST(GameWindow, OpensUnderAVirtualDisplayAndRunsFrames) {
  if (tooltest::runCommand("command -v xvfb-run >/dev/null 2>&1").status != 0)
    GTEST_SKIP() << "xvfb-run is not installed";
  std::string data =
      std::filesystem::temp_directory_path() / ("game_window_" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  tooltest::CommandRun r = tooltest::runCommand(
      "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a " +
      std::string(LONGGU_BINARY_DIR) + "/game/longgu --frames 90 --data " + data + " 2>&1");
  std::filesystem::remove_all(data);
  EXPECT_EQ(r.status, 0) << r.out;
}

// Without a display SDL falls back to drivers that show nothing; the game says so and stops.
TEST(GameWindow, WithoutADisplayTheGameSaysSoAndExitsNonZero) {
  std::string data =
      std::filesystem::temp_directory_path() / ("game_nodisplay_" + std::to_string(getpid()));
  for (const char* driver : {"", "SDL_VIDEODRIVER=offscreen ", "SDL_VIDEODRIVER=dummy "}) {
    tooltest::CommandRun r = tooltest::runCommand(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(driver) +
        "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + std::string(LONGGU_BINARY_DIR) +
        "/game/longgu --frames 5 --data " + data + " 2>&1");
    EXPECT_EQ(r.status, 1) << driver << r.out;
    EXPECT_NE(r.out.find("no display"), std::string::npos) << driver << r.out;
  }
  std::filesystem::remove_all(data);
}

}  // namespace
