#pragma once
// The one seedable random source of the process. Deterministic for a given seed.

#include <cstdint>

namespace eng {

class Random {
 public:
  static Random& shared();
  void seed(uint64_t seed);
  uint64_t seedValue() const { return seed_; }
  // Uniform integer in [0, n); n must be at least 1.
  uint32_t next(uint32_t n);
  uint64_t draws() const { return draws_; }

 private:
  uint64_t state_ = 0x853c49e6748fea9bULL;
  uint64_t seed_ = 0;
  uint64_t draws_ = 0;
};

}  // namespace eng
