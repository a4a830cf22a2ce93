#pragma once
// The state the base and campaign screens read and hand on, in one place: the player's choices
// between screens (kept in the session) and the recovery countdowns. The screens call these
// instead of naming where the state is kept.

#include <string>

#include "engine/core/ref.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/services/helper.h"

namespace screenstate {

inline int& currentLevel() { return Helper::currentLevel(); }
inline std::string& selectStage() { return Helper::selectStage(); }
inline eng::RefPtr<OwnedCreature>& selectCreature() { return Helper::selectCreature(); }
inline bool effectsOn() { return Helper::isEffect(); }
inline bool musicOn() { return Helper::isBackgroundMusic(); }
inline int& tutorialIndex() { return TutorialHelper::tutorialIndex(); }

// Seconds to the next energy point, and to the mine's and the nest's next draw (0 or below:
// ready). The server-time countdowns fill them; without them energy waits a full period and
// neither draw is ready.
double energyRecoverTime();
double mineRecoverTime();
double nestRecoverTime();
// Whether the last login found a new day (the daily reward then opens on the hub); cleared by
// the hub.
bool takeAfterDay();
// A stage paid at full energy restarts the energy clock on the server's time.
void restartEnergyClock();

}  // namespace screenstate
