/*
 * Formats countdowns as text and creates each session's timer helper on demand, keeping it in that
 * session's timer state.
 */
#include "game/services/timer_helper.h"

#include <cmath>
#include <string>

#include "engine/services/log.h"
#include "game/services/helper.h"

// Helper::timeFormat belongs with the countdowns that use it; "05:00" stands for a countdown that
// has run out and restarts.
std::string Helper::timeFormat(int minutes, int seconds) {
  if (minutes == 0 && seconds == 0) return "05:00";
  // The leading zero is fixed, so minutes should have one digit: 4 and 7 give "04:07".
  return "0" + std::to_string(minutes) + (seconds <= 9 ? ":0" : ":") + std::to_string(seconds);
}

TimerHelper* TimerHelper::sharedTimerHelper() {
  TimerState& s = state();
  if (!s.singleton) {
    s.singleton = std::make_shared<TimerHelper>();
    s.isLoad = false;
    s.isMineRecoverTime = false;
    s.isNestRecoverTime = false;
  }
  return s.singleton.get();
}

void TimerHelper::reRefTime() {
  eng::log("TimerHelper: server time for \"%s\" not requested in this build", reRefType().c_str());
}

std::string TimerHelper::mineTime(double seconds, int) {
  // NaN and infinity have no integer value, so they count as 0, like negatives; 3661.9 loses its
  // fraction and gives "01:01:01".
  const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
  auto two = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  return two(s / 3600) + ":" + two(s % 3600 / 60) + ":" + two(s % 60);
}

std::string TimerHelper::nestTime(double seconds, int) { return mineTime(seconds); }
