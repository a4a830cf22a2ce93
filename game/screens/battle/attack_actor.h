#pragma once
// The fighting layer of the actors: hp, damage, healing, slows and heal cuts, and the visual of
// every hp change (shake, hit effect, floating number).

#include <string>

#include "engine/assets/armature.h"
#include "engine/core/ref.h"
#include "game/screens/battle/base_actor.h"

class Ability;

class AttackActor : public ClockActor {
 public:
  AttackActor();
  ~AttackActor() override;

  int addDamage = 0;
  int addHp = 0;
  int addSpeed = 0;
  std::string debuffs;  // marks "species_" of the creatures whose slow or heal cut is on us
  double healCut = 0;
  AttackActor* slowedTarget = nullptr;   // the one creature our slow is on
  AttackActor* healCutTarget = nullptr;  // the one creature our heal cut is on
  int hp = 0;
  eng::RefPtr<Ability> ability;

  int getHp() const { return hp; }
  // Sets hp (capped at maxHp); losses are shown, gains are shown by the healing operations.
  void setHp(int value);

  // We hit `target` for int(attack x ratio) + extra, less the target's damage reduction.
  void hurt(AttackActor* target, double ratio, int extra);
  // Heals `target` by a share of its own maxHp / its own attack.
  void cureHp(AttackActor* target, double ratio, int extra);
  void cureHpFromDamage(AttackActor* target, double ratio, int extra);

  // Slows `target` to `ratio` for `seconds` scheduler seconds (a weaker slow is ignored).
  void speedDown(AttackActor* target, double ratio, float seconds);
  void speedRecover(float dt);
  // Cuts heals on `target` by `ratio` for `seconds`.
  void hurtDebuffDown(AttackActor* target, double ratio, float seconds);
  void hurtDebuffRecover(float dt);
  // Cancels our pending slow recovery (the battle does it at teardown).
  void cancelSpeedRecover();
  bool isSpeedRecoverPending() const;
  bool isHurtDebuffRecoverPending() const;

  // The visual of an hp change of `amount` on `target`.
  void hpView(AttackActor* target, int amount, bool shake, bool dying);
  // Completion handlers of the "hurt" armature: it removes itself; when the hit was mortal it
  // first hides the view it plays on.
  static void movementEventCallFunc(eng::Armature* armature, eng::MovementEventType type,
                                    const std::string& movementID);
  static void deadEventCallFunc(eng::Armature* armature, eng::MovementEventType type,
                                const std::string& movementID);

  // Marks in `debuffs`: a mark is a species number followed by "_". Marks are whole tokens, so
  // the mark of species 5 is not mistaken for the tail of species 25's.
  static bool hasMark(const std::string& debuffs, const std::string& mark);
  static void addMark(std::string& debuffs, const std::string& mark);
  static void removeMark(std::string& debuffs, const std::string& mark);
  std::string mark() const { return std::to_string(category) + "_"; }

  static constexpr const char* kSpeedRecoverKey = "speedRecover";
  static constexpr const char* kHurtDebuffRecoverKey = "hurtDebuffRecover";
};
