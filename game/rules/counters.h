#pragma once
// Counters of the profile (gold, diamonds, stones, experience, storage) add and subtract without
// overflowing: a store holding a huge value keeps the largest one instead of wrapping round.

#include <algorithm>
#include <climits>

namespace rules {

inline int saturatingAdd(int a, long long b) {
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

}  // namespace rules
