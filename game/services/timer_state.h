#pragma once
// The countdown state of one session: what TimerHelper keeps between ticks and the screens read.

#include <cstdint>
#include <memory>
#include <string>

class TimerHelper;

struct TimerState {
  // Seconds left; a mine or nest countdown at or below 0 is ready.
  struct Countdowns {
    double energyRecoverTime = 300;
    double mineRecoverTime = 86400;
    double nestRecoverTime = 72000;
    std::int64_t every2DayRewardTime = 86400;
    std::int64_t every7DayRewardTime = 518400;
  } countdowns;
  bool isLoad = false;
  std::string reRefType;
  bool isMineRecoverTime = false;
  bool isNestRecoverTime = false;
  bool isAfterDay = false;
  // The one TimerHelper of the session.
  std::shared_ptr<TimerHelper> singleton;
};
