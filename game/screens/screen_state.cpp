#include "game/screens/screen_state.h"

#include <utility>

#include "engine/services/log.h"
#include "game/rules/recovery_timers.h"
#include "game/services/timer_helper.h"

namespace screenstate {

double energyRecoverTime() { return TimerHelper::energyRecoverTime(); }
double mineRecoverTime() { return TimerHelper::mineRecoverTime(); }
double nestRecoverTime() { return TimerHelper::nestRecoverTime(); }
bool takeAfterDay() { return std::exchange(TimerHelper::isAfterDay(), false); }
void restartEnergyClock() {
  // The countdown shows a full period at once; the server's time then fixes the due time.
  TimerHelper::energyRecoverTime() = static_cast<double>(rules::kEnergyPeriod);
  TimerHelper::reRefType() = "EnergyRecover";
  if (TimerHelper* timer = TimerHelper::sharedTimerHelper()) timer->reRefTime();
}

}  // namespace screenstate
