/*
 * Turns counts of seconds into countdown text by whole-number division; energyTime hands its split
 * minutes and seconds to timeFormat, while buildingTimeFormat carries hours as well.
 */
#include "game/rules/time_texts.h"

#include <algorithm>
#include <cmath>

namespace rules {

namespace {
std::string twoDigits(long long n) {
  std::string text = std::to_string(n);
  return text.size() < 2 ? "0" + text : text;
}
}  // namespace

std::string timeFormat(int minutes, int seconds) {
  if (minutes < 0) minutes = 0;
  if (seconds < 0) seconds = 0;
  if (minutes == 0 && seconds == 0) return "05:00";
  return twoDigits(minutes) + (seconds <= 9 ? ":0" : ":") + std::to_string(seconds);
}

std::string energyTime(double seconds) {
  // The negated test also catches NaN, for which every ordering comparison is false.
  if (!(seconds > 0)) return timeFormat(0, 0);
  // The cap keeps the minutes within int. 125.7 becomes 125, then 2 and 5, shown as "02:05"; 0.5
  // becomes 0 and shows "05:00".
  const long long whole = static_cast<long long>(std::min(std::trunc(seconds), 1e9));
  const long long minutes = whole / 60;
  return timeFormat(static_cast<int>(minutes), static_cast<int>(whole - 60 * minutes));
}

std::string buildingTimeFormat(long long seconds) {
  if (seconds < 0) seconds = 0;
  const long long hours = seconds / 3600;
  const long long rest = seconds - hours * 3600;
  const long long minutes = rest / 60;
  return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(rest - minutes * 60);
}

}  // namespace rules
