#include "game/screens/screen_state.h"

#include <utility>

#include "engine/services/log.h"
#include "game/services/timer_helper.h"

namespace screenstate {

double energyRecoverTime() { return TimerHelper::energyRecoverTime(); }
double mineRecoverTime() { return TimerHelper::mineRecoverTime(); }
double nestRecoverTime() { return TimerHelper::nestRecoverTime(); }
bool takeAfterDay() { return std::exchange(TimerHelper::isAfterDay(), false); }
void restartEnergyClock() { eng::log("energy clock: restarted from full energy"); }

}  // namespace screenstate
