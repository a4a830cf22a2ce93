#pragma once
// The battle core: the campaign (and PvP) battle as a state value and a step function. One step
// is one frame at the state's time scale; it appends plain events. The battle scene steps it and
// shows the events, the simulator and the server run it without any scene. It includes only the
// standard library: the tables it needs come in through Setup.

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/battle/battle_events.h"
#include "game/rules/battle/battle_state.h"

namespace battle {

// A movement that cannot play (its armature lacks it): the battle goes on without waiting.
constexpr int kMissing = -1;
// A movement that loops: it never completes.
constexpr int kLoops = -2;

// The frames of the movements that decide when things happen, read from the armature
// descriptors the scene plays (frames at 60 per second; an armature without a descriptor plays
// placeholders of 30 frames).
struct Timing {
  int start = 30;   // "fighting_start": the clock starts when it completes
  int marker = 30;  // "attack": the marker over an attacker
  int lost = 30;    // "lost" "Animation1": the defeat menu offers its revive once it completes
  std::vector<int> attack;  // per species, its "_attack" movement
};

// A species' base values (one row of the species table).
struct SpeciesStats {
  bool present = false;
  int attack = 0, stamina = 0, speed = 0;
  float attackGrowth = 0, staminaGrowth = 0, speedGrowth = 0;
  float skillChance = 0;
};

struct CreatureSpec {
  int slot = 1;  // team slot 1..4
  int category = 0;
  int level = 1;
  int addDamage = 0, addHp = 0, addSpeed = 0;
  int dropCategory = -1;  // enemies: the drop of their slot
  float dropChance = 0;
};

struct Setup {
  uint64_t seed = 1;
  int speed = 1;                      // the speed button enabled at the start
  std::vector<CreatureSpec> friends;  // in roster order
  std::vector<CreatureSpec> enemies;  // in slot order
  bool hasFlagRow = true;             // the flag level's building row exists
  float flagBonus = 0;                // its value
  const std::vector<SpeciesStats>* species = nullptr;
  const Timing* timing = nullptr;
  // PvP: the opponent's flag bonus on the opposing team (the campaign has none).
  bool enemyFlag = false;
  float enemyFlagBonus = 0;
};

// Battle values of a creature from its species row, level and growth points (overflow-free:
// values beyond an int saturate).
int maxHpOf(const SpeciesStats& s, int level, int addHp);
double intervalOf(const SpeciesStats& s, int level, int addSpeed);
int attackOf(const SpeciesStats& s, int level, int addDamage);

// Builds the battle: both teams, species modifiers, the flag bonus, the auras, the start
// movement. False with the reason when the setup cannot be fought.
bool init(State& s, const Setup& setup, Events& events, std::string* error = nullptr);

// One frame (State::frameSeconds real seconds) at the state's time scale.
void step(State& s, Events& events);

// Up to `frames` frames, stopping after the one in which the battle ends; returns the frames
// run. Stretches in which nothing can happen (an attack movement playing, nobody due yet, no
// timer firing) are passed in one go, with the same result as stepping them one by one.
uint32_t advance(State& s, Events& events, uint32_t frames);

// The player's inputs, between frames (as the scene's buttons deliver them).
// One tap on the enabled speed button (1 -> 2 -> 3 -> 1).
void tapSpeed(State& s, Events& events);
// Taps until the speed is `speed`; false when it is not 1..3.
bool setSpeed(State& s, int speed, Events& events);
// Gives up (nothing once the battle is over).
void surrender(State& s, Events& events);
// Whether the defeat menu offers a revive now (its movement has completed, fewer than three).
bool reviveOffered(const State& s);
// A paid revive: the team healed and cleansed in its slots, both clocks restarted.
void revive(State& s, Events& events);

constexpr int kMaxRevives = 3;

}  // namespace battle
