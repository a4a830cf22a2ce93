#pragma once
// The win-rate chart of a stage sweep, as a PNG a designer can read: one bar per stage with its
// 95% interval, the stage numbers under it, the rates up the side.

#include <string>
#include <vector>

struct StageRate {
  int stage = 0;
  double rate = 0, low = 0, high = 0;
};

// Writes the chart to `path`. False with the reason when it cannot (no PNG writer in this build,
// a file that cannot be written).
bool plotWinRates(const std::string& path, const std::vector<StageRate>& rates,
                  const std::string& title, std::string& error);
