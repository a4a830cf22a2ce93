#pragma once
// Counts of PvP records by point, as a Fenwick tree over the whole allowed point range, so a
// count of records in a point range costs O(log range) whatever the number of records.

#include <cstdint>
#include <vector>

#include "server/src/protocol.h"

namespace longgu::server {

class PointCounts {
 public:
  PointCounts() : tree_(static_cast<size_t>(kMaxPoint - kMinPoint) + 2, 0) {}

  void add(int64_t point, int64_t delta) {
    if (point < kMinPoint || point > kMaxPoint) return;
    for (size_t i = index(point); i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }

  // Records with a point in [low, high].
  int64_t count(int64_t low, int64_t high) const {
    if (low < kMinPoint) low = kMinPoint;
    if (high > kMaxPoint) high = kMaxPoint;
    if (low > high) return 0;
    return prefix(high) - (low > kMinPoint ? prefix(low - 1) : 0);
  }

 private:
  static size_t index(int64_t point) { return static_cast<size_t>(point - kMinPoint) + 1; }
  int64_t prefix(int64_t point) const {
    int64_t sum = 0;
    for (size_t i = index(point); i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }
  std::vector<int64_t> tree_;
};

}  // namespace longgu::server
