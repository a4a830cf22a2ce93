// longgu-sim: runs campaign battles headlessly, as fast as the machine allows, for game
// designers. Same seed, same output, byte for byte.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/json.h"
#include "engine/services/log.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"
#include "game/sim/battle_runner.h"
#include "game/sim/setup_texts.h"
#include "tools/sim/plot.h"
#include "tools/sim/pvp_source.h"
#include "tools/sim/runs.h"
#include "tools/sim/stats.h"
#ifdef LONGGU_HAVE_SDL
#include "tools/sim/show.h"
#endif

namespace {

// Turns the command line into one BattleSetup and then takes one of four ways: a window, a sweep
// over stages, many battles of one setup, or a single battle that can be recorded or checked
// against its record. The order matters: options are read first, a replay record is laid over
// them, a PvP opponent over that, and the data files are loaded before the default team is built
// and the setup validated. Results go to standard output and complaints to standard error, so the
// output stays readable by other programs. The print functions write JSON by hand with fixed
// numbers of decimals, which keeps equal battles equal byte for byte.
const char* kHelp = R"(usage: longgu-sim [options]

Runs a campaign battle on the battle core (no scene) and prints JSON.

What is fought
  --stage N            stage 1..132 (default 1): its enemies, drop chances and rewards
  --enemies TEXT       replaces the stage's enemies: up to four enemy texts separated by ";",
                       each "species_level_spare_drop[_addDamage[_addHp[_addSpeed]]]" or "empty"
                       (the stage file's form; drop is a chance 0..1), the species by its
                       Chinese name, its English name or its number, e.g.
                       "Dragon_5_0_0.3;empty;Corpse_4_0_0.1"
  --team ENTRY         a team creature as an owned-creature entry
                       "id_species_level_slot_addDamage_addHp_addSpeed_ex": species as its number
                       (0..91, the row order of the species file, as the records keep it), its
                       Chinese name or its English name; level 1..the species' cap; slot 1..4,
                       each once; at most four; repeat, or separate entries with ";", e.g.
                       "a_Dragon_10_1_0_0_0_0;b_26_12_2_0_0_0_0". Default: the new player's team
  --pvp FILE           fights another player's stored team instead of the stage's enemies: FILE
                       holds a PvP document ({"username": ..., "point": ..., "flagLevel": ...,
                       "creatureList": "..."}, or a find answer holding one); its creatures in
                       a team slot fight, in the record's order, with its flag level's bonus,
                       and nothing drops (the PvP battle)
  --pvp-user NAME      the same with NAME's record, fetched from the game server --server URL
                       (e.g. --server http://127.0.0.1:8080 --pvp-user alice)
  --flag N, --castle N building levels 0..10 (default 0)
  --speed N            speed 1, 2 or 3 at the start (default 1)
  --seed N             random seed (default 1)
  --revives N          buy up to N revives (0..3) when the team loses (default 0)
  --input FRAME:WHAT   a player input at a frame: speed=N, surrender or revive; repeatable

What is printed
  --log                every event of the battle, in order, in "log"
  --runs N             Monte Carlo: N battles with seeds seed, seed+1, ...; prints the win rate
                       with its 95% Wilson interval, outcomes, mean and spread of the duration,
                       and drops per battle by species. Streams: constant memory whatever N,
                       a progress line on standard error when it is a terminal; an interrupt
                       (Ctrl-C) prints the summary of the battles done so far (exit status 130)
  --stages A-B         sweeps stages A to B (each with --runs battles, default 100, the same
                       seeds) and prints a table of win rate with its 95% interval, mean
                       duration in scheduler seconds and drops per battle, per stage: JSON,
                       or CSV with --csv
  --plot FILE.png      with --stages: draws the win rate per stage as a bar chart
  --jobs N             threads for --runs (default: the machine's cores); the figures are the
                       same for any N
  --record FILE        writes the battle record (seed, stage or enemies, team, levels, inputs
                       with their frames, auto-revives included; the outcome and the hash
                       of the event log)
  --replay FILE        plays a battle record back (other battle options are ignored); when the
                       record holds the outcome and the log's hash and the replay gives
                       another, it says so on standard error and exits with status 3
  --scene              runs the battle through the battle scene on the headless back end
                       instead of the core (slower; for checking that both agree)
  --show               watches the battle in a window at real speed (speed buttons and surrender
                       work; ends on the results menu)
  --software           with --show: SDL's software renderer
  --resources DIR      resources folder (default: the one this build was made from)
  --help               this text

Per-creature figures (one battle): damageDealt is the damage of the creature's hits after the
target's damage reduction (hits on the dead count, at 0 hp lost), plus the damage its thorns
dealt to those who struck it; damageTaken is the hp it lost (a hit larger than the hp left
counts for the hp left); heals the nominal amounts of its heals; skills the times its skill
showed; deathTick the battle tick its death was counted (-1: alive at the end).

Exit status: 0 on success, 1 when the battle could not run, 2 on bad options, 3 when a replay
differs from its record, 130 when --runs was interrupted.
)";

// Ends the program with status 2, the status for bad options. Being marked noreturn, it lets
// callers use it as a plain statement and rely on the checked condition afterwards. std::exit does
// not run the destructors of main's locals.
[[noreturn]] void usage(const std::string& message) {
  std::cerr << "longgu-sim: " << message << "\n(see longgu-sim --help)\n";
  std::exit(2);
}

// Reads a whole decimal number with both limits included, and ends the program through usage() for
// anything else.
long long integer(const std::string& option, const std::string& text, long long lo, long long hi) {
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The test on *end refuses "x" and "3x", where parsing stops before the end of the text. An
  // empty text needs its own test, because *end is already '\0' there. A number too large for long
  // long comes back as the type's limit, which lies outside the ranges the callers pass.
  if (text.empty() || *end != '\0' || v < lo || v > hi)
    usage(option + " expects a whole number " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

// Rounds to a fixed count of decimals, so 0.51236 with 4 digits gives "0.5124" and 0.5 gives
// "0.5000".
std::string fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// Adds the surrounding quotes itself, so callers pass the raw text.
std::string quoted(const std::string& s) { return "\"" + eng::jsonEscape(s) + "\""; }

// Writes the inputs as one JSON array on a single line, "[]" when there are none.
std::string inputsJson(const std::vector<BattleInput>& inputs) {
  std::string out = "[";
  for (size_t i = 0; i < inputs.size(); ++i) {
    const BattleInput& in = inputs[i];
    out += (i ? ", " : "") + std::string("{\"frame\": ") + std::to_string(in.frame) +
           ", \"kind\": \"" + battleInputKindName(in.kind) + "\"";
    // Just the speed input carries a value; surrender and revive are complete with their frame and
    // kind.
    if (in.kind == BattleInput::Kind::kSpeed) out += ", \"value\": " + std::to_string(in.value);
    out += "}";
  }
  return out + "]";
}

std::string speciesName(int species) {
  // The lookup can give null for a number it does not know; the name is then left empty and the
  // output stays valid JSON.
  const CreatureBaseData* d = Helper::creatureData(species);
  return d ? d->name : "";
}

// Prints one battle. The inputs come from the result and not from the setup, so revives bought
// automatically show up with the frame they happened at.
void printBattle(std::ostream& o, const BattleSetup& s, const BattleResult& r) {
  // The seed is written as a string because it can reach 2^62, while many JSON readers hold
  // numbers as doubles, which are exact for whole numbers up to 2^53.
  o << "{\n  \"stage\": " << s.stage << (s.pvp ? ",\n  \"pvp\": true" : "")
    << ",\n  \"seed\": " << quoted(std::to_string(s.seed))
    << ",\n  \"outcome\": " << quoted(r.outcome) << ",\n  \"ticks\": " << r.ticks
    << ",\n  \"seconds\": " << fixed(r.seconds, 4) << ",\n  \"frames\": " << r.frames
    << ",\n  \"revives\": " << r.revives << ",\n  \"creatures\": [";
  for (size_t i = 0; i < r.creatures.size(); ++i) {
    const CreatureTally& c = r.creatures[i];
    o << (i ? ",\n    " : "\n    ") << "{\"id\": " << quoted(c.id) << ", \"species\": " << c.species
      << ", \"name\": " << quoted(speciesName(c.species)) << ", \"level\": " << c.level
      << ", \"damageDealt\": " << c.damageDealt << ", \"damageTaken\": " << c.damageTaken
      << ", \"heals\": " << c.heals << ", \"skills\": " << c.skills
      << ", \"deathTick\": " << c.deathTick << "}";
  }
  // With no creatures the bracket closes at once as "[]"; otherwise it goes on a line of its own
  // below the rows.
  o << (r.creatures.empty() ? "]" : "\n  ]") << ",\n  \"drops\": [";
  for (size_t i = 0; i < r.drops.size(); ++i) o << (i ? ", " : "") << r.drops[i];
  o << "],\n  \"inputs\": " << inputsJson(r.inputs);
  // An empty log leaves the key out altogether. main clears the log before this call when --log
  // was not given.
  if (!r.log.empty()) {
    o << ",\n  \"log\": [";
    for (size_t i = 0; i < r.log.size(); ++i) o << (i ? ",\n    " : "\n    ") << quoted(r.log[i]);
    o << "\n  ]";
  }
  o << "\n}\n";
}

// Prints the summary of a --runs call. The figures are based on st.runs, the battles that were
// really done, which after an interrupt can be fewer than were asked for.
void printRuns(std::ostream& o, const BattleSetup& s, const RunStats& st) {
  const long long n = st.runs;
  // The stats are const here, so a missing "victory" cannot be added with []; count() is asked
  // first because at() throws when no battle was won.
  const long long wins = st.outcomes.count("victory") ? st.outcomes.at("victory") : 0;
  auto [lo, hi] = wilsonInterval(wins, n);
  auto spread = [&](const RunningSpread& sp, int digits) {
    return "{\"mean\": " + fixed(sp.mean, digits) + ", \"sd\": " + fixed(sp.sd(), digits) +
           ", \"min\": " + fixed(sp.min, digits) + ", \"max\": " + fixed(sp.max, digits) + "}";
  };
  // The second seed is that of the last battle: seed 5 with 100 runs gives "5" and "104". With no
  // battle done it repeats the first, instead of adding -1.
  o << "{\n  \"stage\": " << s.stage << (s.pvp ? ",\n  \"pvp\": true" : "")
    << ",\n  \"runs\": " << n << ",\n  \"seeds\": [" << quoted(std::to_string(s.seed)) << ", "
    << quoted(std::to_string(s.seed + static_cast<uint64_t>(n > 0 ? n - 1 : 0))) << "]";
  if (st.interrupted) o << ",\n  \"interrupted\": true";
  o << ",\n  \"outcomes\": {";
  bool first = true;
  for (const auto& [k, v] : st.outcomes) {
    o << (first ? "" : ", ") << quoted(k) << ": " << v;
    first = false;
  }
  // An interrupt before the first finished battle leaves n at 0; the rate is then printed as 0
  // rather than as a division by zero.
  o << "},\n  \"winRate\": " << fixed(n ? double(wins) / double(n) : 0, 4)
    << ",\n  \"winRate95\": [" << fixed(lo, 4) << ", " << fixed(hi, 4) << "]"
    << ",\n  \"seconds\": " << spread(st.seconds, 3) << ",\n  \"ticks\": " << spread(st.ticks, 1)
    << ",\n  \"revivesPerBattle\": " << fixed(n ? double(st.revives) / double(n) : 0, 4)
    << ",\n  \"dropsPerBattle\": {";
  first = true;
  // The key joins number and name, so two species sharing a name still get separate keys.
  for (const auto& [species, count] : st.drops) {
    o << (first ? "" : ", ") << quoted(std::to_string(species) + " " + speciesName(species)) << ": "
      << fixed(double(count) / double(n), 4);
    first = false;
  }
  o << "}\n}\n";
}

// Makes the team of a new player by writing a fresh profile's creature list as text and cutting it
// at ";", which gives the same entry form that --team takes.
std::vector<std::string> defaultTeam() {
  eng::RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  std::vector<std::string> team =
      Helper::splitString(UserProfileManager::ArrayToString(p->creatureList.get()), ";");
  // Empty pieces are dropped, since a text that closes with ";" has nothing after its last
  // separator and an empty string is no creature entry.
  std::erase(team, std::string());
  return team;
}

}  // namespace

// Returns 0 on success, 1 when something fails while running, 3 for a replay that differs and 130
// after an interrupted --runs; bad options leave through usage() with 2.
int main(int argc, char** argv) {
  BattleSetup setup;
  std::string resources = LONGGU_SIM_RESOURCES, recordPath, replayPath;
  std::string pvpPath, pvpUser, serverUrl;
  bool log = false, show = false, software = false, teamGiven = false, scene = false;
  // 0 means that --runs was not given, since the option itself accepts 1 and up. firstStage below
  // works the same way for --stages.
  long long runs = 0;
  int firstStage = 0, lastStage = 0;
  bool csv = false;
  std::string plotPath;
  // hardware_concurrency() may return 0 when the count is unknown, so at least one thread is used.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read it again as an
    // option. The reference a was bound before and still names the option afterwards, which makes
    // integer(a, value(), ...) correct in whatever order the arguments are evaluated.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) usage(a + " expects a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (a == "--stage") {
      // The upper limit here is just a sanity bound. Whether the stage exists is decided by
      // runner.validate() once the data files are loaded.
      setup.stage = static_cast<int>(integer(a, value(), 1, 100000));
    } else if (a == "--enemies") {
      setup.enemies = value();
    } else if (a == "--team") {
      // Entries are appended, so repeated --team options and one option with ";" build the same
      // list.
      for (const std::string& e : Helper::splitString(value(), ";"))
        if (!e.empty()) setup.team.push_back(e);
      teamGiven = true;
    } else if (a == "--pvp") {
      pvpPath = value();
    } else if (a == "--pvp-user") {
      pvpUser = value();
    } else if (a == "--server") {
      serverUrl = value();
    } else if (a == "--flag") {
      setup.flagLevel = static_cast<int>(integer(a, value(), 0, 10));
    } else if (a == "--castle") {
      setup.castleLevel = static_cast<int>(integer(a, value(), 0, 10));
    } else if (a == "--speed") {
      setup.speed = static_cast<int>(integer(a, value(), 1, 3));
    } else if (a == "--seed") {
      // The limit of 2^62 leaves room for the largest --runs count to be added to the seed without
      // wrapping in 64 bits.
      setup.seed = static_cast<uint64_t>(integer(a, value(), 0, (1LL << 62)));
    } else if (a == "--revives") {
      setup.autoRevives = static_cast<int>(integer(a, value(), 0, 3));
    } else if (a == "--input") {
      BattleInput in;
      std::string err;
      if (!parseBattleInput(value(), in, err)) usage(err);
      setup.inputs.push_back(in);
    } else if (a == "--log") {
      log = true;
    } else if (a == "--runs") {
      runs = integer(a, value(), 1, 100000000);
    } else if (a == "--stages") {
      const std::string& v = value();
      // Cuts at the first dash: "3-6" gives 3 and 6. A leading dash leaves an empty first part,
      // which integer() refuses, and "5-5" is a valid sweep of one stage.
      size_t dash = v.find('-');
      if (dash == std::string::npos) usage("--stages expects A-B, e.g. 1-132");
      firstStage = static_cast<int>(integer(a, v.substr(0, dash), 1, 100000));
      lastStage = static_cast<int>(integer(a, v.substr(dash + 1), 1, 100000));
      if (lastStage < firstStage) usage("--stages A-B needs A <= B");
    } else if (a == "--csv") {
      csv = true;
    } else if (a == "--plot") {
      plotPath = value();
    } else if (a == "--jobs") {
      jobs = static_cast<int>(integer(a, value(), 1, 256));
    } else if (a == "--record") {
      recordPath = value();
    } else if (a == "--replay") {
      replayPath = value();
    } else if (a == "--scene") {
      scene = true;
    } else if (a == "--show") {
      show = true;
    } else if (a == "--software") {
      software = true;
    } else if (a == "--resources") {
      resources = value();
    } else {
      usage("unknown option " + a);
    }
  }
  // Puts inputs in frame order however they were typed, so "200:speed=2" given before "60:speed=3"
  // ends up after it. The sort is stable, so two inputs on the same frame keep the order of the
  // command line.
  std::stable_sort(setup.inputs.begin(), setup.inputs.end(),
                   [](const BattleInput& x, const BattleInput& y) { return x.frame < y.frame; });

  // The simulator's output is its JSON; the engine's log goes to stderr only when asked.
  if (!std::getenv("LONGGU_SIM_ENGINE_LOG")) eng::setLogToStderr(false);

  if (!replayPath.empty()) {
    std::ifstream in(replayPath, std::ios::binary);
    if (!in) usage("cannot read " + replayPath);
    std::stringstream text;
    text << in.rdbuf();
    std::string err;
    // Lays the record over the setup built from the options, so this has to come after the option
    // loop.
    if (!readBattleRecord(text.str(), setup, err)) usage(replayPath + ": " + err);
    // The team now comes from the record; without this the default team would replace it further
    // down.
    teamGiven = true;
  }

  // Conflicts between options are settled before any file is read or server asked, so the message
  // does not depend on what those hold.
  if (!pvpPath.empty() && !pvpUser.empty()) usage("--pvp and --pvp-user exclude each other");
  if (!pvpUser.empty() && serverUrl.empty()) usage("--pvp-user needs --server URL");
  if (!pvpPath.empty() || !pvpUser.empty()) {
    if (!setup.enemies.empty()) usage("--pvp and --enemies exclude each other");
    std::string err;
    if (!pvpPath.empty()) {
      std::ifstream in(pvpPath, std::ios::binary);
      if (!in) usage("cannot read " + pvpPath);
      std::stringstream text;
      text << in.rdbuf();
      if (!pvpFromDocumentText(text.str(), setup, err)) usage(pvpPath + ": " + err);
    } else if (!pvpFromServer(serverUrl, pvpUser, setup, err)) {
      // A failed fetch gives status 1, while an unreadable or unsuitable file above gives 2: here
      // the options may be right and the server at fault.
      std::cerr << "longgu-sim: " << err << "\n";
      return 1;
    }
  }

  // One runner serves all the modes below except the window, which gets the resources folder
  // instead.
  BattleRunner runner(resources);
  if (!runner.ready()) {
    std::cerr << "longgu-sim: cannot load the data files: " << runner.error() << "\n";
    return 1;
  }
  // Left until now so that neither --team nor a record is overridden. An empty --team also counts
  // as given and goes to the checks as it is.
  if (!teamGiven) setup.team = defaultTeam();
  // Both checks return an empty string when they find nothing wrong. They run before the modes
  // part, so the window, the sweep and the runs all start from a checked setup.
  if (std::string bad = checkSetupTexts(setup); !bad.empty()) usage(bad);
  if (std::string bad = runner.validate(setup); !bad.empty()) usage(bad);

#ifdef LONGGU_HAVE_SDL
  // Watching comes first: with --show, neither --stages nor --runs takes effect.
  if (show) return showBattle(setup, resources, software);
#else
  // Without SDL nothing reads the software flag, and the cast to void keeps the compiler from
  // warning about it.
  if (show) {
    (void)software;
    std::cerr << "longgu-sim: this build has no window (built without SDL)\n";
    return 1;
  }
#endif

  // A sweep is tested before --runs because both may be given; --runs then sets the number of
  // battles per stage.
  if (firstStage > 0) {
    const long long n = runs > 0 ? runs : 100;
    std::vector<StageRate> rates;
    // The head goes out before the first battle and a row after its stage, so a long sweep shows
    // results as it goes.
    if (csv)
      std::cout << "stage,runs,winRate,winLow,winHigh,meanSeconds,dropsPerBattle\n";
    else
      std::cout << "{\n  \"runs\": " << n << ",\n  \"seeds\": ["
                << quoted(std::to_string(setup.seed)) << ", "
                << quoted(std::to_string(setup.seed + static_cast<uint64_t>(n) - 1))
                << "],\n  \"stages\": [";
    for (int stage = firstStage; stage <= lastStage; ++stage) {
      // A fresh copy per stage: seed, team and inputs stay the same and the stage number alone
      // changes, so differences between rows come from the stage.
      BattleSetup s = setup;
      s.stage = stage;
      // The earlier check covered just the stage in setup, not the ones in the swept range.
      if (std::string bad = runner.validate(s); !bad.empty())
        usage("stage " + std::to_string(stage) + ": " + bad);
      // The last argument asks whether standard error is a terminal, so redirected output is not
      // filled with progress lines.
      RunStats st = runMany(runner, runner, s, n, jobs, scene, isatty(2) != 0);
      if (!st.error.empty()) {
        std::cerr << "longgu-sim: stage " << stage << ": " << st.error << "\n";
        return 1;
      }
      // [] adds a zero entry when no battle was won, which is fine on this local, non-const
      // result.
      const long long wins = st.outcomes["victory"];
      auto [lo, hi] = wilsonInterval(wins, st.runs);
      const double rate = st.runs ? double(wins) / double(st.runs) : 0;
      // Adds up the pieces of all species, so 30 pieces over 50 battles print as 0.6000.
      long long pieces = 0;
      for (const auto& [species, count] : st.drops) pieces += count;
      const double drops = st.runs ? double(pieces) / double(st.runs) : 0;
      // Kept for the chart, which is drawn from the unrounded figures after the loop.
      rates.push_back({stage, rate, lo, hi});
      if (csv) {
        std::cout << stage << "," << st.runs << "," << fixed(rate, 4) << "," << fixed(lo, 4) << ","
                  << fixed(hi, 4) << "," << fixed(st.seconds.mean, 3) << "," << fixed(drops, 4)
                  << "\n";
      } else {
        // The comma goes before a row rather than after it, so the array stays valid JSON wherever
        // the loop ends.
        std::cout << (stage == firstStage ? "\n    " : ",\n    ") << "{\"stage\": " << stage
                  << ", \"runs\": " << st.runs << ", \"winRate\": " << fixed(rate, 4)
                  << ", \"winRate95\": [" << fixed(lo, 4) << ", " << fixed(hi, 4)
                  << "], \"meanSeconds\": " << fixed(st.seconds.mean, 3)
                  << ", \"dropsPerBattle\": " << fixed(drops, 4) << "}";
      }
      // Leaves the loop after the row is printed, so the interrupted stage appears with the
      // battles it finished and the closing brackets still follow.
      if (st.interrupted) break;
    }
    if (!csv) std::cout << "\n  ]\n}\n";
    if (!plotPath.empty()) {
      std::string err;
      const std::string title =
          "Win rate per stage, " + std::to_string(n) + " battles each (bars: 95% interval)";
      // The table is already printed at this point, so a chart that fails costs the exit status
      // but not the figures.
      if (!plotWinRates(plotPath, rates, title, err)) {
        std::cerr << "longgu-sim: " << err << "\n";
        return 1;
      }
    }
    return 0;
  }

  if (runs > 0) {
    RunStats stats = runMany(runner, runner, setup, runs, jobs, scene, isatty(2) != 0);
    if (!stats.error.empty()) {
      std::cerr << "longgu-sim: " << stats.error << "\n";
      return 1;
    }
    printRuns(std::cout, setup, stats);
    // 130 is the shell's convention for a program ended by Ctrl-C: 128 plus signal number 2. The
    // summary is printed in both cases.
    return stats.interrupted ? 130 : 0;
  }

  // A record keeps the log's hash and a replay checks it: both need the log.
  const bool needLog = log || !recordPath.empty() || !replayPath.empty();
  // Both ways take the same setup and fill the same result type, so the outputs of --scene and of
  // the core can be compared directly.
  BattleResult r = scene ? runner.runScene(setup, needLog) : runner.run(setup, needLog);
  if (r.outcome == "error") {
    std::cerr << "longgu-sim: " << r.error << "\n";
    return 1;
  }
  // Read just for --record and --replay, which both force the log to be collected; in a plain run
  // the value goes unused.
  const std::string hash = battleLogHash(r.log);
  if (!recordPath.empty()) {
    // Works on a copy, because setup is still needed as it was for the comparison and the printing
    // below.
    BattleSetup record = setup;
    record.autoRevives = 0;  // the revives bought are in the inputs now
    // Takes the inputs as they were really played, so the automatic revives are stored with their
    // frames and a replay needs no other option.
    record.inputs = r.inputs;
    record.outcome = r.outcome;
    record.logHash = hash;
    std::ofstream out(recordPath, std::ios::binary | std::ios::trunc);
    out << writeBattleRecord(record);
    // Also false when the file could not be opened, so a wrong path ends here with status 1,
    // before the battle is printed.
    if (!out.good()) {
      std::cerr << "longgu-sim: cannot write " << recordPath << "\n";
      return 1;
    }
  }
  int status = 0;
  // A record that holds neither an outcome nor a hash has nothing to compare and simply plays.
  if (!replayPath.empty() && (!setup.outcome.empty() || !setup.logHash.empty())) {
    // A missing field counts as matching, so a record with just an outcome is judged by that
    // alone.
    const bool same = (setup.outcome.empty() || setup.outcome == r.outcome) &&
                      (setup.logHash.empty() || setup.logHash == hash);
    if (!same) {
      std::cerr << "longgu-sim: the replay differs from the record: outcome " << r.outcome
                << " (recorded " << (setup.outcome.empty() ? "-" : setup.outcome) << "), log hash "
                << hash << " (recorded " << (setup.logHash.empty() ? "-" : setup.logHash) << ")\n";
      // Kept for the end instead of returned here, so the battle that differs is still printed and
      // can be compared with the expected one.
      status = 3;
    }
  }
  // The log may have been collected just for its hash. It is cleared after hashing and before
  // printing, as printBattle shows any log that is not empty.
  if (!log) r.log.clear();
  printBattle(std::cout, setup, r);
  return status;
}
