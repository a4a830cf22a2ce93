/*
 * Turns battle events and their enum values into text. describe builds one log line from an event,
 * using creatureId for the actor and target, eventKindName for the kind and outcomeName for the
 * result of an ended battle. It needs the state the event belongs to, because an event stores
 * creatures only as indexes. Nothing here changes the state or the event.
 */
#include "game/rules/battle/battle_events.h"

#include <cstdio>

#include "game/rules/battle/battle_state.h"

namespace battle {

const char* eventKindName(EventKind k) {
  switch (k) {
    case EventKind::kStart:
      return "start";
    case EventKind::kAct:
      return "act";
    case EventKind::kStrike:
      return "strike";
    case EventKind::kDamage:
      return "damage";
    case EventKind::kHeal:
      return "heal";
    case EventKind::kSkill:
      return "skill";
    case EventKind::kKill:
      return "kill";
    case EventKind::kSlow:
      return "slow";
    case EventKind::kSlowEnd:
      return "slowEnd";
    case EventKind::kHealCut:
      return "healCut";
    case EventKind::kHealCutEnd:
      return "healCutEnd";
    case EventKind::kPush:
      return "push";
    case EventKind::kDelay:
      return "delay";
    case EventKind::kDeath:
      return "death";
    case EventKind::kDrop:
      return "drop";
    case EventKind::kSpeed:
      return "speed";
    case EventKind::kSurrender:
      return "surrender";
    case EventKind::kRevive:
      return "revive";
    case EventKind::kEnd:
      return "end";
    case EventKind::kMarker:
      return "marker";
    case EventKind::kMove:
      return "move";
    case EventKind::kHpShown:
      return "hpShown";
    case EventKind::kHome:
      return "home";
    case EventKind::kStealBlood:
      return "stealBlood";
    case EventKind::kRevived:
      return "revived";
  }
  return "?";
}

// The range test comes before the lookup, so the -1 of an event without an actor or target gives
// "-". The number is the creature's home, not its index: side 0 with home 2 gives "friend2".
std::string creatureId(const State& s, int index) {
  if (index < 0 || index >= s.count) return "-";
  const Creature& c = s.creatures[static_cast<size_t>(index)];
  return (c.side == 0 ? "friend" : "enemy") + std::to_string(c.home);
}

std::string describe(const State& s, const Event& e) {
  std::string target;
  // A strike is aimed at a whole list, so its target column comes from list and e.target is
  // ignored.
  if (e.kind == EventKind::kStrike)
    target = e.list == 0 ? "friends" : "enemies";
  else
    target = creatureId(s, e.target);
  // Kinds without extra text keep this dash, so the line still has ten space-separated columns.
  std::string text = "-";
  char buf[32];
  if (e.kind == EventKind::kSlow || e.kind == EventKind::kHealCut) {
    // Four significant digits: a ratio of 1/3 prints as 0.3333, well within the buffer.
    std::snprintf(buf, sizeof buf, "%.4g", e.ratio);
    text = buf;
  } else if (e.kind == EventKind::kDrop) {
    // A drop of 12 gives "12_"; a negative one gives "empty_".
    text = e.drop >= 0 ? std::to_string(e.drop) + "_" : "empty_";
  } else if (e.kind == EventKind::kEnd) {
    // For kEnd, flags carries the Outcome as a number, not display bits.
    text = outcomeName(static_cast<Outcome>(e.flags));
  }
  return std::to_string(e.tick) + " " + std::to_string(e.frame) + " " + eventKindName(e.kind) +
         " " + creatureId(s, e.actor) + " " + target + " " + std::to_string(e.species) + " " +
         std::to_string(e.amount) + " " + std::to_string(e.value) + " " + std::to_string(e.hp) +
         " " + text;
}

const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::kNone:
      return "none";
    case Outcome::kVictory:
      return "victory";
    case Outcome::kDefeat:
      return "defeat";
    case Outcome::kTimeout:
      return "timeout";
    case Outcome::kSurrender:
      return "surrender";
  }
  return "none";
}

// The result points to a string literal, so callers may keep it and must not free it.
const char* hitEffectName(HitEffect e) {
  switch (e) {
    case HitEffect::kHurt:
      return "";
    case HitEffect::kAntiInjury:
      return "fighting_antiinjury";
    case HitEffect::kAoe:
      return "fighting_aoe";
    case HitEffect::kKnockback:
      return "fighting_knockback";
    case HitEffect::kLastOne:
      return "fighting_lastone";
    case HitEffect::kLocalAoe:
      return "fighting_localaoe";
    case HitEffect::kMinHp:
      return "fighting_minhp";
    case HitEffect::kReduceSpeed:
      return "fighting_redusespeed";
    case HitEffect::kSlowDown:
      return "fighting_slowdown";
  }
  return "";
}

}  // namespace battle
