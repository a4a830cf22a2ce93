// longgu-sim: runs campaign battles headlessly, as fast as the machine allows, for game
// designers. Same seed, same output, byte for byte.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/json.h"
#include "engine/services/log.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"
#include "game/sim/battle_runner.h"
#include "tools/sim/stats.h"
#ifdef LONGGU_HAVE_SDL
#include "tools/sim/show.h"
#endif

namespace {

const char* kHelp = R"(usage: longgu-sim [options]

Runs a campaign battle of the real battle scene on the headless back end and prints JSON.

What is fought
  --stage N            stage 1..132 (default 1): its enemies, drop chances and rewards
  --enemies TEXT       replaces the stage's enemies: up to four enemy texts separated by ";",
                       each "species_level_spare_drop[_addDamage[_addHp[_addSpeed]]]" or "empty"
                       (the stage file's form), e.g. "Dragon_5_0_0.3;empty;Corpse_4_0_0.1"
  --team ENTRY         a team creature as an owned-creature entry
                       "id_category_level_location_addDamage_addHp_addSpeed_ex" (location = team
                       slot 1..4); repeat, or separate entries with ";". Default: the new player's team
  --flag N, --castle N building levels 0..10 (default 0)
  --speed N            speed 1, 2 or 3 at the start (default 1)
  --seed N             random seed (default 1)
  --revives N          buy up to N revives (0..3) when the team loses (default 0)
  --input FRAME:WHAT   a player input at a frame: speed=N, surrender or revive; repeatable

What is printed
  --log                every event of the battle, in order, in "log"
  --runs N             Monte Carlo: N battles with seeds seed, seed+1, ...; prints the win rate
                       with its 95% Wilson interval, outcomes, mean and spread of the duration,
                       and drops per battle by species
  --record FILE        writes the battle record (seed, stage or enemies, team, levels, inputs
                       with their frames, auto-revives included)
  --replay FILE        plays a battle record back (other battle options are ignored)
  --show               watches the battle in a window at real speed (speed buttons and surrender
                       work; ends on the results menu)
  --software           with --show: SDL's software renderer
  --resources DIR      resources folder (default: the one this build was made from)
  --help               this text

Exit status: 0 on success, 1 when the battle could not run, 2 on bad options.
)";

[[noreturn]] void usage(const std::string& message) {
  std::cerr << "longgu-sim: " << message << "\n(see longgu-sim --help)\n";
  std::exit(2);
}

long long integer(const std::string& option, const std::string& text, long long lo, long long hi) {
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < lo || v > hi)
    usage(option + " expects a whole number " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

std::string fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string quoted(const std::string& s) { return "\"" + eng::jsonEscape(s) + "\""; }

std::string inputsJson(const std::vector<BattleInput>& inputs) {
  std::string out = "[";
  for (size_t i = 0; i < inputs.size(); ++i) {
    const BattleInput& in = inputs[i];
    out += (i ? ", " : "") + std::string("{\"frame\": ") + std::to_string(in.frame) +
           ", \"kind\": \"" + battleInputKindName(in.kind) + "\"";
    if (in.kind == BattleInput::Kind::kSpeed) out += ", \"value\": " + std::to_string(in.value);
    out += "}";
  }
  return out + "]";
}

std::string speciesName(int species) {
  const CreatureBaseData* d = Helper::creatureData(species);
  return d ? d->name : "";
}

void printBattle(std::ostream& o, const BattleSetup& s, const BattleResult& r) {
  o << "{\n  \"stage\": " << s.stage << ",\n  \"seed\": " << quoted(std::to_string(s.seed))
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
  o << (r.creatures.empty() ? "]" : "\n  ]") << ",\n  \"drops\": [";
  for (size_t i = 0; i < r.drops.size(); ++i) o << (i ? ", " : "") << r.drops[i];
  o << "],\n  \"inputs\": " << inputsJson(r.inputs);
  if (!r.log.empty()) {
    o << ",\n  \"log\": [";
    for (size_t i = 0; i < r.log.size(); ++i) o << (i ? ",\n    " : "\n    ") << quoted(r.log[i]);
    o << "\n  ]";
  }
  o << "\n}\n";
}

void printRuns(std::ostream& o, const BattleSetup& s, const std::vector<BattleResult>& results) {
  std::map<std::string, long long> outcomes{
      {"victory", 0}, {"defeat", 0}, {"timeout", 0}, {"surrender", 0}};
  std::map<int, long long> drops;
  std::vector<double> seconds, ticks;
  long long revives = 0;
  for (const BattleResult& r : results) {
    ++outcomes[r.outcome];
    seconds.push_back(r.seconds);
    ticks.push_back(r.ticks);
    revives += r.revives;
    for (int d : r.drops) ++drops[d];
  }
  auto n = static_cast<long long>(results.size());
  auto [lo, hi] = wilsonInterval(outcomes["victory"], n);
  auto spread = [&](const std::vector<double>& xs, int digits) {
    Spread sp = spreadOf(xs);
    return "{\"mean\": " + fixed(sp.mean, digits) + ", \"sd\": " + fixed(sp.sd, digits) +
           ", \"min\": " + fixed(sp.min, digits) + ", \"max\": " + fixed(sp.max, digits) + "}";
  };
  o << "{\n  \"stage\": " << s.stage << ",\n  \"runs\": " << n << ",\n  \"seeds\": ["
    << quoted(std::to_string(s.seed)) << ", "
    << quoted(std::to_string(s.seed + static_cast<uint64_t>(n) - 1)) << "],\n  \"outcomes\": {";
  bool first = true;
  for (const auto& [k, v] : outcomes) {
    o << (first ? "" : ", ") << quoted(k) << ": " << v;
    first = false;
  }
  o << "},\n  \"winRate\": " << fixed(n ? double(outcomes["victory"]) / double(n) : 0, 4)
    << ",\n  \"winRate95\": [" << fixed(lo, 4) << ", " << fixed(hi, 4) << "]"
    << ",\n  \"seconds\": " << spread(seconds, 3) << ",\n  \"ticks\": " << spread(ticks, 1)
    << ",\n  \"revivesPerBattle\": " << fixed(n ? double(revives) / double(n) : 0, 4)
    << ",\n  \"dropsPerBattle\": {";
  first = true;
  for (const auto& [species, count] : drops) {
    o << (first ? "" : ", ") << quoted(std::to_string(species) + " " + speciesName(species)) << ": "
      << fixed(double(count) / double(n), 4);
    first = false;
  }
  o << "}\n}\n";
}

std::vector<std::string> defaultTeam() {
  eng::RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  std::vector<std::string> team =
      Helper::splitString(UserProfileManager::ArrayToString(p->creatureList.get()), ";");
  std::erase(team, std::string());
  return team;
}

}  // namespace

int main(int argc, char** argv) {
  BattleSetup setup;
  std::string resources = LONGGU_SIM_RESOURCES, recordPath, replayPath;
  bool log = false, show = false, software = false, teamGiven = false;
  long long runs = 0;

  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) usage(a + " expects a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (a == "--stage") {
      setup.stage = static_cast<int>(integer(a, value(), 1, 100000));
    } else if (a == "--enemies") {
      setup.enemies = value();
    } else if (a == "--team") {
      for (const std::string& e : Helper::splitString(value(), ";"))
        if (!e.empty()) setup.team.push_back(e);
      teamGiven = true;
    } else if (a == "--flag") {
      setup.flagLevel = static_cast<int>(integer(a, value(), 0, 10));
    } else if (a == "--castle") {
      setup.castleLevel = static_cast<int>(integer(a, value(), 0, 10));
    } else if (a == "--speed") {
      setup.speed = static_cast<int>(integer(a, value(), 1, 3));
    } else if (a == "--seed") {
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
    } else if (a == "--record") {
      recordPath = value();
    } else if (a == "--replay") {
      replayPath = value();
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
    if (!readBattleRecord(text.str(), setup, err)) usage(replayPath + ": " + err);
    teamGiven = true;
  }

  BattleRunner runner(resources);
  if (!runner.ready()) {
    std::cerr << "longgu-sim: cannot load the data files: " << runner.error() << "\n";
    return 1;
  }
  if (!teamGiven) setup.team = defaultTeam();
  if (std::string bad = runner.validate(setup); !bad.empty()) usage(bad);

#ifdef LONGGU_HAVE_SDL
  if (show) return showBattle(setup, resources, software);
#else
  if (show) {
    (void)software;
    std::cerr << "longgu-sim: this build has no window (built without SDL)\n";
    return 1;
  }
#endif

  if (runs > 0) {
    std::vector<BattleResult> results;
    results.reserve(static_cast<size_t>(runs));
    BattleSetup s = setup;
    for (long long k = 0; k < runs; ++k) {
      s.seed = setup.seed + static_cast<uint64_t>(k);
      results.push_back(runner.run(s));
      if (results.back().outcome == "error") {
        std::cerr << "longgu-sim: seed " << s.seed << ": " << results.back().error << "\n";
        return 1;
      }
    }
    printRuns(std::cout, setup, results);
    return 0;
  }

  BattleResult r = runner.run(setup, log);
  if (r.outcome == "error") {
    std::cerr << "longgu-sim: " << r.error << "\n";
    return 1;
  }
  if (!recordPath.empty()) {
    BattleSetup record = setup;
    record.autoRevives = 0;  // the revives bought are in the inputs now
    record.inputs = r.inputs;
    std::ofstream out(recordPath, std::ios::binary | std::ios::trunc);
    out << writeBattleRecord(record);
    if (!out.good()) {
      std::cerr << "longgu-sim: cannot write " << recordPath << "\n";
      return 1;
    }
  }
  printBattle(std::cout, setup, r);
  return 0;
}
