#include "game/rules/draws.h"

namespace rules {

int percentPoints(float percent) {
  if (!(percent > 0)) return 0;  // also not-a-number
  const float points = percent * 100.0f;
  if (!(points < 100.0f)) return 100;
  return static_cast<int>(points);
}

int basePercent(const std::vector<int>& p, int n) {
  int sum = 0;
  for (int i = 0; i <= n && i < static_cast<int>(p.size()); ++i) sum += p[static_cast<size_t>(i)];
  return sum;  // each term is 0..100 and a table has a handful of rows: no overflow
}

int drawRow(const std::vector<int>& p, int r) {
  if (r < 0) return -1;
  int sum = 0;
  for (size_t k = 0; k < p.size(); ++k) {
    sum += p[k];
    if (r <= sum) return static_cast<int>(k);
  }
  return -1;
}

}  // namespace rules
