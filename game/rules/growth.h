#pragma once
// Growth points: what a creature may spend on attack, hp and speed, the points assigned on the
// feeding screen before they are committed, and the paid refund of every spent point.

#include "game/model/owned_creature.h"

namespace rules {

inline constexpr int kRefundPrice = 10;  // diamonds

// Points a creature gets per level: 2 to 5 for the last four hero species, else 1.
int growthPointsPerLevel(int species);
// Points a creature of `species` at `level` may spend in all (level x the rate above).
int growthAllowance(int species, int level);
// What the roster entry has committed: addDamage + addHp + addSpeed.
long long spentPoints(const OwnedCreature& c);
// Allowance left to spend; never below 0 (a store that holds more spent than allowed shows 0).
int freePoints(const OwnedCreature& c);
// The blinking marker of the creature lists: fewer points spent than the level.
bool hasUnspentPoints(const OwnedCreature& c);

enum class Stat { kDamage, kHp, kSpeed };

// Points assigned on screen and not yet committed. free + damage + hp + speed stays what it
// started as.
struct PendingPoints {
  int free = 0;
  int damage = 0;
  int hp = 0;
  int speed = 0;

  static PendingPoints of(const OwnedCreature& c) { return {freePoints(c), 0, 0, 0}; }
  int& counter(Stat s) { return s == Stat::kDamage ? damage : s == Stat::kHp ? hp : speed; }
  // One point onto `s`; false (nothing changes) when none is free.
  bool up(Stat s);
  // One point back from `s`; false when none is pending there.
  bool down(Stat s);
  // Adds the pending points to the creature's stored ones (held to the creature limits) and
  // clears them.
  void commitTo(OwnedCreature& c);
};

enum class RefundRefusal { kNone, kNothingSpent, kNoCash };
// Whether the refund may be offered at all (something spent) and paid (10 diamonds held).
RefundRefusal checkRefund(const OwnedCreature& c, int cash);
// Pays the refund: cash - 10 and every spent point back. False, nothing changed, when refused.
bool refund(OwnedCreature& c, int& cash);

}  // namespace rules

class CreatureBaseData;

namespace rules {

// The three stats the creature screens show, in single precision as the battle computes them:
// attack and hp (after the hp conversion) as integers, speed converted.
struct ShownStats {
  int attack = 0;
  int hp = 0;
  float speed = 0;
};
ShownStats shownStats(const CreatureBaseData& species, int level, int addDamage, int addHp,
                      int addSpeed);

}  // namespace rules
