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

#include "server/src/http_server.h"
#include "server/src/service.h"
#include "server/src/store.h"
#include "tests/support/param_name.h"
#include "tests/tools/run_command.h"

namespace {

using SimRun = tooltest::CommandRun;

// Starts the built simulator through a shell and judges it from outside, by exit status and
// printed text. sim() joins standard error to standard output, so results and complaints arrive in
// the same string. The fixture gives a test a scratch folder for records, documents and charts and
// removes it afterwards. Several tests chain runs: one run writes a record, a later one plays it
// back, and the two outputs must match byte for byte. One test hosts the game server inside the
// test process and lets the simulator fetch from it, and a table of bad arguments closes the file.
SimRun sim(const std::string& args) {
  // The arguments are pasted into a shell command as they stand, so a value holding ";" needs its
  // own single quotes, or the shell would end the command there.
  return tooltest::runCommand(std::string(LONGGU_BINARY_DIR) + "/tools/longgu-sim " + args +
                              " 2>&1");
}

// Binary mode keeps the bytes unchanged, which the PNG check relies on. A file that cannot be
// opened gives an empty string, so the searches that follow fail with a message instead of
// throwing.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Shared by the plain tests and, through SimCliErrors, by the table of bad arguments.
class SimCli : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test binaries running in parallel out of each other's folder. Tests in
    // one process reuse the same name one after another, which works because TearDown deletes the
    // folder in between.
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
  // An assertion, not an expectation: without a successful first run there is no record to read or
  // replay below.
  ASSERT_EQ(first.status, 0) << first.out;
  std::string record = slurp(path("r.json"));
  EXPECT_NE(record.find("\"kind\": \"revive\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"kind\": \"speed\", \"value\": 3"), std::string::npos) << record;
  SimRun replay = sim("--replay " + path("r.json") + " --log");
  ASSERT_EQ(replay.status, 0) << replay.out;
  // The replay gets no --revives and no --input, yet must print the same text. That holds because
  // the record carries the revive as an input with its frame, next to the two speed changes.
  EXPECT_EQ(replay.out, first.out);
  EXPECT_NE(first.out.find("\"revives\": 1"), std::string::npos);
}

// A record keeps the outcome and the log's hash; a replay that gives another battle says so.
TEST_F(SimCli, ReplaySaysWhenItDiffersFromItsRecord) {
  // No --log here: the simulator collects the log by itself when --record is given, since the hash
  // is made from it.
  ASSERT_EQ(sim("--stage 12 --seed 3 --record " + path("r.json")).status, 0);
  std::string record = slurp(path("r.json"));
  size_t at = record.find("\"logHash\": \"fnv1a64:");
  ASSERT_NE(at, std::string::npos) << record;
  EXPECT_NE(record.find("\"outcome\": \""), std::string::npos) << record;
  // An unchanged record must replay without complaint first, so that the status 3 further down can
  // be put down to the changed character.
  SimRun same = sim("--replay " + path("r.json"));
  EXPECT_EQ(same.status, 0) << same.out;
  EXPECT_EQ(same.out.find("differs"), std::string::npos) << same.out;
  // Another hash stands for another log.
  std::string changed = record;
  // Refers to the first character after the "fnv1a64:" prefix inside the copy. '0' becomes '1' and
  // anything else becomes '0', so the hash differs whatever it was.
  char& digit = changed[at + std::string("\"logHash\": \"fnv1a64:").size()];
  digit = digit == '0' ? '1' : '0';
  std::ofstream(path("changed.json"), std::ios::binary) << changed;
  SimRun other = sim("--replay " + path("changed.json"));
  // The outcome in the changed record still matches, so this shows that a differing hash alone is
  // enough for status 3.
  EXPECT_EQ(other.status, 3) << other.out;
  EXPECT_NE(other.out.find("the replay differs from the record"), std::string::npos) << other.out;
}

// --runs gives the same figures on any number of threads.
TEST_F(SimCli, RunsGiveTheSameFiguresOnAnyNumberOfThreads) {
  SimRun one = sim("--stage 20 --runs 600 --jobs 1");
  SimRun three = sim("--stage 20 --runs 600 --jobs 3");
  ASSERT_EQ(one.status, 0) << one.out;
  // The whole text can be compared because the thread count is not printed, and the progress line
  // stays away when standard error is a pipe rather than a terminal.
  EXPECT_EQ(one.out, three.out);
  EXPECT_NE(one.out.find("\"runs\": 600"), std::string::npos) << one.out;
}

// A stage sweep prints one row per stage and draws one bar per stage.
#ifdef LONGGU_HAVE_SDL
// Watching needs a display; without one the simulator says so instead of failing obscurely.
TEST_F(SimCli, ShowWithoutADisplaySaysSo) {
  // Built by hand instead of through sim(), because the env prefix has to stand before the binary.
  // Removing the three variables makes the result the same on a desktop and on a machine without a
  // screen.
  SimRun r = tooltest::runCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                  std::string(LONGGU_BINARY_DIR) +
                                  "/tools/longgu-sim --stage 3 --show --input 10:speed=2 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("--show needs a display"), std::string::npos) << r.out;
}
#endif

// The --help examples of the species forms work.
TEST_F(SimCli, SpeciesByNumberOrName) {
  SimRun r =
      sim("--stage 3 --team 'a_Dragon_10_1_0_0_0_0;b_26_12_2_0_0_0_0' --enemies "
          "'Dragon_5_0_0.3;empty;Corpse_4_0_0.1'");
  ASSERT_EQ(r.status, 0) << r.out;
  // The name "Dragon" must come out as species number 0, the form the records keep.
  EXPECT_NE(r.out.find("\"id\": \"friend1\", \"species\": 0"), std::string::npos) << r.out;
  // The second place is "empty", yet the third creature is still enemy3: ids follow the place in
  // the list, not the count of creatures present.
  EXPECT_NE(r.out.find("\"id\": \"enemy3\""), std::string::npos) << r.out;
}

TEST_F(SimCli, StageSweepPrintsATableAndDrawsTheChart) {
  SimRun table = sim("--stages 3-6 --runs 50 --csv");
  ASSERT_EQ(table.status, 0) << table.out;
  std::istringstream lines(table.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "stage,runs,winRate,winLow,winHigh,meanSeconds,dropsPerBattle");
  int rows = 0;
  // rows++ moves the expected stage along with the lines: the first must begin with "3,50,", the
  // fourth with "6,50,". rfind with position 0 finds a match at the start of the line and nowhere
  // else.
  while (std::getline(lines, line))
    EXPECT_EQ(line.rfind(std::to_string(3 + rows++) + ",50,", 0), 0u) << line;
  // Guards against a table that stops early, which the loop above would accept.
  EXPECT_EQ(rows, 4);
  SimRun json = sim("--stages 1-2 --runs 20");
  ASSERT_EQ(json.status, 0) << json.out;
  EXPECT_NE(json.out.find("{\"stage\": 2, \"runs\": 20, \"winRate\": "), std::string::npos)
      << json.out;
#ifdef LONGGU_HAVE_SDL
  SimRun plot = sim("--stages 1-12 --runs 20 --plot " + path("rates.png"));
  ASSERT_EQ(plot.status, 0) << plot.out;
  std::string png = slurp(path("rates.png"));
  ASSERT_GT(png.size(), 1000u);
  // A PNG file opens with one non-text byte followed by the letters "PNG", hence the offset of 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
#endif
}

TEST_F(SimCli, MonteCarloPrintsAWinRateWithItsInterval) {
  SimRun r = sim("--stage 1 --runs 1000");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"runs\": 1000"), std::string::npos);
  double rate = 0, lo = 0, hi = 0;
  // The closing quote in the search text keeps it from matching "winRate95", which begins with the
  // same letters.
  size_t at = r.out.find("\"winRate\": ");
  size_t ci = r.out.find("\"winRate95\": [");
  // Both positions are checked before they are added to the C string's address, where npos would
  // point outside the text.
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(ci, std::string::npos);
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "\"winRate\": %lf", &rate), 1);
  ASSERT_EQ(std::sscanf(r.out.c_str() + ci, "\"winRate95\": [%lf, %lf]", &lo, &hi), 2);
  EXPECT_LE(lo, rate);
  EXPECT_LE(rate, hi);
  // The interval is widest at a rate of 0.5, where 1000 runs give about 2 * 1.96 * sqrt(0.25 /
  // 1000) = 0.062, so the limit of 0.1 holds for any true rate.
  EXPECT_LT(hi - lo, 0.1) << "1000 runs pin the rate within a few points";
  EXPECT_GT(rate, 0.5) << "stage 1 is meant to be won by a new player";
}

// Another player's stored team: its members in a team slot fight, with its flag level's bonus.
constexpr const char* kPvpDocument =
    R"({"username":"rival","rating":3,"point":1200,"topRating":2,"energy":20,"maxEnergy":20,)"
    R"("flagLevel":3,"creatureList":"c1_20_30_1_0_0_0_0;c2_21_30_2_0_0_0_0;c3_5_9_0_0_0_0_0;"})";

TEST_F(SimCli, FightsAStoredPvpRecordFromAFileAndReplaysIt) {
  std::ofstream(path("rival.json")) << kPvpDocument;
  // A find answer holding the document reads the same.
  std::ofstream(path("answer.json")) << "[" << kPvpDocument << "]";
  SimRun a = sim("--pvp " + path("rival.json") + " --seed 4 --log --record " + path("r.json"));
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_NE(a.out.find("\"pvp\": true"), std::string::npos) << a.out;
  // The ids follow the order of the record's list: c1, species 20, is enemy1 and c2, species 21,
  // is enemy2. c3 has slot 0 and so is not in the team.
  EXPECT_NE(a.out.find("\"id\": \"enemy1\", \"species\": 20"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("\"id\": \"enemy2\", \"species\": 21"), std::string::npos) << a.out;
  // The creature out of the team stays home.
  EXPECT_EQ(a.out.find("\"species\": 5,"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("\"drops\": []"), std::string::npos) << a.out;
  SimRun b = sim("--pvp " + path("answer.json") + " --seed 4 --log");
  EXPECT_EQ(b.out, a.out);
  const std::string record = slurp(path("r.json"));
  EXPECT_NE(record.find("\"pvpFlag\": 3"), std::string::npos) << record;
  // Replayed without --pvp: the record itself must hold the rival's creatures and flag level.
  SimRun replay = sim("--replay " + path("r.json") + " --log");
  ASSERT_EQ(replay.status, 0) << replay.out;
  EXPECT_EQ(replay.out, a.out);
  // The flag level's bonus counts: the same team without it is another battle.
  std::string flat = kPvpDocument;
  // 13 is the length of the replaced text: 11 for the quoted name, one for the colon and one for
  // the digit.
  flat.replace(flat.find("\"flagLevel\":3"), 13, "\"flagLevel\":0");
  std::ofstream(path("flat.json")) << flat;
  // The flag level is not printed, so a difference in the output has to come from the battle
  // itself.
  EXPECT_NE(sim("--pvp " + path("flat.json") + " --seed 4 --log").out, a.out);
  // What is no PvP document is refused with the reason.
  std::ofstream(path("stage.json")) << R"({"stage": 3})";
  SimRun refused = sim("--pvp " + path("stage.json"));
  // Unsuitable content counts as a bad option, status 2, like a file that cannot be read.
  EXPECT_EQ(refused.status, 2) << refused.out;
  EXPECT_NE(refused.out.find("a PvP document is an object with a \"creatureList\""),
            std::string::npos)
      << refused.out;
}

TEST_F(SimCli, FightsAPlayersRecordFetchedFromAServer) {
  longgu::server::StoreOptions options;
  options.sqliteFullSync = false;
  // The database lies in the scratch folder and goes away with it.
  auto store = longgu::server::openStore("sqlite:" + path("server.sqlite"), options);
  ASSERT_EQ(store->insertPvp("rival", 1200, kPvpDocument), longgu::server::WriteResult::Ok);
  longgu::server::ServerClock clock;
  longgu::server::Service service(*store, clock, longgu::server::AuthOptions{});
  longgu::server::ServerOptions http;
  http.host = "127.0.0.1";
  // Port 0 lets the system choose a free port, so parallel runs do not collide. The number is
  // known once the server has started, which is why the URL is built after start().
  http.port = 0;
  longgu::server::HttpServer server(service, http);
  server.start();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  std::ofstream(path("rival.json")) << kPvpDocument;
  SimRun fetched = sim("--server " + url + " --pvp-user rival --seed 4 --log");
  ASSERT_EQ(fetched.status, 0) << fetched.out;
  // The same document read from a file must give the same battle, so the way it arrived leaves no
  // trace in the output.
  EXPECT_EQ(fetched.out, sim("--pvp " + path("rival.json") + " --seed 4 --log").out);
  SimRun nobody = sim("--server " + url + " --pvp-user nobody");
  // Status 1, not 2: the options were well formed, but the battle could not be set up.
  EXPECT_EQ(nobody.status, 1) << nobody.out;
  EXPECT_NE(nobody.out.find("the server holds no PvP record of nobody"), std::string::npos)
      << nobody.out;
  // Stopping the server while keeping its URL gives an address that nobody serves, for the last
  // case.
  server.stop();
  SimRun gone = sim("--server " + url + " --pvp-user rival");
  EXPECT_EQ(gone.status, 1) << gone.out;
  EXPECT_NE(gone.out.find("did not answer"), std::string::npos) << gone.out;
}

// One refused command line: the arguments as the shell sees them, the exit status, and a piece of
// text the output must contain.
struct BadArgs {
  const char* args;
  int status;
  const char* message;
};

// Joins the scratch folder with the parameter, so a row of the table below becomes a test of its
// own.
class SimCliErrors : public SimCli, public testing::WithParamInterface<BadArgs> {};

TEST_P(SimCliErrors, RefuseClearly) {
  SimRun r = sim(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status) << r.out;
  EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
}

// The messages are matched as parts of the output, so a row may give just the telling words.
// "--stage 500" passes the number check and is refused later, when the setup is validated. In the
// row with both --pvp and --pvp-user, a.json need not exist, because the conflict is found before
// any file is opened. --help is the one row that succeeds.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimCliErrors,
    testing::Values(BadArgs{"--stage 0", 2, "--stage expects a whole number"},
                    BadArgs{"--stage 500", 2, "stage 500 does not exist"},
                    BadArgs{"--speed 4", 2, "--speed expects a whole number 1..3"},
                    BadArgs{"--bogus", 2, "unknown option --bogus"},
                    BadArgs{"--input 10:fly", 2, "expected FRAME:speed=N"},
                    BadArgs{"--team 1_2_3", 2, "team entry 1 \"1_2_3\": 3 fields, expected 8"},
                    BadArgs{"--team a_Nobody_5_1_0_0_0_0", 2, "species \"Nobody\" is unknown"},
                    BadArgs{"--team a_0_x_1_0_0_0_0", 2, "level \"x\" is not a whole number"},
                    BadArgs{"--team a_0_0_1_0_0_0_0", 2, "level 0 is outside 1.."},
                    BadArgs{"--team a_0_5_0_0_0_0_0", 2, "slot 0 is outside 1..4"},
                    BadArgs{"--team 'a_0_5_1_0_0_0_0;b_Dragon_5_1_0_0_0_0'", 2,
                            "team entry 2 \"b_Dragon_5_1_0_0_0_0\": slot 1 is used twice"},
                    BadArgs{"--enemies Nobody_1_0_0.5", 2, "enemy 1 \"Nobody_1_0_0.5\": species"},
                    BadArgs{"--enemies 'Dragon_5_0_0.3;Corpse_4_0_1.5'", 2,
                            "enemy 2 \"Corpse_4_0_1.5\": drop chance 1.5 is outside 0..1"},
                    BadArgs{"--enemies 'empty;empty;empty;empty;empty'", 2, "at most four"},
                    BadArgs{"--replay /nonexistent/r.json", 2, "cannot read /nonexistent/r.json"},
                    BadArgs{"--pvp /nonexistent/p.json", 2, "cannot read /nonexistent/p.json"},
                    BadArgs{"--pvp-user rival", 2, "--pvp-user needs --server URL"},
                    BadArgs{"--pvp a.json --pvp-user rival", 2, "exclude each other"},
                    BadArgs{"--help", 0, "--runs N"}),
    testsupport::ReadableName());

}  // namespace
