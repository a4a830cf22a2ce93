// A new player's first session played by the shipped QA scripts against the game binary and
// its embedded server (the tutorial, then a second account on the same server, then the first
// player's next login through PvP against it and the options), and the game killed (SIGKILL, as
// a phone's system ends an app) at points in the middle, then started again on the same data
// folder: the tutorial resumes where it should and nothing that was saved is lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/json.h"
#include "engine/services/settings_store.h"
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

  tooltest::CommandRun play(const std::string& scriptPath, const std::string& env = "",
                            const std::string& args = "") {
    return tooltest::runCommand(
        env + std::string(LONGGU_BINARY_DIR) + "/game/longgu --headless --seed 5 --data " +
        (dir_ / "data").string() + args + " --script " + scriptPath + " 2>/dev/null");
  }
  // The second player of the session: a new account on the same device and embedded server
  // plays its own first session, then opens the PvP hall once (its record, for the first
  // player to fight). The local store then holds the rival's profile until the next login.
  bool playRival() {
    const std::string rival = " --user " + std::string(kRival);
    tooltest::CommandRun first = play(shipped("first_session.txt"), "", rival);
    tooltest::CommandRun hall = play(shipped("first_session_rival.txt"), "", rival);
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(hall.status, 0) << hall.out;
    return first.status == 0 && hall.status == 0;
  }
  static constexpr const char* kRival = "rival";
  std::string write(const char* name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }
  static std::string shipped(const char* name) {
    return std::string(LONGGU_TEST_DATA) + "/scripts/" + name;
  }
  static std::string text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // A shipped script cut at a line: the lines before it, and the line with the rest.
  static std::pair<std::string, std::string> split(const char* name, const std::string& line) {
    const std::string all = text(shipped(name));
    const size_t at = all.find("\n" + line + "\n");
    if (at == std::string::npos) return {};
    return {all.substr(0, at + 1), all.substr(at + 1)};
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
  // The profile document the embedded server keeps for an account (empty when none).
  std::string serverProfile(const std::string& name = "") const {
    auto store = longgu::server::openStore("sqlite:" + (dir_ / "data" / "server.sqlite").string());
    return store->profile(name.empty() ? accountName() : name).value_or("");
  }
  static eng::JsonValue parsed(const std::string& text) {
    eng::JsonValue doc;
    std::string error;
    if (!eng::JsonValue::parse(text, doc, error)) return {};
    return doc;
  }
  // The server's document for the account, parsed.
  eng::JsonValue serverDocument(const std::string& name = "") const {
    return parsed(serverProfile(name));
  }
  // An account's PvP record on the server, parsed (null when it has none).
  eng::JsonValue pvpRecord(const std::string& name) const {
    auto store = longgu::server::openStore("sqlite:" + (dir_ / "data" / "server.sqlite").string());
    longgu::server::PvpQuery query;
    query.username = name;
    std::vector<std::string> found = store->findPvp(query);
    return found.empty() ? eng::JsonValue() : parsed(found.front());
  }
  // The profile the local store holds for `key`, as text.
  std::string local(const std::string& key) const {
    eng::SettingsStore store((dir_ / "data" / "settings.sqlite").string());
    return store.getString(key);
  }
  // A killed run: killed by its signal (the shell reports 128 + 9, or no exit at all).
  static bool killed(const tooltest::CommandRun& r) { return r.status == -1 || r.status == 137; }

  std::filesystem::path dir_;
};

TEST_F(FirstSession, TheShippedScriptPlaysFromAColdStart) {
  tooltest::CommandRun r = play(shipped("first_session.txt"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("first_session.txt: passed"), std::string::npos) << r.out;
  // The account is on the server in this data folder, under the installation's id, with what
  // the tutorial earned: stage 1 won, the nest, the hero in slot 2 with its growth point on hp,
  // the bought creature of species 0, and the tutorial finished.
  const std::string doc = serverProfile();
  ASSERT_FALSE(doc.empty()) << "no profile on the server for " << accountName();
  for (const char* member : {"\"isTutorial\":1", "\"gameLevel\":2", "\"buildingNest\":1",
                             "creature11_56_11_2_0_1_0_", "creature12_0_1_0_"})
    EXPECT_NE(doc.find(member), std::string::npos) << member << " in " << doc;
  EXPECT_EQ(doc.find("password"), std::string::npos) << "the server keeps no password in clear";
  for (const char* key : {"isTutorial", "gameLevel", "creatureList", "gold", "buildingNest"})
    EXPECT_EQ(serverDocument()[key].asString(), local(key)) << key;
}

TEST_F(FirstSession, OnwardAfterTheTutorialTheServerAndTheLocalStoreAgree) {
  ASSERT_EQ(play(shipped("first_session.txt")).status, 0);
  ASSERT_TRUE(playRival());
  tooltest::CommandRun r = play(shipped("first_session_onward.txt"));
  ASSERT_EQ(r.status, 0) << r.out;
  const eng::JsonValue doc = serverDocument();
  EXPECT_EQ(doc["username"].asString(), accountName());
  EXPECT_EQ(doc["isTutorial"].asString(), "1");
  EXPECT_EQ(doc["gameLevel"].asString(), "12");
  EXPECT_EQ(doc["buildingCastle"].asString(), "2");
  EXPECT_EQ(doc["buildingMine"].asString(), "1");
  EXPECT_EQ(doc["buildingFuse"].asString(), "1");
  // The hero evolved (species 57, level 30 kept); the nest's creature took in three others.
  EXPECT_NE(doc["creatureList"].asString().find("creature11_57_30_2_"), std::string::npos);
  EXPECT_NE(doc["creatureList"].asString().find("creature12_0_6_0_"), std::string::npos);
  // Every field the session changed is the same in both copies.
  for (const char* key :
       {"username", "gold", "cash", "energy", "userLevel", "userEx", "gameLevel", "creatureList",
        "creatureId", "buildingCastle", "buildingMine", "buildingFuse", "buildingNest",
        "isMineCanDraw", "levelTimes", "stuffGreen", "stuffBlue", "isTutorial"})
    EXPECT_EQ(doc[key].asString(), local(key)) << key;

  // The PvP fight was won against the rival: +15 settled on the server with the whole roster,
  // one challenge spent; the rival's record is as it left it.
  const eng::JsonValue mine = pvpRecord(accountName());
  EXPECT_EQ(mine["point"].asInt(), 1015);
  EXPECT_EQ(mine["energy"].asInt(), 19);
  EXPECT_EQ(mine["rating"].asInt(), 1);
  EXPECT_EQ(mine["creatureList"].asString(), doc["creatureList"].asString());
  const eng::JsonValue rival = pvpRecord(kRival);
  EXPECT_EQ(rival["point"].asInt(), 1000);
  EXPECT_EQ(rival["energy"].asInt(), 20);
  // The rival's own profile is untouched by the first player's session.
  EXPECT_EQ(serverDocument(kRival)["isTutorial"].asString(), "1");
  EXPECT_EQ(serverDocument(kRival)["gameLevel"].asString(), "2");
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

TEST_F(FirstSession, KilledAfterTheFirstVictoryTheTutorialStartsOverFromTheStarterChoice) {
  auto [before, after] = split("first_session.txt", "expect-store gameLevel 2");
  ASSERT_FALSE(before.empty());
  tooltest::CommandRun first = play(write("kill_after_victory.txt", before + "kill\n"));
  ASSERT_TRUE(killed(first)) << first.status << " " << first.out;
  // The victory was posted before the kill...
  EXPECT_EQ(serverDocument()["gameLevel"].asString(), "2");
  // ...but an unfinished tutorial starts over: the whole session plays again from its start.
  tooltest::CommandRun again = play(shipped("first_session.txt"));
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(serverDocument()["gameLevel"].asString(), "2");
}

TEST_F(FirstSession, KilledAsTheTutorialEndsTheNextLoginGoesOnWithoutIt) {
  // Killed at once after the last step: the end of the tutorial was saved on the device and on
  // the server, so the next login leads to the hub with everything the tutorial earned.
  auto [before, after] =
      split("first_session.txt", "# The hub is the player's own now: no hand, no hint.");
  ASSERT_FALSE(before.empty());
  tooltest::CommandRun first = play(write("kill_at_the_end.txt", before + "kill\n"));
  ASSERT_TRUE(killed(first)) << first.status << " " << first.out;
  EXPECT_EQ(serverDocument()["isTutorial"].asString(), "1");
  const std::string roster = serverDocument()["creatureList"].asString();
  EXPECT_NE(roster.find("creature11_56_11_2_0_1_0_"), std::string::npos) << roster;

  tooltest::CommandRun again =
      play(write("after_kill_at_the_end.txt",
                 loginTo("MainMenu") +
                     "expect-store isTutorial 1\nexpect-store gameLevel 2\n"
                     "expect-store buildingNest 1\nexpect-store creatureList " +
                     roster + "\nexpect-hidden underBanner_Panel/tutorial_ImageView1\n"));
  EXPECT_EQ(again.status, 0) << again.out;
}

TEST_F(FirstSession, KilledAfterTheTutorialNothingEarnedIsLost) {
  ASSERT_EQ(play(shipped("first_session.txt")).status, 0);
  ASSERT_TRUE(playRival());
  auto [before, after] = split("first_session_onward.txt", "# A restart here resumes at the hub.");
  ASSERT_FALSE(before.empty());
  tooltest::CommandRun first = play(write("kill_at_hub.txt", before + "kill\n"));
  ASSERT_TRUE(killed(first)) << first.status << " " << first.out;
  EXPECT_EQ(serverDocument()["gameLevel"].asString(), "12");
  const std::string gold = local("gold");
  const std::string roster = local("creatureList");
  EXPECT_EQ(serverDocument()["creatureList"].asString(), roster);

  // The login leads to the hub with chapter 1, the castle, the mine's draw and their gold kept,
  // and the session goes on to its end.
  tooltest::CommandRun again = play(write(
      "after_kill_at_hub.txt", loginTo("MainMenu") +
                                   "expect-store isTutorial 1\nexpect-store gameLevel 12\n"
                                   "expect-store buildingCastle 2\nexpect-store buildingMine 1\n"
                                   "expect-store isMineCanDraw 0\nexpect-store gold " +
                                   gold + "\nexpect-store creatureList " + roster + "\n" + after));
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(serverDocument()["gameLevel"].asString(), "12");
}

TEST_F(FirstSession, KilledDuringThePvpFightTheBookedLossStaysAndNothingElseIsLost) {
  ASSERT_EQ(play(shipped("first_session.txt")).status, 0);
  ASSERT_TRUE(playRival());
  auto [before, after] = split("first_session_onward.txt", "screenshot session_pvp_battle");
  ASSERT_FALSE(before.empty());
  tooltest::CommandRun first = play(write("kill_in_pvp.txt", before + "kill\n"));
  ASSERT_TRUE(killed(first)) << first.status << " " << first.out;
  // The fight began with the loss booked (-15 against an equal) and a challenge spent.
  const eng::JsonValue record = pvpRecord(accountName());
  EXPECT_EQ(record["point"].asInt(), 985);
  EXPECT_EQ(record["energy"].asInt(), 19);
  const eng::JsonValue doc = serverDocument();
  const std::string roster = doc["creatureList"].asString();
  EXPECT_NE(roster.find("creature11_57_30_2_"), std::string::npos) << roster;
  EXPECT_EQ(doc["buildingFuse"].asString(), "1");

  // The next login keeps all of it: the evolved hero, the fusion, the gold; the hall shows the
  // lost fight's point and the spent challenge.
  tooltest::CommandRun again = play(write(
      "after_kill_in_pvp.txt",
      loginTo("MainMenu") + "expect-store creatureList " + roster + "\nexpect-store gold " +
          doc["gold"].asString() +
          "\nexpect-store buildingFuse 1\ntap hero_Button\nuntil-shown challenge_Button 5\n"
          "wait 1\nexpect-text myRting_LabelBMFont 985\nexpect-text challengeNum_Label 19/20\n"));
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(pvpRecord(accountName())["point"].asInt(), 985);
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
