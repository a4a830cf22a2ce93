#pragma once
// The first layer of the battle actors: a node holding the record fields and the battle values
// that the clock, the damage rules and the abilities read. In battle `id` is "friend" or
// "enemy" followed by the home slot digit.

#include <string>

#include "engine/core/node.h"

class BaseActor : public eng::Node {
 public:
  static constexpr int kDeadLocation = 100;

  eng::RefPtr<eng::Node> view;  // the creature's armature on the battlefield
  std::string id = "creature1";
  int side = 1;  // 0 = the player's team, 1 = the opposing team
  float skillChance = 0;
  std::string hitEffect;  // effect shown with the next hp change
  int category = 0;
  int location = 0;  // battle slot 1..4, 100 = dead
  int level = 1;
  int ex = 0;
  double interval = 1.0;  // fight ticks between two actions
  int delay = 0;          // extra ticks per action while slowed
  double slowRatio = 0;
  int attack = 1;
  int maxHp = 100;
  float damageReduction = 0;
  int clockBase = 0;

  bool isAlive() const { return location >= 1 && location <= 4; }
  // The home slot: the last character of the id as a digit (0 when it is not one).
  int homeSlot() const;
};

class ClockActor : public BaseActor {
 public:
  bool acting = false;
  int turn = 1;  // 1-based number of the next action

  // Part of the actor family's interface; the battle's clock lives in the scene.
  void readyClock() {}
  void readyClockUpdate(float) {}
};
