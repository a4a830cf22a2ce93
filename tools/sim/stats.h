#pragma once
// Summary statistics for Monte Carlo runs.

#include <cmath>
#include <utility>
#include <vector>

// Wilson score interval of a binomial proportion at 95 % confidence.
inline std::pair<double, double> wilsonInterval(long long successes, long long trials) {
  if (trials <= 0) return {0, 0};
  const double z = 1.959963984540054;
  double n = static_cast<double>(trials), p = successes / n;
  double denom = 1 + z * z / n;
  double centre = (p + z * z / (2 * n)) / denom;
  double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denom;
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

struct Spread {
  double mean = 0, sd = 0, min = 0, max = 0;
};

inline Spread spreadOf(const std::vector<double>& xs) {
  Spread s;
  if (xs.empty()) return s;
  s.min = s.max = xs[0];
  for (double x : xs) {
    s.mean += x;
    s.min = std::min(s.min, x);
    s.max = std::max(s.max, x);
  }
  s.mean /= static_cast<double>(xs.size());
  double var = 0;
  for (double x : xs) var += (x - s.mean) * (x - s.mean);
  // Sample standard deviation; a single run has none.
  s.sd = xs.size() > 1 ? std::sqrt(var / static_cast<double>(xs.size() - 1)) : 0;
  return s;
}
