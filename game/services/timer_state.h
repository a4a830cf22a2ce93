#pragma once
// The countdown state of one session: what TimerHelper keeps between ticks and the screens read.

#include <memory>
#include <string>

#include "game/rules/recovery_timers.h"

class TimerHelper;

struct TimerState {
  rules::Countdowns countdowns;
  bool isLoad = false;
  std::string reRefType;
  bool isMineRecoverTime = false;
  bool isNestRecoverTime = false;
  bool isAfterDay = false;
  // The one TimerHelper of the session (its countdown is scheduled on it).
  std::shared_ptr<TimerHelper> singleton;
};
