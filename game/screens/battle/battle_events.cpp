/*
 * Delivers battle events to a single listener shared by the whole program, and renders them as
 * text. emit() completes the tick and frame before the call; with no listener it returns at once,
 * so emitting costs little.
 */
#include "game/screens/battle/battle_events.h"

#include <utility>

#include "engine/core/director.h"
#include "game/services/timer_helper.h"

bool BattleEvents::listening_ = false;
// Subtracted from the director's frame count: with 500 frames in total and a base of 200, an event
// gets frame 300.
uint64_t BattleEvents::frameBase_ = 0;

namespace {
// A function-local static is constructed on first use, so it does not depend on the initialization
// order of other files.
BattleEvents::Listener& listener() {
  static BattleEvents::Listener l;
  return l;
}
std::string orDash(const std::string& s) { return s.empty() ? "-" : s; }
}  // namespace

const char* battleEventKindName(BattleEventKind kind) {
  switch (kind) {
    case BattleEventKind::kStart:
      return "start";
    case BattleEventKind::kAct:
      return "act";
    case BattleEventKind::kStrike:
      return "strike";
    case BattleEventKind::kDamage:
      return "damage";
    case BattleEventKind::kHeal:
      return "heal";
    case BattleEventKind::kSkill:
      return "skill";
    case BattleEventKind::kKill:
      return "kill";
    case BattleEventKind::kSlow:
      return "slow";
    case BattleEventKind::kSlowEnd:
      return "slowEnd";
    case BattleEventKind::kHealCut:
      return "healCut";
    case BattleEventKind::kHealCutEnd:
      return "healCutEnd";
    case BattleEventKind::kPush:
      return "push";
    case BattleEventKind::kDelay:
      return "delay";
    case BattleEventKind::kDeath:
      return "death";
    case BattleEventKind::kDrop:
      return "drop";
    case BattleEventKind::kSpeed:
      return "speed";
    case BattleEventKind::kSurrender:
      return "surrender";
    case BattleEventKind::kRevive:
      return "revive";
    case BattleEventKind::kEnd:
      return "end";
  }
  return "?";
}

// Empty strings print as "-" to keep the columns in place: a start event at tick 12, frame 340,
// without actor or target begins "12 340 start - -".
std::string BattleEvent::describe() const {
  return std::to_string(tick) + " " + std::to_string(frame) + " " + battleEventKindName(kind) +
         " " + orDash(actor) + " " + orDash(target) + " " + std::to_string(species) + " " +
         std::to_string(amount) + " " + std::to_string(value) + " " + std::to_string(hp) + " " +
         orDash(text);
}

void BattleEvents::setListener(Listener l) {
  // Tested before the move, which leaves `l` unspecified. An empty listener switches delivery off.
  listening_ = static_cast<bool>(l);
  listener() = std::move(l);
}

void BattleEvents::emit(BattleEvent event) {
  if (!listening_) return;
  // A negative tick means the sender gave none; 0 is kept as a real tick. The frame, by contrast,
  // is overwritten every time.
  if (event.tick < 0) event.tick = TimerHelper::fightTime();
  eng::Director* d = eng::Director::current();
  event.frame = d ? d->getTotalFrames() - frameBase_ : 0;
  // Copy: a listener may replace itself.
  Listener l = listener();
  l(event);
}
