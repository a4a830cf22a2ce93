#pragma once
// Server time, recovery countdowns and the battle clock. For now it carries what the battle
// needs; the countdowns join it later.

#include "game/services/session.h"

class TimerHelper {
 public:
  // The battle's tick counter, copied in by the battle scene every frame; the actors' action
  // schedules and speed bars read it.
  static int& fightTime() { return Session::current().fightTime; }
};
