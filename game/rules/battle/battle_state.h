#pragma once
// The battle as a plain value: both teams as creature records, the two lists in their current
// order, the clock, the countdown, the recovery timers in scheduling order, the attack window
// and the battle's own random source. Copying a State copies the whole battle; nothing in it
// points outside it, and nothing allocates once the battle is set up.

#include <array>
#include <cstdint>

namespace battle {

constexpr int kSlots = 4;
constexpr int kCreatures = 2 * kSlots;
constexpr int kDeadLocation = 100;
constexpr int kTimeLimit = 300;
// Bumped whenever a rule or timing change may change outcomes (2: a creature at 0 hp never
// acts while its death waits to be counted).
constexpr int kRulesVersion = 2;

// PCG32 (XSH RR, stream 54): the same sequence as the game's shared source for the same seed.
struct Random {
  uint64_t state = 0x853c49e6748fea9bULL;

  void seed(uint64_t s) {
    state = 0;
    step();
    state += s;
    step();
  }
  uint32_t step() {
    const uint64_t old = state;
    state = old * 6364136223846793005ULL + ((54ULL << 1u) | 1u);
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  // Uniform in [0, n), n >= 1, without modulo bias.
  uint32_t next(uint32_t n) {
    uint64_t m = static_cast<uint64_t>(step()) * n;
    auto low = static_cast<uint32_t>(m);
    if (low < n) {
      const uint32_t threshold = static_cast<uint32_t>(-n) % n;
      while (low < threshold) {
        m = static_cast<uint64_t>(step()) * n;
        low = static_cast<uint32_t>(m);
      }
    }
    return static_cast<uint32_t>(m >> 32u);
  }
};

// The effect shown with a creature's next hp change.
enum class HitEffect : uint8_t {
  kHurt,  // the plain "hurt" flash
  kAntiInjury,
  kAoe,
  kKnockback,
  kLastOne,
  kLocalAoe,
  kMinHp,
  kReduceSpeed,
  kSlowDown,
};
const char* hitEffectName(HitEffect e);

// One creature in battle.
struct Creature {
  int8_t side = 1;            // 0 the player's team, 1 the opposing team
  int8_t home = 0;            // home slot 1..4 (the digit of "friend1" .. "enemy4")
  int8_t slowedTarget = -1;   // creature our slow is on
  int8_t healCutTarget = -1;  // creature our heal cut is on
  int8_t savedList = -1;      // the opponents' list a healer saved (side index)
  HitEffect hitEffect = HitEffect::kHurt;
  bool hasSpecies = false;  // false: no species record; no ability, no view
  bool acting = false;
  int category = 0;
  int level = 1;
  int location = 0;  // slot 1..4, kDeadLocation when dead
  float skillChance = 0;
  double interval = 1.0;
  int delay = 0;
  double slowRatio = 0;
  int attack = 1;
  int maxHp = 100;
  int hp = 0;
  float damageReduction = 0;
  int clockBase = 0;
  int turn = 1;
  int addDamage = 0, addHp = 0, addSpeed = 0;
  double healCut = 0;
  // Marks (species numbers) of the creatures whose slow or heal cut is on us, in order.
  std::array<int16_t, kCreatures> marks{};
  uint8_t markCount = 0;
  // Drop of an enemy slot: species (negative: none) and chance.
  int dropCategory = -1;
  float dropChance = 0;
  // Frames of this creature's attack movement; kMissing when it cannot play.
  int moveFrames = 30;

  bool alive() const { return location >= 1 && location <= 4; }
};

// A one-shot or repeating timer on the scaled clock, as the scheduler keeps them.
struct Timer {
  enum class Kind : uint8_t { kCountdown, kAttackCheck, kSlowRecover, kHealCutRecover };
  Kind kind = Kind::kCountdown;
  int8_t source = -1;  // the creature whose recovery it is
  bool useDelay = false, dead = false, forever = true;
  uint32_t addedFrame = 0;  // added during this frame's step: first counts on the next
  double interval = 0, delay = 0;
  // The elapsed time is kept lazily: `elapsed` holds the frames up to `sync`; `wake` is the
  // first frame at which it reaches the delay or interval, with `wakeElapsed` its value then.
  double elapsed = 0, wakeElapsed = 0;
  uint32_t sync = 0, wake = 0;
};

// A movement playing: counts from the frame after the one it started in. Its time is kept
// lazily as a timer's: `elapsed` up to frame `sync`, completing at frame `wake`.
struct Anim {
  bool playing = false, complete = false;
  int length = 0;
  double elapsed = 0;
  uint32_t sync = 0, wake = 0;
};

enum class Outcome : uint8_t { kNone, kVictory, kDefeat, kTimeout, kSurrender };
const char* outcomeName(Outcome o);

struct State {
  // Live timers are at most 2 + 2 x kCreatures; the rest holds those retired within a frame.
  static constexpr int kMaxTimers = 64;

  std::array<Creature, kCreatures> creatures{};
  int count = 0;
  // lists[0] = friends, lists[1] = enemies: creature indices in list order.
  std::array<std::array<int8_t, kSlots>, 2> lists{};
  std::array<int, 2> listSize{};
  int alive[2] = {0, 0};  // friendsAlive, enemiesAlive
  int targetList = 0;     // the list last attacked (side index)

  uint32_t frame = 0;  // frames since the battle was created
  bool inStep = false;
  float frameSeconds = 1.0f / 60;  // real seconds of a frame
  float timeScale = 1.0f;          // change it through the core's calls only
  int speed = 1;                   // the enabled speed button
  int fightTick = 0;
  int fightTime = 0;
  int countdown = kTimeLimit;
  bool started = false;
  bool updateOn = false;
  uint32_t updateAdded = 0;
  Outcome outcome = Outcome::kNone;
  uint32_t endFrame = 0;
  int revives = 0;
  double seconds = 0;  // scheduler seconds the clock has run (frames of 1/60 s x scale)

  // The attack window.
  enum class Phase : uint8_t { kNone, kMarker, kMovement };
  bool attacking = false;
  Phase phase = Phase::kNone;
  int attacker = -1;
  bool markerOn = false;  // false: no marker to wait for
  Anim marker;
  Anim movement;  // the attacker's attack movement
  bool movementOn = false;

  // Frames of the attack marker and of the defeat menu's movement (kMissing: cannot play).
  int markerFrames = 30;
  int lostFrames = 30;

  Anim start;
  bool startOn = false;
  Anim lost;
  bool lostOn = false;

  std::array<Timer, kMaxTimers> timers{};
  int timerCount = 0;

  // Shares that every Lol and every SoulPower of the battle use: the last one built sets them.
  float lolShare = 0;
  float killHp = 0;

  // What lets a quiet frame skip work that would find nothing: no uncounted death in the list
  // last attacked, no creature due before minDue, no retired timer to drop.
  bool deathsClean = false;
  bool dueDirty = true;
  double minDue = 0;
  bool timersDirty = false;
  // The earliest wake of the live timers other than the attack check, and that check.
  uint32_t timerWake = 0;
  bool attackCheckOn = false;
  uint32_t attackCheckAdded = 0;

  Random random;
  uint64_t draws = 0;
};

}  // namespace battle
