/*
 * Works out how many growth points a creature may spend, holds assignments until they are
 * committed, refunds them and computes the stats shown. The allowance is not stored: it follows
 * from species and level, and the spent part is the sum of the three stored additions. Zeroing
 * those additions is therefore all a refund has to do to free the points.
 */
#include "game/rules/growth.h"

#include <algorithm>

namespace rules {

int growthPointsPerLevel(int species) {
  switch (species) {
    case 72:
      return 2;
    case 73:
      return 3;
    case 74:
      return 4;
    case 75:
      return 5;
    default:
      return 1;
  }
}

int growthAllowance(int species, int level) {
  // A negative level counts as 0. The product is 64-bit so that the cap applies before narrowing;
  // species 75 at level 40 gives 200 ahead of the cap.
  const long long a = static_cast<long long>(std::max(level, 0)) * growthPointsPerLevel(species);
  return static_cast<int>(std::min<long long>(a, CreatureLimits::kMaxGrowthPoints));
}

long long spentPoints(const OwnedCreature& c) {
  return static_cast<long long>(c.addDamage) + c.addHp + c.addSpeed;
}

int freePoints(const OwnedCreature& c) {
  const long long left = growthAllowance(c.category, c.level) - spentPoints(c);
  return static_cast<int>(std::max<long long>(left, 0));
}

bool hasUnspentPoints(const OwnedCreature& c) { return spentPoints(c) < c.level; }

bool PendingPoints::up(Stat s) {
  if (free <= 0) return false;
  --free;
  ++counter(s);
  return true;
}

bool PendingPoints::down(Stat s) {
  // A reference to the field itself, so the decrement below changes the pending count.
  int& n = counter(s);
  if (n <= 0) return false;
  --n;
  ++free;
  return true;
}

// `free` is left alone, since up already took these points out of it.
void PendingPoints::commitTo(OwnedCreature& c) {
  auto add = [](int& stored, int& pending) {
    stored = static_cast<int>(std::min<long long>(static_cast<long long>(stored) + pending,
                                                  CreatureLimits::kMaxGrowthPoints));
    // Cleared so that a second commit adds nothing.
    pending = 0;
  };
  add(c.addDamage, damage);
  add(c.addHp, hp);
  add(c.addSpeed, speed);
}

RefundRefusal checkRefund(const OwnedCreature& c, int cash) {
  if (spentPoints(c) == 0) return RefundRefusal::kNothingSpent;
  if (cash < kRefundPrice) return RefundRefusal::kNoCash;
  return RefundRefusal::kNone;
}

bool refund(OwnedCreature& c, int& cash) {
  // Passing this check also means cash is at least the price, so the subtraction cannot go below
  // 0.
  if (checkRefund(c, cash) != RefundRefusal::kNone) return false;
  cash -= kRefundPrice;
  c.addDamage = c.addHp = c.addSpeed = 0;
  return true;
}

}  // namespace rules

#include "game/model/records.h"
#include "game/rules/rule_helper.h"

namespace rules {

ShownStats shownStats(const CreatureBaseData& s, int level, int addDamage, int addHp,
                      int addSpeed) {
  const float l = static_cast<float>(level);
  ShownStats out;
  // The fraction is cut once, after the whole sum: attack 10, growth 1.5, level 3 and 2 added
  // points make 16.5, shown as 16.
  out.attack = RuleHelper::saturatingInt(static_cast<double>(
      static_cast<float>(s.attack) + l * s.attackGrowth + static_cast<float>(addDamage)));
  out.hp = RuleHelper::coventHp(RuleHelper::saturatingInt(static_cast<double>(
      static_cast<float>(s.stamina) + l * s.staminaGrowth + static_cast<float>(addHp))));
  // Unlike attack and hp, speed goes into its conversion with its fraction kept.
  out.speed = RuleHelper::coventSpeed(static_cast<double>(
      static_cast<float>(s.speed) + l * s.speedGrowth + static_cast<float>(addSpeed)));
  return out;
}

}  // namespace rules
