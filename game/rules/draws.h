#pragma once
// The reward draws of the mine and the nest: a number r from 0 to 99 is looked up in the
// cumulative sums of a table's percents. Row 0 takes 0..S(0) (one number more than its percent),
// row k the numbers above S(k - 1) up to S(k); a number above the last sum wins no row.

#include <functional>
#include <vector>

#include "engine/core/ref_array.h"

namespace rules {

// The bound of every draw: r = random(100) lies in 0..99.
inline constexpr int kDrawBound = 100;

// A uniform integer from 0 to bound - 1 (the game's one seedable source, or a test's).
using RandomSource = std::function<int(int bound)>;

// A row's chance in whole percent: trunc(percent x 100), computed in 32-bit floats as the table
// stores it. A negative or not-a-number percent counts as 0, a huge one as 100.
int percentPoints(float percent);

// p(0) .. p(count - 1) of the first `count` rows of a table; a missing row (or table) counts 0.
template <class Row>
std::vector<int> percentsOf(const eng::RefArray<Row>* table, int count) {
  std::vector<int> p(count > 0 ? static_cast<size_t>(count) : 0, 0);
  for (size_t i = 0; table && i < p.size() && i < table->size(); ++i) {
    if (const Row* row = table->at(i)) p[i] = percentPoints(row->percent);
  }
  return p;
}

// S(n) = p(0) + ... + p(n); n past the end sums everything, n < 0 gives 0.
int basePercent(const std::vector<int>& p, int n);

// The row that r wins, or -1 when r lies above the last sum (or below 0).
int drawRow(const std::vector<int>& p, int r);

}  // namespace rules
