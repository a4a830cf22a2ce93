#include "game/screens/screen_state.h"

#include "engine/services/log.h"

namespace screenstate {

double energyRecoverTime() { return 300; }
double mineRecoverTime() { return 86400; }
double nestRecoverTime() { return 72000; }
bool takeAfterDay() { return false; }
void restartEnergyClock() { eng::log("energy clock: restarted from full energy"); }

}  // namespace screenstate
