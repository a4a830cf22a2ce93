#pragma once
// The battle's event stream: every action of a fight, in the order it happens, for the
// simulator, battle records and tests. With no listener installed, reporting costs one branch.

#include <cstdint>
#include <functional>
#include <string>

enum class BattleEventKind {
  kStart,       // the clock starts (the start animation has finished)
  kAct,         // actor's action fell due; value = its turn number
  kStrike,      // actor's ability runs against target (the list's side, "friends"/"enemies")
  kDamage,      // actor hurt target: amount = loss after reduction, value = hp actually lost
  kHeal,        // actor healed target: amount = nominal heal, value = hp actually gained
  kSkill,       // actor's skill triggered; species = whose banner it is
  kKill,        // actor's skill set target's hp to 0 (value = hp before)
  kSlow,        // actor slowed target: amount = extra ticks per action, text = ratio
  kSlowEnd,     // actor's slow on target ran out
  kHealCut,     // actor cut heals on target; text = ratio
  kHealCutEnd,  // actor's heal cut on target ran out
  kPush,        // target was pushed back to slot `value`
  kDelay,       // target's schedule moved back: amount = ticks, value = new clockBase
  kDeath,       // target counted dead
  kDrop,        // dead enemy's drop piece in text ("12_" or "empty_")
  kSpeed,       // the speed changed to value
  kSurrender,   // the player surrendered
  kRevive,      // the player revived the team; value = revives so far
  kEnd,         // the battle ended; text = "victory", "defeat", "timeout" or "surrender"
};

struct BattleEvent {
  explicit BattleEvent(BattleEventKind k) : kind(k) {}

  BattleEventKind kind;
  int tick = -1;  // TimerHelper::fightTime() when it happened, unless set (an act: its due tick)
  uint64_t frame = 0;  // frames since the battle scene was created
  std::string actor;   // "friend1", "enemy3", or empty
  std::string target;
  int species = -1;
  int amount = 0;
  int value = 0;
  int hp = -1;  // the target's hp after a damage, heal or kill
  std::string text;

  // One line: "tick frame kind actor target species amount value hp text", empty as "-".
  std::string describe() const;
};

const char* battleEventKindName(BattleEventKind kind);

class BattleEvents {
 public:
  using Listener = std::function<void(const BattleEvent&)>;

  // One listener at a time (one battle runs at a time); pass null to remove it.
  static void setListener(Listener listener);
  static bool active() { return listening_; }
  // Fills in the tick (unless set) and the frame, then hands the event to the listener.
  static void emit(BattleEvent event);

  // Events carry the director's frame count less this base (the battle sets it at creation).
  static void setFrameBase(uint64_t base) { frameBase_ = base; }

 private:
  static bool listening_;
  static uint64_t frameBase_;
};
