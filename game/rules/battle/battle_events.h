#pragma once
// What a battle step reports: plain records, appended in the order things happen. The first
// kinds make the battle's event log; the rest only tell the battle scene what to show.

#include <cstdint>
#include <string>
#include <vector>

namespace battle {

struct State;

enum class EventKind : uint8_t {
  kStart,       // the clock starts; value = speed
  kAct,         // actor's action fell due; tick = its due tick, value = its turn number
  kStrike,      // actor's ability runs against the list `list`
  kDamage,      // actor hurt target: amount = loss after reduction, value = hp lost, hp after
  kHeal,        // actor healed target: amount = nominal heal, value = hp gained, hp after
  kSkill,       // actor's skill triggered (its banner); list = 1 when shown 100 points lower
  kKill,        // actor's skill set target's hp to 0: amount = hp before
  kSlow,        // actor slowed target: amount = extra ticks per action, value = seconds
  kSlowEnd,     // actor's slow on target ran out
  kHealCut,     // actor cut heals on target: value = seconds
  kHealCutEnd,  // actor's heal cut on target ran out
  kPush,        // target pushed back by amount slots to slot value
  kDelay,       // target's schedule moved back: amount = ticks, value = new clockBase
  kDeath,       // actor counted dead
  kDrop,        // dead enemy actor's drop: value = species, -1 for nothing
  kSpeed,       // the speed changed to value
  kSurrender,   // the player surrendered
  kRevive,      // the player revived the team; value = revives so far
  kEnd,         // the battle ended: value = fightTick, outcome

  // Shown, not logged.
  kMarker,      // actor's attack starts: the marker plays over it
  kMove,        // actor's attack movement (and its sound) starts
  kHpShown,     // target's hp change shown: amount, value = height 0..99, flags, effect
  kHome,        // actor back in its home slot
  kStealBlood,  // particles from target to actor
  kRevived,     // actor revived (shown again, head reloaded)
};

constexpr bool isLogged(EventKind k) { return k <= EventKind::kEnd; }

struct Event {
  // A tick left at this takes the battle's fightTime when the event is appended.
  static constexpr int kTickNow = -2147483647 - 1;

  EventKind kind = EventKind::kStart;
  int8_t actor = -1;  // creature index, -1 for none
  int8_t target = -1;
  int8_t list = -1;    // kStrike: the list struck (0 friends, 1 enemies); kHpShown: shake
  uint8_t flags = 0;   // kHpShown: 1 shake, 2 dying; kEnd: the outcome
  uint8_t effect = 0;  // kHpShown: the HitEffect shown
  int16_t species = -1;
  int tick = kTickNow;
  uint32_t frame = 0;
  int amount = 0;
  int value = 0;
  int hp = -1;
  double ratio = 0;  // kSlow, kHealCut
  int drop = -1;     // kDrop: the species dropped, -1 for nothing
  int8_t by = -1;    // kDamage: the creature whose thorns dealt it (-1: the actor's own hit)
};

using Events = std::vector<Event>;

// "friend1" .. "enemy4" of a creature of the state.
std::string creatureId(const State& s, int index);
// One log line: "tick frame kind actor target species amount value hp text", empty as "-".
std::string describe(const State& s, const Event& e);
const char* eventKindName(EventKind k);

}  // namespace battle
