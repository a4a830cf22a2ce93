#pragma once
// The ability catalogue: the 22 abilities the species are given. Each replaces one or more of
// attackCreature (the strike), cureHpCreature (the action on the own team) and cast (the on-hit
// effect the strike applies to its main target).

#include "game/screens/battle/ability.h"
#include "game/services/session.h"

// --- Strikes --------------------------------------------------------------------------------

// On a roll, every opponent takes ratio x attack, in home-slot order.
class AttackAll : public Ability {
 public:
  AttackAll(double ratio, AttackActor* owner) : Ability(owner), ratio(ratio) {}
  void attackCreature(BattleList* targets) override;
  double ratio;
};

// On a roll, pushes the front back by `slots`; a lone opponent is only pushed.
class AttackBack : public Ability {
 public:
  AttackBack(double slots, AttackActor* owner) : Ability(owner), slots(static_cast<int>(slots)) {}
  void attackCreature(BattleList* targets) override;
  int slots;
};

// On a roll, strikes the last living opponent.
class AttackLast : public Ability {
 public:
  explicit AttackLast(AttackActor* owner) : Ability(owner) {}
  void attackCreature(BattleList* targets) override;
};

// Two independent rolls for a splash on opponents stacked on the front slot.
class AttackLocation : public Ability {
 public:
  explicit AttackLocation(AttackActor* owner) : Ability(owner) {}
  void attackCreature(BattleList* targets) override;

 protected:
  void splash(BattleList* targets, AttackActor* main);
};

// On a roll, the owner steals life from the main target before striking it.
class Brutal : public Ability {
 public:
  Brutal(double ratio, AttackActor* owner) : Ability(owner), ratio(ratio) {}
  void attackCreature(BattleList* targets) override;
  double ratio;
};

// On a roll, strikes the living opponent with the lowest hp.
class QuantumCannon : public Ability {
 public:
  explicit QuantumCannon(AttackActor* owner) : Ability(owner) {}
  void attackCreature(BattleList* targets) override;
};

// On a roll, heals the owner by ratio x its maxHp instead of striking.
class CurePercentHp : public Ability {
 public:
  CurePercentHp(double ratio, AttackActor* owner) : Ability(owner), ratio(ratio) {}
  void attackCreature(BattleList* targets) override;
  double ratio;
};

// The standard attack; its species' heal bonus is Ability::backCure.
class Explosion : public Ability {
 public:
  Explosion(double ratio, AttackActor* owner) : Ability(owner) { (void)ratio; }
  void attackCreature(BattleList* targets) override;
};

// --- Healers: the strike only saves the opponents; the action comes on the own team ---------

class BaseMinHp : public Ability {
 public:
  explicit BaseMinHp(AttackActor* owner) : Ability(owner) {}
  void attackCreature(BattleList* targets) override;
  // On a roll, sorts the own team by hp / maxHp; else the standard attack on the saved list.
  void cureHpCreature(BattleList* team) override;
  // Not retained: the battle's lists outlive the actors' abilities.
  BattleList* targetList = nullptr;

 protected:
  void strikeSaved(BattleList* team);
  static void sortByHpRatio(BattleList* team);
};

class MoonHealing : public BaseMinHp {
 public:
  MoonHealing(double ratio, AttackActor* owner) : BaseMinHp(owner), ratio(ratio) {}
  void cureHpCreature(BattleList* team) override;
  double ratio;
};

class Illusion : public BaseMinHp {
 public:
  Illusion(double ratio, AttackActor* owner) : BaseMinHp(owner), ratio(ratio) {}
  void cureHpCreature(BattleList* team) override;
  double ratio;
};

class Chakra : public Ability {
 public:
  Chakra(double ratio, AttackActor* owner) : Ability(owner), ratio(ratio) {}
  void attackCreature(BattleList* targets) override;
  void cureHpCreature(BattleList* team) override;
  double ratio;
  BattleList* targetList = nullptr;
};

class CurePercentDamage : public Ability {
 public:
  CurePercentDamage(double ratio, AttackActor* owner) : Ability(owner), ratio(ratio) {}
  void attackCreature(BattleList* targets) override;
  void cureHpCreature(BattleList* team) override;
  double ratio;
  BattleList* targetList = nullptr;
};

// --- On-hit effects -------------------------------------------------------------------------

// On a roll, an extra hit of ratio x the target's maxHp.
class MaxHpHurt : public Ability {
 public:
  MaxHpHurt(double ratio, AttackActor* owner) : Ability(owner), ratio(ratio) {}
  void cast(AttackActor* target) override;
  double ratio;
};

// On a roll, a fixed extra hit.
class Collapsar : public AttackLocation {
 public:
  Collapsar(double damage, AttackActor* owner) : AttackLocation(owner), damage(damage) {}
  void cast(AttackActor* target) override;
  double damage;
};

// On a roll, slows the target to `ratio` for `seconds`.
class SpeedDown : public Ability {
 public:
  SpeedDown(double ratio, int seconds, AttackActor* owner)
      : Ability(owner), ratio(ratio), seconds(seconds) {}
  void cast(AttackActor* target) override;
  double ratio;
  int seconds;
};

// The standard attack with SpeedDown's cast; on a roll also slows and strikes those stacked
// behind the front.
class Bloodlust : public SpeedDown {
 public:
  Bloodlust(double ratio, double seconds, AttackActor* owner)
      : SpeedDown(ratio, static_cast<int>(seconds), owner) {}
  void attackCreature(BattleList* targets) override;
};

// On a roll, the target slows itself for the whole battle.
class IceRage : public Ability {
 public:
  IceRage(double ratio, AttackActor* owner) : Ability(owner), ratio(ratio) {}
  void cast(AttackActor* target) override;
  double ratio;
};

// On a roll, cuts heals on the target by `ratio` for `seconds`.
class OutburstOfPotential : public Ability {
 public:
  OutburstOfPotential(double ratio, double seconds, AttackActor* owner)
      : Ability(owner), ratio(ratio), seconds(seconds) {}
  void cast(AttackActor* target) override;
  double ratio;
  double seconds;
};

// On a roll, the target loses a share of its progress toward its next action. The share is one
// for every Lol: the one constructed last sets it.
class Lol : public Ability {
 public:
  Lol(float share, AttackActor* owner) : Ability(owner) { _lol() = share; }
  void cast(AttackActor* target) override;
  // Kept in the session, so one battle or test does not pass it to the next.
  static float& _lol() { return Session::current().lol; }
};

// AttackBack by one slot; on a roll, kills a target left below the threshold. The threshold is
// one for every SoulPower: the one constructed last sets it.
class SoulPower : public AttackBack {
 public:
  SoulPower(float threshold, AttackActor* owner) : AttackBack(1, owner) { _killHp() = threshold; }
  void cast(AttackActor* target) override;
  static float& _killHp() { return Session::current().killHp; }
};

// Cuts every hit the owner takes.
class Protect : public Ability {
 public:
  Protect(float reduction, AttackActor* owner);
};
