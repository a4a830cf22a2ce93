/*
 * Fights many battles that differ only in their seed and reduces them to one RunStats. With one
 * job, or through the scene, each battle is summed as it ends. Otherwise workers take chunks of
 * neighbouring seeds, fight them without holding the lock and leave summaries in a map, from which
 * the calling thread sums the chunks in seed order; rounding in the running means depends on that
 * order. The mutex guards the map and the counters, while the stats belong to the calling thread
 * alone. The stop flag is shared by the whole process, so calls of runMany must not overlap.
 */
#include "tools/sim/runs.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Atomic because the signal handler writes it while the workers and the calling thread read it.
std::atomic<bool> stopRequested{false};

extern "C" void onInterrupt(int) { stopRequested.store(true); }

// What the summary keeps of one battle.
struct Summary {
  std::string outcome, error;
  double seconds = 0;
  int ticks = 0, revives = 0;
  std::vector<int> drops;
};

// Leaves out the log, inputs and creature figures, so a chunk waiting for its turn stays small.
Summary summarise(BattleResult&& r) {
  Summary s;
  s.outcome = std::move(r.outcome);
  s.error = std::move(r.error);
  s.seconds = r.seconds;
  s.ticks = r.ticks;
  s.revives = r.revives;
  s.drops = std::move(r.drops);
  return s;
}

constexpr long long kChunk = 256;

}  // namespace

void RunningSpread::add(double x) {
  ++n;
  if (n == 1) {
    min = max = x;
  } else {
    min = std::min(min, x);
    max = std::max(max, x);
  }
  // The first factor uses the old mean and the second the new one, so these lines must keep their
  // order. Adding 2 and then 4: d is 2, the mean becomes 3, m2 becomes 2 * (4 - 3) = 2, and sd()
  // gives the root of 2 / 1, about 1.41.
  const double d = x - mean;
  mean += d / static_cast<double>(n);
  m2 += d * (x - mean);
}

double RunningSpread::sd() const { return n > 1 ? std::sqrt(m2 / static_cast<double>(n - 1)) : 0; }

void RunStats::add(const BattleResult& r) {
  ++runs;
  ++outcomes[r.outcome];
  seconds.add(r.seconds);
  ticks.add(r.ticks);
  revives += r.revives;
  for (int d : r.drops) ++drops[d];
}

RunStats runMany(const BattleRunner& runner, BattleRunner& sceneRunner, const BattleSetup& setup,
                 long long runs, int jobs, bool scene, bool progress) {
  RunStats stats;
  stopRequested.store(false);
  auto previous = std::signal(SIGINT, onInterrupt);
  const auto started = std::chrono::steady_clock::now();
  auto lastReport = started;
  auto report = [&](bool last) {
    if (!progress) return;
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - lastReport < std::chrono::milliseconds(250)) return;
    lastReport = now;
    const double secs = std::chrono::duration<double>(now - started).count();
    const double rate = secs > 0 ? static_cast<double>(stats.runs) / secs : 0;
    const double left = rate > 0 ? static_cast<double>(runs - stats.runs) / rate : 0;
    std::fprintf(stderr, "\r%lld/%lld runs, %.0f battles/s, %.0f s left   %s", stats.runs, runs,
                 rate, left, last ? "\n" : "");
    std::fflush(stderr);
  };

  battle::Setup core;
  std::string error;
  // The core setup is prepared once; each battle copies it and changes only the seed, so threads
  // share nothing they write to.
  if (!scene && !runner.coreSetup(setup, core, error)) {
    stats.error = error;
    std::signal(SIGINT, previous);
    return stats;
  }
  auto fight = [&](long long k) {
    BattleSetup s = setup;
    s.seed = setup.seed + static_cast<uint64_t>(k);
    if (scene) return sceneRunner.runScene(s);
    battle::Setup c = core;
    c.seed = s.seed;
    return runner.runPrepared(c, s);
  };

  // Rounds up: 1000 runs make 4 chunks, the last with 232 battles.
  const long long chunks = (runs + kChunk - 1) / kChunk;
  if (scene || jobs <= 1) {
    for (long long k = 0; k < runs && !stopRequested.load(); ++k) {
      BattleResult r = fight(k);
      if (r.outcome == "error") {
        stats.error =
            "seed " + std::to_string(setup.seed + static_cast<uint64_t>(k)) + ": " + r.error;
        break;
      }
      stats.add(r);
      report(false);
    }
  } else {
    // Chunks of seeds go to the workers; finished chunks wait until the ones before them are
    // summed, and no worker runs far ahead, so memory stays bounded.
    std::mutex m;
    std::condition_variable cv;
    std::map<long long, std::vector<Summary>> done;
    long long nextChunk = 0, consumed = 0;
    // With 8 jobs at most 32 chunks are handed out beyond those already taken for summing.
    const long long ahead = 4LL * jobs;
    bool failed = false;
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w) {
      workers.emplace_back([&] {
        for (;;) {
          long long c;
          {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] {
              return failed || stopRequested.load() || nextChunk >= chunks ||
                     nextChunk < consumed + ahead;
            });
            if (failed || stopRequested.load() || nextChunk >= chunks) return;
            c = nextChunk++;
          }
          std::vector<Summary> out;
          const long long end = std::min(runs, (c + 1) * kChunk);
          for (long long k = c * kChunk; k < end && !stopRequested.load(); ++k)
            out.push_back(summarise(fight(k)));
          std::lock_guard<std::mutex> lock(m);
          done[c] = std::move(out);
          cv.notify_all();
        }
      });
    }
    std::unique_lock<std::mutex> lock(m);
    while (consumed < chunks && !failed) {
      // The signal handler cannot notify a condition variable, so the wait ends every 100 ms to
      // look at the stop flag.
      cv.wait_for(lock, std::chrono::milliseconds(100),
                  [&] { return done.count(consumed) != 0 || stopRequested.load(); });
      if (!done.count(consumed)) {
        if (stopRequested.load()) break;
        continue;
      }
      std::vector<Summary> chunk = std::move(done[consumed]);
      done.erase(consumed);
      const long long first = consumed * kChunk;
      ++consumed;
      cv.notify_all();
      // Summing and reporting need no lock, and releasing it lets workers deliver meanwhile.
      lock.unlock();
      for (size_t i = 0; i < chunk.size(); ++i) {
        Summary& s = chunk[i];
        if (s.outcome == "error") {
          stats.error = "seed " + std::to_string(setup.seed + static_cast<uint64_t>(first) + i) +
                        ": " + s.error;
          break;
        }
        BattleResult r;
        r.outcome = s.outcome;
        r.seconds = s.seconds;
        r.ticks = s.ticks;
        r.revives = s.revives;
        r.drops = std::move(s.drops);
        stats.add(r);
      }
      report(false);
      lock.lock();
      if (!stats.error.empty()) {
        failed = true;
        cv.notify_all();
      }
      // A chunk cut short by an interrupt ends the contiguous run of seeds.
      if (chunk.size() < static_cast<size_t>(std::min(kChunk, runs - first))) break;
    }
    // Also set after a normal end: it is what releases workers still waiting, without which join()
    // could block.
    failed = true;
    cv.notify_all();
    lock.unlock();
    for (auto& t : workers) t.join();
  }
  // An interrupt that arrives after the last battle was summed does not count, as nothing is
  // missing.
  stats.interrupted = stopRequested.load() && stats.runs < runs;
  report(true);
  std::signal(SIGINT, previous);
  return stats;
}
