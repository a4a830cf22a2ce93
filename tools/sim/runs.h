#pragma once
// Monte Carlo runs: N battles with seeds seed, seed + 1, ..., spread over threads (one battle
// core per thread), summed in seed order so that any number of threads gives the same figures,
// in constant memory whatever N. A progress line goes to standard error when it is a terminal;
// an interrupt (SIGINT) stops the runs and the summary covers the battles done so far.

#include <cstdint>
#include <map>
#include <string>

#include "game/sim/battle_runner.h"

// Running mean and spread (Welford), with the extremes.
struct RunningSpread {
  long long n = 0;
  double mean = 0, m2 = 0, min = 0, max = 0;
  void add(double x);
  double sd() const;
};

struct RunStats {
  long long runs = 0;
  std::map<std::string, long long> outcomes{
      {"victory", 0}, {"defeat", 0}, {"timeout", 0}, {"surrender", 0}};
  RunningSpread seconds, ticks;
  long long revives = 0;
  std::map<int, long long> drops;  // species -> pieces
  bool interrupted = false;
  std::string error;  // the first battle that could not run

  void add(const BattleResult& r);
};

// Runs `runs` battles of `setup` (seeds from setup.seed) on `jobs` threads; `scene` fights them
// through the battle scene instead (one thread: the scene lives on the process's director).
RunStats runMany(const BattleRunner& runner, BattleRunner& sceneRunner, const BattleSetup& setup,
                 long long runs, int jobs, bool scene, bool progress);
