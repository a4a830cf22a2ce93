/*
 * Defines the shared fightTime, starting at zero, and forwards Helper::timeFormat to the rules
 * code.
 */
#include "game/time/timer_helper.h"

#include <string>

#include "game/data/helper.h"
#include "game/rules/time_texts.h"

int TimerHelper::fightTime = 0;

std::string Helper::timeFormat(int minutes, int seconds) {
  return rules::timeFormat(minutes, seconds);
}
