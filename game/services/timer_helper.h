#pragma once
// Server time, the recovery countdowns of energy, mine, nest and gifts, the change of day, and
// the battle clock. The rules are in game/rules/recovery_timers.h; this class fetches the time,
// applies them to the stored profile, runs the one-second countdown and tells the server.

#include <functional>
#include <string>

#include "engine/services/http_client.h"
#include "game/model/user_profile.h"
#include "game/rules/recovery_timers.h"
#include "game/services/pending_answers.h"
#include "game/services/session.h"
#include "game/services/timer_state.h"

class TimerHelper {
 public:
  static constexpr const char* kTimerKey = "TimerHelper::timerCallback";

  TimerHelper() = default;
  ~TimerHelper();

  // --- State ------------------------------------------------------------------------------
  static TimerState& state() { return Session::current().timer; }
  static double& energyRecoverTime() { return state().countdowns.energyRecoverTime; }
  static double& mineRecoverTime() { return state().countdowns.mineRecoverTime; }
  static double& nestRecoverTime() { return state().countdowns.nestRecoverTime; }
  static rules::Seconds& every2DayRewardTime() { return state().countdowns.every2DayRewardTime; }
  static rules::Seconds& every7DayRewardTime() { return state().countdowns.every7DayRewardTime; }
  static bool& isLoad() { return state().isLoad; }
  static std::string& reRefType() { return state().reRefType; }
  static bool& isMineRecoverTime() { return state().isMineRecoverTime; }
  static bool& isNestRecoverTime() { return state().isNestRecoverTime; }
  static bool& isAfterDay() { return state().isAfterDay; }

  // The battle's tick counter, copied in by the battle scene every frame; the actors' action
  // schedules and speed bars read it.
  static int& fightTime() { return Session::current().fightTime; }

  // --- Operations -------------------------------------------------------------------------
  // The singleton; the first call makes it and clears isLoad and the two draw flags.
  static TimerHelper* sharedTimerHelper();
  // Sends getServerTime; `handler` gets the answer (null when none came).
  using Handler = std::function<void(const eng::HttpResponse* response)>;
  static void httpPost(TimerHelper* target, Handler handler, int unused);
  // Fetches the server time for the current reRefType and applies it (onGetTimeResponse). The
  // type is taken when the request is sent, so answers to two requests cannot swap purposes.
  void reRefTime();
  void onGetTimeResponse(const std::string& type, const eng::HttpResponse* response);
  // Catch-up at server time `now`; saves the profile and starts the countdown. Does nothing
  // while isLoad is true.
  void loadRecover(UserProfile* profile, rules::Seconds now);
  // The countdown tick, every second of scheduler time.
  void timerCallback(float dt);
  // Day change at login: a new UTC date clears today's log and counts the login day.
  static void checkDayAfterDay(rules::Seconds now, rules::Seconds lastLoginTime,
                               UserProfile* profile);
  // setRecoverTime of `key` to oldTime + interval, with the account's credentials.
  static void httpSetRefTime(rules::Seconds oldTime, rules::Seconds interval,
                             const UserProfile& profile, const std::string& key);

  // --- Display texts ----------------------------------------------------------------------
  static std::string energyTime(double seconds);
  static std::string mineTime(double seconds, int unused = 0);
  static std::string nestTime(double seconds, int unused = 0);

 private:
  void startCountdown();
  PendingAnswers answers_;
  const void* scheduledOn_ = nullptr;  // the director whose scheduler runs the countdown
};
