// A new player's first session played by the shipped QA script against the game binary and
// its embedded server, and the game killed (SIGKILL, as a phone's system ends an app) at points
// in the middle, then started again on the same data folder: the tutorial resumes where it
// should and nothing that was saved is lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "server/src/store.h"
#include "tests/tools/run_command.h"

namespace {

class FirstSession : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("first_session_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  tooltest::CommandRun play(const std::string& scriptPath, const std::string& env = "") {
    return tooltest::runCommand(
        env + std::string(LONGGU_BINARY_DIR) + "/game/longgu --headless --seed 5 --data " +
        (dir_ / "data").string() + " --script " + scriptPath + " 2>/dev/null");
  }
  std::string write(const char* name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }
  static std::string shipped(const char* name) {
    return std::string(LONGGU_TEST_DATA) + "/scripts/" + name;
  }
  // The script of a whole login from the title screen to `scene`.
  static std::string loginTo(const std::string& scene) {
    return "wait 1.1\ntap bg_ImageView\nstep 2\ntap bg_ImageView\nuntil-scene " + scene +
           " 15\nwait 1\n";
  }
  // The installation's platform id: the account name on the server.
  std::string accountName() const {
    std::ifstream idFile(dir_ / "data" / "platform_user_id");
    std::string id;
    std::getline(idFile, id);
    return id;
  }
  // The profile document the embedded server keeps for the account (empty when none).
  std::string serverProfile() const {
    auto store = longgu::server::openStore("sqlite:" + (dir_ / "data" / "server.sqlite").string());
    return store->profile(accountName()).value_or("");
  }
  // A killed run: killed by its signal (the shell reports 128 + 9, or no exit at all).
  static bool killed(const tooltest::CommandRun& r) { return r.status == -1 || r.status == 137; }

  std::filesystem::path dir_;
};

TEST_F(FirstSession, TheShippedScriptPlaysFromAColdStart) {
  tooltest::CommandRun r = play(shipped("first_session.txt"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("first_session.txt: passed"), std::string::npos) << r.out;
  // The account is on the server in this data folder, under the installation's id, with the
  // profile the local store holds.
  const std::string doc = serverProfile();
  ASSERT_FALSE(doc.empty()) << "no profile on the server for " << accountName();
  for (const char* member :
       {"\"isTutorial\":0", "\"gameLevel\":1", "\"gold\":80000",
        "\"creatureList\":\"creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_200;\""})
    EXPECT_NE(doc.find(member), std::string::npos) << member << " in " << doc;
  EXPECT_EQ(doc.find("password"), std::string::npos) << "the server keeps no password in clear";
}

TEST_F(FirstSession, KilledAfterTheAccountWasMadeTheTutorialStartsOverOnTheSameAccount) {
  std::string until = shipped("first_session.txt");
  tooltest::CommandRun first = play(
      write("kill_after_account.txt",
            loginTo("SelectHeroMenu") + "expect-store isTutorial 0\nset-store gold 777\nkill\n"));
  ASSERT_TRUE(killed(first)) << first.status << " " << first.out;
  const std::string id = accountName();
  ASSERT_FALSE(id.empty());

  // The same account logs in again (the server knows its password from this device); an
  // unfinished tutorial starts over from the starter profile, so the hand-written gold is gone.
  tooltest::CommandRun again =
      play(write("after_kill.txt", "expect-store username " + id + "\n" +
                                       loginTo("SelectHeroMenu") + "expect-store username " + id +
                                       "\nexpect-store isTutorial 0\nexpect-store gold 80000\n"
                                       "expect-store gameLevel 1\n"));
  EXPECT_EQ(again.status, 0) << again.out;
}

TEST_F(FirstSession, KilledDuringTheOpeningTheGameStartsCleanly) {
  tooltest::CommandRun first = play(write("kill_opening.txt", "step 10\nkill\n"));
  ASSERT_TRUE(killed(first)) << first.status << " " << first.out;
  tooltest::CommandRun again = play(shipped("first_session.txt"));
  EXPECT_EQ(again.status, 0) << again.out;
}

TEST_F(FirstSession, AKillIsAKillAndPicturesStayInTheirFolder) {
  // Nothing after the kill runs: the line that would fail never reports.
  tooltest::CommandRun r =
      play(write("kill_only.txt", "screenshot plain_name\nkill\nexpect-scene Nowhere\n"));
  EXPECT_TRUE(killed(r)) << r.status << " " << r.out;
  EXPECT_EQ(r.out.find("Nowhere"), std::string::npos) << r.out;
  const std::string pictures = "LONGGU_SCREENS_DIR=" + (dir_ / "shots").string() + " ";
  std::filesystem::create_directories(dir_ / "shots");
  tooltest::CommandRun bad = play(write("bad_shot.txt", "screenshot ../outside\n"), pictures);
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_NE(bad.out.find("a picture's name is a plain file name"), std::string::npos) << bad.out;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "outside.png"));
}

}  // namespace
