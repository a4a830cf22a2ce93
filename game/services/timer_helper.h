#pragma once
// Server time, the recovery countdowns of energy, mine, nest and gifts, and the battle clock.
// The screens read and set the countdowns through these accessors; the server-time requests and
// the one-second countdown arrive with the login.

#include <cstdint>
#include <string>

#include "game/services/session.h"
#include "game/services/timer_state.h"

class TimerHelper {
 public:
  // --- State ------------------------------------------------------------------------------
  static TimerState& state() { return Session::current().timer; }
  static double& energyRecoverTime() { return state().countdowns.energyRecoverTime; }
  static double& mineRecoverTime() { return state().countdowns.mineRecoverTime; }
  static double& nestRecoverTime() { return state().countdowns.nestRecoverTime; }
  static std::int64_t& every2DayRewardTime() { return state().countdowns.every2DayRewardTime; }
  static std::int64_t& every7DayRewardTime() { return state().countdowns.every7DayRewardTime; }
  static bool& isLoad() { return state().isLoad; }
  static std::string& reRefType() { return state().reRefType; }
  static bool& isMineRecoverTime() { return state().isMineRecoverTime; }
  static bool& isNestRecoverTime() { return state().isNestRecoverTime; }
  static bool& isAfterDay() { return state().isAfterDay; }

  // The battle's tick counter, copied in by the battle scene every frame; the actors' action
  // schedules and speed bars read it.
  static int& fightTime() { return Session::current().fightTime; }

  // --- Operations -------------------------------------------------------------------------
  static TimerHelper* sharedTimerHelper();
  // Asks the server's time for the pending reRefType (logged until the server time is wired).
  void reRefTime();

  // --- Display texts ----------------------------------------------------------------------
  // "hh:mm:ss", each part at least two digits; 00:00:00 at or below 0.
  static std::string mineTime(double seconds, int unused = 0);
  static std::string nestTime(double seconds, int unused = 0);
};
