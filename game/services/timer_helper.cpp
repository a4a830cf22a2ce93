#include "game/services/timer_helper.h"

#include <string>

#include "game/services/helper.h"

// Helper::timeFormat belongs with the countdowns that use it; "05:00" stands for a countdown that
// has run out and restarts.
std::string Helper::timeFormat(int minutes, int seconds) {
  if (minutes == 0 && seconds == 0) return "05:00";
  return "0" + std::to_string(minutes) + (seconds <= 9 ? ":0" : ":") + std::to_string(seconds);
}
