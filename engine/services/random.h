#pragma once
// The one seedable random source of the process. Deterministic for a given seed on every
// platform (PCG32; no standard-library distributions, whose results differ between libraries).

#include <cstdint>

namespace eng {

class Random {
 public:
  static Random& shared();
  // Restarts the sequence; also resets draws(). Before the first seed() the sequence is fixed.
  // Ends a fixSeed().
  void seed(uint64_t seed);
  // A seed chosen for the whole run (a repeatable QA run): seeds, and makes later
  // seedFromClock() calls keep the sequence running.
  void fixSeed(uint64_t seed);
  bool seedFixed() const { return fixed_; }
  // Seeds from a clock reading, unless the run's seed is fixed.
  void seedFromClock(uint64_t now);
  uint64_t seedValue() const { return seed_; }
  // Uniform integer in [0, n) without modulo bias; n must be at least 1 (0 logs and gives 0).
  uint32_t next(uint32_t n);
  // The raw 32-bit output of the generator.
  uint32_t nextU32();
  // Number of values handed out (next and nextU32 calls) since the last seed().
  uint64_t draws() const { return draws_; }

 private:
  uint32_t step();

  uint64_t state_ = 0x853c49e6748fea9bULL;
  uint64_t seed_ = 0;
  uint64_t draws_ = 0;
  bool fixed_ = false;
};

}  // namespace eng
