/*
 * Runs a battle frame by frame on a State and appends what happens to an event list. init() builds
 * both teams, their bonuses and the opening; step() runs one frame, and advance() jumps over
 * frames in which nothing can happen. In a frame the animations finish first, then update() counts
 * deaths and picks who acts, then the timers carry an attack through marker, movement and strike.
 * Ops changes the creatures and emits the events. Clocks store the frame they complete on, so a
 * new time scale has to go through setScale().
 */
#include "game/rules/battle/battle_core.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "game/rules/battle/battle_ops.h"
#include "game/rules/battle/species_rules.h"

namespace battle {

namespace {

// Float steps of 1/60 s must add up to whole frames and whole seconds.
constexpr double kEpsilon = 1e-6;
constexpr int kFrameRate = 60;
constexpr int kTickUnset = Event::kTickNow;

// A double outside the int range has no defined cast, so it stops at the ends, and NaN gives 0.
// Fractions are cut towards zero.
int saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

int clampInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool hasAbility(const Creature& c) { return c.hasSpecies && speciesRule(c.category) != nullptr; }

// --- Clocks ---------------------------------------------------------------------------------
// Every clock of a frame adds the same scaled step: dt (double) for timers, float(dt) for
// movements, as the engine's scheduler does. They are advanced lazily: the frame each one
// completes is worked out by adding the steps ahead of time, so a frame in which nothing
// completes costs nothing; a change of time scale brings them up to date first.

double frameDt(const State& s) {
  return static_cast<double>(s.frameSeconds) * static_cast<double>(s.timeScale);
}

constexpr uint32_t kNever = UINT32_MAX;

// Adds steps from the last synced frame until the length is reached. With steps of 1/60 s, 30
// frames begun at frame 10 wake at 40, at double scale at 25. A step of zero has to be caught
// first, or the addition would not end.
void animWake(const State& s, Anim& a) {
  const double step = static_cast<float>(frameDt(s));
  if (a.length == kLoops || !(step > 0)) {
    a.wake = kNever;
    return;
  }
  double e = a.elapsed;
  uint32_t f = a.sync;
  do {
    ++f;
    e += step;
  } while (e * kFrameRate + kEpsilon < a.length);
  a.wake = f;
}

void play(const State& s, Anim& a, uint32_t frame, int length) {
  a.playing = true;
  a.complete = false;
  a.length = length;
  a.elapsed = 0;
  a.sync = frame;
  animWake(s, a);
}

// Completes on the wake frame alone, so nothing may jump past that frame; quietFrames() stops one
// short of it.
void tick(Anim& a, uint32_t frame) {
  if (!a.playing || a.wake != frame) return;
  a.elapsed = static_cast<double>(a.length) / kFrameRate;
  a.sync = frame;
  a.playing = false;
  a.complete = true;
}

// Works out the frame a timer fires on and the elapsed time it will have then. A delay, if there
// is one, runs before the first interval.
void timerWake(const State& s, Timer& t) {
  const double step = frameDt(s);
  if (t.kind == Timer::Kind::kAttackCheck || (t.interval <= 0 && !t.useDelay)) {
    t.wake = t.sync + 1;  // every frame
    return;
  }
  if (!(step > 0)) {
    t.wake = kNever;
    return;
  }
  const double limit = t.useDelay ? t.delay : t.interval;
  double e = t.elapsed;
  uint32_t f = t.sync;
  // A long one-shot (a whole-battle slow is 18,000 frames) jumps most of the way: the sum of
  // that many steps is within 1e-9 of the product, far inside the scheduler's 1e-6 tolerance,
  // so the frame it fires on is the same unless the sum ends that close to the limit; then it
  // is worked out step by step. (Its elapsed time is not read after it fires.)
  const double ahead = (limit - e) / step;
  // Repeating timers take the exact sum, since what is left over goes into their next round. For
  // 300 s in steps of 1/60 s, about 17,936 steps are multiplied and the last 64 or so added.
  if (!t.forever && ahead > 256) {
    const auto jump = static_cast<uint32_t>(ahead) - 64;
    double j = e + jump * step;
    uint32_t g = f + jump;
    do {
      ++g;
      j += step;
    } while (j + kEpsilon < limit);
    const bool clear = j + kEpsilon - limit > 1e-8 && limit - (j - step + kEpsilon) > 1e-8;
    if (clear) {
      t.wake = g;
      t.wakeElapsed = j;
      return;
    }
  }
  do {
    ++f;
    e += step;
  } while (e + kEpsilon < limit);
  t.wake = f;
  t.wakeElapsed = e;
}

// The attack check is left out because it wakes on each frame and would defeat the skipping;
// attackCheckOn stands for it. unschedule() does not refresh this value, so it may be too early,
// which costs only a scan.
void refreshTimerWake(State& s) {
  uint32_t w = kNever;
  for (int i = 0; i < s.timerCount; ++i) {
    const Timer& t = s.timers[static_cast<size_t>(i)];
    if (!t.dead && t.kind != Timer::Kind::kAttackCheck) w = std::min(w, t.wake);
  }
  s.timerWake = w;
}

// Brings every clock up to frame `s.frame` at the old step, then sets the new scale: the
// frames after this one run at it.
void setScale(State& s, float scale) {
  if (scale == s.timeScale) return;
  const double dt = frameDt(s);
  const double fdt = static_cast<float>(dt);
  for (Anim* a : {&s.start, &s.marker, &s.movement, &s.lost}) {
    if (!a->playing || a->wake <= s.frame) continue;
    for (uint32_t f = a->sync; f < s.frame; ++f) a->elapsed += fdt;
    a->sync = s.frame;
  }
  for (int i = 0; i < s.timerCount; ++i) {
    Timer& t = s.timers[static_cast<size_t>(i)];
    if (t.dead || t.kind == Timer::Kind::kAttackCheck || t.wake <= s.frame) continue;
    for (uint32_t f = t.sync; f < s.frame; ++f) t.elapsed += dt;
    t.sync = s.frame;
  }
  // The frames so far must be added at the old step before this line, and the wakes redone after
  // it. A 30-frame animation begun at frame 0 and doubled at frame 10 has 20 left, so it ends at
  // frame 20.
  s.timeScale = scale;
  for (Anim* a : {&s.start, &s.marker, &s.movement, &s.lost})
    if (a->playing && a->wake > s.frame) animWake(s, *a);
  for (int i = 0; i < s.timerCount; ++i) {
    Timer& t = s.timers[static_cast<size_t>(i)];
    if (!t.dead && t.kind != Timer::Kind::kAttackCheck && t.wake > s.frame) timerWake(s, t);
  }
  refreshTimerWake(s);
}

// --- Timers, as the scheduler keeps them ------------------------------------------------------

Timer* findTimer(State& s, Timer::Kind kind, int source) {
  for (int i = 0; i < s.timerCount; ++i) {
    Timer& t = s.timers[static_cast<size_t>(i)];
    if (!t.dead && t.kind == kind && t.source == source) return &t;
  }
  return nullptr;
}

void compactTimers(State& s) {
  s.timersDirty = false;
  int n = 0;
  for (int i = 0; i < s.timerCount; ++i)
    if (!s.timers[static_cast<size_t>(i)].dead)
      s.timers[static_cast<size_t>(n++)] = s.timers[static_cast<size_t>(i)];
  s.timerCount = n;
}

void schedule(State& s, Timer::Kind kind, int source, float interval, float delay, bool forever) {
  // A live timer keeps its elapsed time and delay and takes only the new interval. Callers that
  // want the full delay again, such as speedDown(), cancel it first.
  if (Timer* t = findTimer(s, kind, source)) {
    t->interval = interval;
    return;
  }
  if (s.timerCount == State::kMaxTimers) compactTimers(s);
  Timer& t = s.timers[static_cast<size_t>(s.timerCount++)];
  t = Timer{};
  t.kind = kind;
  t.source = static_cast<int8_t>(source);
  t.interval = std::max(0.0f, interval);
  t.delay = std::max(0.0f, delay);
  t.useDelay = delay > 0;
  t.forever = forever;
  // runTimers() skips a timer added in the current frame. Zero never matches a running frame, so
  // one added between steps may fire in the next.
  t.addedFrame = s.inStep ? s.frame : 0;
  t.sync = s.frame;
  timerWake(s, t);
  if (kind == Timer::Kind::kAttackCheck) {
    s.attackCheckOn = true;
    s.attackCheckAdded = t.addedFrame;
  } else {
    s.timerWake = std::min(s.timerWake, t.wake);
  }
}

void unschedule(State& s, Timer::Kind kind, int source) {
  if (Timer* t = findTimer(s, kind, source)) {
    t->dead = true;
    s.timersDirty = true;
    if (kind == Timer::Kind::kAttackCheck) s.attackCheckOn = false;
  }
  // Inside a step the entry is only marked, so that the loop in runTimers() can go on by index;
  // step() removes it at the end.
  if (!s.inStep) compactTimers(s);
}

}  // namespace

// --- Operations -------------------------------------------------------------------------------

void Ops::emit(Event e) {
  e.frame = s.frame;
  // fightTime is the tick update() last dealt with. timeManager() runs before it moves on and so
  // gives its event the tick itself.
  if (e.tick == kTickUnset) e.tick = s.fightTime;
  ev.push_back(e);
}

namespace {
Event make(EventKind kind, int actor = -1, int target = -1) {
  Event e;
  e.kind = kind;
  e.tick = kTickUnset;
  e.actor = static_cast<int8_t>(actor);
  e.target = static_cast<int8_t>(target);
  return e;
}
}  // namespace

bool Ops::rollFor(float p) {
  // The whole battle draws from one random sequence, so a draw added, dropped or moved changes the
  // later results.
  ++s.draws;
  const float r = static_cast<float>(s.random.next(2));
  return r <= p;
}

// The first living entry gives the location, and the first entry found there is the target;
// attack() sorts the list by location beforehand. With nobody alive the last entry stands in, so
// -1 means an empty list.
int Ops::mainTarget(int list) {
  const int n = size(list);
  if (n == 0) return -1;
  int front = at(list, n - 1);
  for (int i = 0; i < n; ++i)
    if (c(at(list, i)).alive()) {
      front = at(list, i);
      break;
    }
  for (int i = 0; i < n; ++i)
    if (c(at(list, i)).location == c(front).location) return at(list, i);
  return -1;
}

namespace {
// Sorts the list's creature indexes and leaves the creatures in place; equal entries keep their
// order. Swapping neighbours also copes with sortByLocation(), where location 0 ranks neither
// before nor after anything, an ordering std::sort does not allow.
template <class Less>
void insertionSort(State& s, int list, Less less) {
  auto& items = s.lists[static_cast<size_t>(list)];
  const int n = s.listSize[static_cast<size_t>(list)];
  for (int i = 1; i < n; ++i)
    for (int j = i;
         j > 0 && less(s.creatures[static_cast<size_t>(items[static_cast<size_t>(j)])],
                       s.creatures[static_cast<size_t>(items[static_cast<size_t>(j - 1)])]);
         --j)
      std::swap(items[static_cast<size_t>(j)], items[static_cast<size_t>(j - 1)]);
}
double hpRatio(const Creature& a) {
  return a.maxHp > 0 ? static_cast<double>(a.hp) / static_cast<double>(a.maxHp) : 0.0;
}
}  // namespace

void Ops::sortByHome(int list) {
  insertionSort(s, list, [](const Creature& a, const Creature& b) { return a.home < b.home; });
}

void Ops::sortByLocation(int list) {
  insertionSort(s, list, [](const Creature& a, const Creature& b) {
    return a.location != 0 && b.location != 0 && a.location < b.location;
  });
}

void Ops::sortByHpRatio(int list) {
  insertionSort(s, list,
                [](const Creature& a, const Creature& b) { return hpRatio(a) < hpRatio(b); });
}

void Ops::banner(int who, bool lower) {
  Event e = make(EventKind::kSkill, who);
  e.species = static_cast<int16_t>(c(who).category);
  e.list = lower ? 1 : 0;
  emit(e);
}

void Ops::hpView(int target, int amount, bool shake, bool dying) {
  Creature& t = c(target);
  // Off the field nothing is shown and no number is drawn, but the effect is still reset so that
  // it does not carry over to a later hit.
  if (t.location > 4) {
    t.hitEffect = HitEffect::kHurt;
    return;
  }
  ++s.draws;
  const int height = static_cast<int>(static_cast<float>(s.random.next(100)));
  Event e = make(EventKind::kHpShown, -1, target);
  e.amount = amount;
  e.value = height;
  e.flags = static_cast<uint8_t>((shake ? 1 : 0) | (dying ? 2 : 0));
  e.effect = static_cast<uint8_t>(t.hitEffect);
  emit(e);
  t.hitEffect = HitEffect::kHurt;
}

// Takes the new hp, not the change. A loss is shown while the old hp is still there to subtract:
// from 50 to 30 shows -20. A rise is silent, so the heals call hpView() themselves.
void Ops::setHp(int who, long long value) {
  Creature& x = c(who);
  if (value >= x.maxHp) {
    x.hp = x.maxHp;
  } else if (value > 0) {
    if (x.hp - value > 0) hpView(who, clampInt(value - x.hp), true, false);
    x.hp = static_cast<int>(value);
  } else {
    if (x.hp != 0) hpView(who, clampInt(value - x.hp), true, true);
    x.hp = 0;
  }
}

// Attack times ratio plus extra, at least 0, then cut by the target's reduction. Attack 100, ratio
// 1, extra 20 and reduction 0.25 give 120 less 30, so amount is 90. The event's value is what hp
// really fell: with 50 hp left it is 50.
void Ops::hurt(int source, int target, double ratio, long long extra, int by) {
  const Creature& a = c(source);
  Creature& t = c(target);
  long long damage = static_cast<long long>(saturate(a.attack * ratio)) + extra;
  if (damage < 0) damage = 0;
  // Single precision, as the reduction is kept: int(d - d x reduction).
  const float d = static_cast<float>(clampInt(damage));
  const float cut = d * t.damageReduction;
  const float left = d - cut;
  const int loss = saturate(static_cast<double>(left));
  const int before = t.hp;
  setHp(target, std::max(static_cast<long long>(t.hp) - loss, 0LL));
  Event e = make(EventKind::kDamage, source, target);
  e.species = static_cast<int16_t>(a.category);
  e.by = static_cast<int8_t>(by);
  e.amount = loss;
  e.value = clampInt(static_cast<long long>(before) - t.hp);
  e.hp = t.hp;
  emit(e);
}

// Returns an extra heal for the caller to add and changes no hp. The roll comes before the bonus
// is read, so an ability without one still uses up a draw. A heal of 200 with a bonus of 0.5 gives
// 100 more.
int Ops::backCure(int who, int amount) {
  Creature& x = c(who);
  if (!hasAbility(x)) return 0;
  if (!rollFor(x.skillChance)) return 0;
  const double bonus = speciesRule(x.category)->healBonus;
  if (bonus == 0) return 0;
  banner(who, true);
  return saturate(static_cast<float>(amount) * bonus);
}

void Ops::cureHpFromDamage(int source, int target, double ratio, long long extra) {
  Creature& t = c(target);
  const int base = clampInt(static_cast<long long>(saturate(t.attack * ratio)) + extra);
  const int amount = saturate(base * (1 - t.healCut));
  const int before = t.hp;
  const long long capped =
      std::min(static_cast<long long>(t.hp) + amount, static_cast<long long>(t.maxHp));
  const int bonus = backCure(target, amount);
  setHp(target, capped + bonus);
  hpView(target, amount, false, false);
  Event e = make(EventKind::kHeal, source, target);
  e.species = static_cast<int16_t>(c(source).category);
  e.amount = amount;
  e.value = clampInt(static_cast<long long>(t.hp) - before);
  e.hp = t.hp;
  emit(e);
}

// Maximum 1000, ratio 0.25, extra 50 and healCut 0.5 give a base of 300 and an amount of 150. At
// 950 hp the event's value is 50, because hp stops at the maximum. The bonus from backCure() is
// not part of amount.
void Ops::cureHp(int source, int target, double ratio, long long extra) {
  Creature& t = c(target);
  const int base = clampInt(static_cast<long long>(saturate(t.maxHp * ratio)) + extra);
  const int amount = saturate(base * (1 - t.healCut));
  const int before = t.hp;
  const long long sum = static_cast<long long>(t.hp) + amount;
  const int bonus = backCure(target, amount);
  setHp(target, std::min(sum + bonus, static_cast<long long>(t.maxHp)));
  hpView(target, amount, false, false);
  Event e = make(EventKind::kHeal, source, target);
  e.species = static_cast<int16_t>(c(source).category);
  e.amount = amount;
  e.value = clampInt(static_cast<long long>(t.hp) - before);
  e.hp = t.hp;
  emit(e);
}

void Ops::backHurt(int attacker, int target) {
  if (!roll(attacker)) return;
  const SpeciesRule* r = speciesRule(c(target).category);
  const int amount = r ? r->thorns : 0;
  if (amount == 0) return;
  c(target).hitEffect = HitEffect::kAntiInjury;
  // Ratio 0 leaves the attacker's attack out: it takes the thorns amount, less its own reduction,
  // and the last argument names the target as the cause.
  hurt(attacker, attacker, 0, amount, target);
  banner(target, true);
}

namespace {
bool hasMark(const Creature& t, int species) {
  for (int i = 0; i < t.markCount; ++i)
    if (t.marks[static_cast<size_t>(i)] == species) return true;
  return false;
}
void addMark(Creature& t, int species) {
  // Marks are kept once per species, so two casters of one species share a mark.
  if (hasMark(t, species) || t.markCount == kCreatures) return;
  t.marks[t.markCount++] = static_cast<int16_t>(species);
}
void removeMark(Creature& t, int species) {
  int n = 0;
  for (int i = 0; i < t.markCount; ++i)
    if (t.marks[static_cast<size_t>(i)] != species)
      t.marks[static_cast<size_t>(n++)] = t.marks[static_cast<size_t>(i)];
  t.markCount = static_cast<uint8_t>(n);
}
}  // namespace

void Ops::speedDown(int source, int target, double ratio, float seconds) {
  Creature& src = c(source);
  Creature& t = c(target);
  // A ratio below the one in force changes nothing, not even the timer.
  if (ratio < t.slowRatio) return;
  addMark(t, src.category);
  src.slowedTarget = static_cast<int8_t>(target);
  // timeManager() adds this delay to the turn: ratio 0.5 on an interval of 100 gives 50.
  // resolveAttack() has the due ticks recomputed after the strike.
  t.delay = saturate((1 - ratio) * t.interval);
  t.slowRatio = ratio;
  // Each caster has one recovery timer, and slowRecover() finds the victim through slowedTarget.
  // Cancelling first gives the new slow its full time.
  unschedule(s, Timer::Kind::kSlowRecover, source);
  schedule(s, Timer::Kind::kSlowRecover, source, 0, seconds, false);
  Event e = make(EventKind::kSlow, source, target);
  e.species = static_cast<int16_t>(src.category);
  e.amount = t.delay;
  e.value = saturate(seconds);
  e.ratio = ratio;
  emit(e);
}

void Ops::hurtDebuffDown(int source, int target, double ratio, float seconds) {
  Creature& src = c(source);
  Creature& t = c(target);
  if (ratio > t.healCut && src.healCut != 0) return;
  addMark(t, src.category);
  src.healCutTarget = static_cast<int8_t>(target);
  // Both heals multiply by 1 - healCut, so 0.25 turns a heal of 200 into 150 until
  // healCutRecover() clears it.
  t.healCut = ratio;
  unschedule(s, Timer::Kind::kHealCutRecover, source);
  schedule(s, Timer::Kind::kHealCutRecover, source, 0, seconds, false);
  Event e = make(EventKind::kHealCut, source, target);
  e.species = static_cast<int16_t>(src.category);
  e.value = saturate(seconds);
  e.ratio = ratio;
  emit(e);
}

void Ops::attackBack(int owner, int target, int slots) {
  Creature& t = c(target);
  // A location above 4 counts as out of play, so a push stops there: from 3 by 2 gives 4. The
  // creature returns to its home slot when it next acts.
  t.location = std::min(t.location + slots, 4);
  Event e = make(EventKind::kPush, owner, target);
  e.species = static_cast<int16_t>(c(owner).category);
  e.amount = slots;
  e.value = t.location;
  emit(e);
}

void Ops::cast(int owner, int target) {
  if (const SpeciesRule* r = speciesRule(c(owner).category); r && r->cast.fn)
    r->cast.fn(*this, owner, target);
}

void Ops::standardAttack(int owner, int list) {
  const int main = mainTarget(list);
  if (main < 0) return;
  cast(owner, main);
  // Thorns answer before the blow, which still lands if they bring the attacker to 0 hp.
  backHurt(owner, main);
  hurt(owner, main, 1.0, 0);
}

// --- Stats ------------------------------------------------------------------------------------

int maxHpOf(const SpeciesStats& sp, int level, int addHp) {
  const double stamina = sp.stamina + static_cast<double>(sp.staminaGrowth) * level + addHp;
  return clampInt(static_cast<long long>(saturate(stamina)) * 10);
}

// Ticks between turns, fewer for higher speed: speed 225 gives 0.1 x 15 + 0.5 = 2, so 50 ticks. A
// negative speed counts as 0, which keeps the root defined and makes 200 the longest interval.
double intervalOf(const SpeciesStats& sp, int level, int addSpeed) {
  const auto speed =
      static_cast<float>(sp.speed + static_cast<double>(sp.speedGrowth) * level + addSpeed);
  double v = speed;
  if (!(v > 0)) v = 0;
  const auto converted = static_cast<float>(0.1 * std::sqrt(v) + 0.5);
  return saturate(1.0 / converted * 100);
}

int attackOf(const SpeciesStats& sp, int level, int addDamage) {
  return saturate(sp.attack + static_cast<double>(sp.attackGrowth) * level + addDamage);
}

// --- The turn loop ----------------------------------------------------------------------------

namespace {

// Binds a state and an event list for one call and keeps nothing between frames. ops is built from
// s and ev, so it has to stay declared below them.
struct Loop {
  State& s;
  Events& ev;
  Ops ops{s, ev};

  Creature& c(int i) { return s.creatures[static_cast<size_t>(i)]; }

  void startBattle() {
    // The countdown runs in game seconds: at speed 2, sixty frames of 1/60 s use up two of them.
    setScale(s, static_cast<float>(s.speed));
    s.started = true;
    Event e = make(EventKind::kStart);
    e.value = s.speed;
    ops.emit(e);
    s.updateOn = true;
    s.updateAdded = s.inStep ? s.frame : 0;
    s.countdown = kTimeLimit;
    schedule(s, Timer::Kind::kCountdown, -1, 1.0f, 0, true);
  }

  // Goes before finish(), so that the defeat animation runs at normal scale. Slows and heal cuts
  // keep their timers.
  void stopClock() {
    s.updateOn = false;
    unschedule(s, Timer::Kind::kCountdown, -1);
    unschedule(s, Timer::Kind::kAttackCheck, -1);
    setScale(s, 1.0f);
  }

  void finish(Outcome o) {
    s.outcome = o;
    s.endFrame = s.frame;
    Event e = make(EventKind::kEnd);
    // The losing callers have set the tick to 0 by now; a victory reports the tick it was won at.
    e.value = s.fightTick;
    e.flags = static_cast<uint8_t>(o);
    ops.emit(e);
    if (o != Outcome::kVictory) {
      s.lostOn = true;
      s.lost = Anim{};
      if (s.lostFrames != kMissing) play(s, s.lost, s.frame, s.lostFrames);
    }
  }

  void returnHome(int i) {
    c(i).location = c(i).home;
    Event e = make(EventKind::kHome, i);
    ops.emit(e);
  }

  // Takes at most one death per call, so two kills in one strike need two frames. deathsClean is
  // set only by a call that finds none. The scan covers the team last attacked.
  void checkDead() {
    if (s.deathsClean) return;
    const int list = s.targetList;
    int dead = -1;
    for (int i = 0; i < s.listSize[static_cast<size_t>(list)]; ++i) {
      const int x = s.lists[static_cast<size_t>(list)][static_cast<size_t>(i)];
      if (c(x).hp < 1 && c(x).location != kDeadLocation) {
        dead = x;
        break;
      }
    }
    if (dead < 0) {
      s.deathsClean = true;
      return;
    }
    Creature& d = c(dead);
    // This location marks a death as counted; without it the next frame would find the same
    // creature again.
    d.location = kDeadLocation;
    Event e = make(EventKind::kDeath, dead);
    e.species = static_cast<int16_t>(d.category);
    ops.emit(e);
    if (d.side == 1) {
      int reward = -1;
      if (d.dropCategory >= 0) {
        // A whole percent counts as exactly that (0.3f x 100 is a hair above 30).
        double wanted = static_cast<double>(d.dropChance) * 100;
        const double whole = std::round(wanted);
        if (std::fabs(wanted - whole) < 1e-4) wanted = whole;
        ++s.draws;
        if (wanted > static_cast<float>(s.random.next(100))) reward = d.dropCategory;
      }
      s.alive[1] -= 1;
      Event drop = make(EventKind::kDrop, dead);
      drop.species = static_cast<int16_t>(d.category);
      drop.drop = reward;
      ops.emit(drop);
    } else {
      s.alive[0] -= 1;
    }
  }

  void attack(int list, int who) {
    Creature& a = c(who);
    if (a.location > 4) return;
    s.attacking = true;
    ops.sortByLocation(list);
    returnHome(who);
    s.attacker = who;
    s.targetList = list;
    s.deathsClean = false;
    s.markerOn = a.hasSpecies && s.markerFrames != kMissing;
    if (s.markerOn) play(s, s.marker, s.frame, s.markerFrames);
    s.phase = State::Phase::kMarker;
    ops.emit(make(EventKind::kMarker, who));
    schedule(s, Timer::Kind::kAttackCheck, -1, 0, 0, true);
  }

  // Lets one creature act and returns, so two that are due together attack one after the other,
  // team 0 first. With interval 66, turn 1 and no delay the due tick is 66, and the test is
  // strict: at speed 1 the creature acts at 67, at speed 3 at 69.
  void timeManager() {
    // Nobody can be due before the earliest due tick of the living.
    if (!s.dueDirty && static_cast<double>(s.fightTick) <= s.minDue) return;
    s.dueDirty = false;
    // Infinity stays if nobody can act, and the early return then holds until something sets
    // dueDirty.
    s.minDue = INFINITY;
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < s.listSize[static_cast<size_t>(side)]; ++i) {
        const Creature& cr = c(s.lists[static_cast<size_t>(side)][static_cast<size_t>(i)]);
        if (cr.location > 4 || cr.hp <= 0) continue;
        s.minDue = std::min(s.minDue, cr.turn * cr.interval + cr.delay + cr.clockBase);
      }
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < s.listSize[static_cast<size_t>(side)]; ++i) {
        const int x = s.lists[static_cast<size_t>(side)][static_cast<size_t>(i)];
        Creature& cr = c(x);
        // A creature at 0 hp never acts, though its death is only counted when its team is
        // next attacked (one death per frame).
        if (cr.location > 4 || cr.hp <= 0) continue;
        const double due = cr.turn * cr.interval + cr.delay + cr.clockBase;
        if (static_cast<double>(s.fightTick) > due) {
          // Keeps the delay of past turns. With interval 100 and delay 50, turn 1 is due at 150;
          // then the base is 50 and turn 2 is due at 200 + 50 + 50 = 300, again 150 later.
          cr.clockBase = clampInt(static_cast<long long>(cr.clockBase) + cr.delay);
          cr.turn += 1;
          cr.acting = true;
          s.dueDirty = true;
          Event e = make(EventKind::kAct, x);
          e.tick = s.fightTick;
          e.species = static_cast<int16_t>(cr.category);
          e.value = cr.turn - 1;
          ops.emit(e);
          attack(1 - side, x);
          return;
        }
      }
    }
  }

  // Defeat is tested before victory, so two empty teams lose. While an attack runs, the tick
  // stands still.
  void update() {
    checkDead();
    if (s.alive[0] < 1) {
      stopClock();
      s.fightTick = 0;
      s.fightTime = 0;
      finish(Outcome::kDefeat);
      return;
    }
    if (s.alive[1] < 1) {
      stopClock();
      finish(Outcome::kVictory);
      return;
    }
    if (s.attacking) return;
    timeManager();
    s.fightTime = s.fightTick;
    s.fightTick += s.speed;
  }

  // Deals the blow once marker and movement are over. The strike function is called without a
  // test, so each species rule needs one; cure may be null and works on the attacker's own team.
  void resolveAttack() {
    const int who = s.attacker;
    Creature& a = c(who);
    s.movementOn = false;  // back to standing
    Event e = make(EventKind::kStrike, who);
    e.species = static_cast<int16_t>(a.category);
    e.list = static_cast<int8_t>(s.targetList);
    ops.emit(e);
    if (hasAbility(a)) {
      const SpeciesRule* r = speciesRule(a.category);
      r->strike.fn(ops, who, s.targetList);
      if (r->cure.fn) r->cure.fn(ops, who, a.side);
    }
    returnHome(who);
    // The strike may have killed or slowed someone, so both cached answers are dropped before the
    // clock goes on.
    s.deathsClean = false;
    s.dueDirty = true;
    s.attacking = false;
    s.phase = State::Phase::kNone;
    unschedule(s, Timer::Kind::kAttackCheck, -1);
  }

  // Moves the attack from marker to movement to strike, at most one stage a call. A missing view
  // is not waited for, so its stage passes at the next check. With no attack under way the check
  // removes itself, which revive() relies on.
  void attackCheck() {
    if (s.attacker < 0 || s.phase == State::Phase::kNone) {
      unschedule(s, Timer::Kind::kAttackCheck, -1);
      return;
    }
    if (s.phase == State::Phase::kMarker) {
      if (s.markerOn && !s.marker.complete) return;
      s.markerOn = false;
      s.phase = State::Phase::kMovement;
      Creature& a = c(s.attacker);
      s.movementOn = a.hasSpecies && a.moveFrames != kMissing;
      if (s.movementOn) play(s, s.movement, s.frame, a.moveFrames);
      ops.emit(make(EventKind::kMove, s.attacker));
      return;
    }
    if (s.movementOn && !s.movement.complete) return;
    resolveAttack();
  }

  void countdownTick() {
    s.countdown -= 1;
    if (s.countdown > 0) return;
    stopClock();
    s.fightTick = 0;
    s.fightTime = 0;
    finish(Outcome::kTimeout);
  }

  void slowRecover(int src) {
    unschedule(s, Timer::Kind::kSlowRecover, src);
    Creature& so = c(src);
    if (so.slowedTarget < 0 || !c(so.slowedTarget).alive()) return;
    Creature& t = c(so.slowedTarget);
    if (t.markCount > 0) removeMark(t, so.category);
    t.delay = 0;
    t.slowRatio = 0;
    // The due tick has moved earlier, for turn 1 from 150 to 100 with interval 100 and delay 50; a
    // stale minDue would make the creature act late.
    s.dueDirty = true;
    const int target = so.slowedTarget;
    so.slowedTarget = -1;
    Event e = make(EventKind::kSlowEnd, src, target);
    e.species = static_cast<int16_t>(so.category);
    ops.emit(e);
  }

  void healCutRecover(int src) {
    unschedule(s, Timer::Kind::kHealCutRecover, src);
    Creature& so = c(src);
    if (so.healCutTarget < 0) return;
    Creature& t = c(so.healCutTarget);
    removeMark(t, so.category);
    t.healCut = 0;
    const int target = so.healCutTarget;
    so.healCutTarget = -1;
    Event e = make(EventKind::kHealCutEnd, src, target);
    e.species = static_cast<int16_t>(so.category);
    ops.emit(e);
  }

  void fire(const Timer& t) {
    switch (t.kind) {
      case Timer::Kind::kCountdown:
        return countdownTick();
      case Timer::Kind::kAttackCheck:
        return attackCheck();
      case Timer::Kind::kSlowRecover:
        return slowRecover(t.source);
      case Timer::Kind::kHealCutRecover:
        return healCutRecover(t.source);
    }
  }

  // The attack check finds nothing while the marker or the movement it waits for plays.
  bool attackWaits() const {
    return (s.phase == State::Phase::kMarker && s.markerOn && !s.marker.complete) ||
           (s.phase == State::Phase::kMovement && s.movementOn && !s.movement.complete);
  }

  // A frame before the earliest wake needs only the attack check. Otherwise the timers run in the
  // order they were scheduled.
  void runTimers() {
    if (s.frame < s.timerWake) {
      // No timer but the attack check can fire in this frame.
      if (s.attackCheckOn && s.attackCheckAdded != s.frame && !attackWaits()) attackCheck();
      return;
    }
    for (int i = 0; i < s.timerCount; ++i) {
      Timer* t = &s.timers[static_cast<size_t>(i)];
      if (t->dead || t->addedFrame == s.frame) continue;
      if (t->kind == Timer::Kind::kAttackCheck) {
        if (!attackWaits()) attackCheck();
        continue;
      }
      if (t->wake != s.frame) continue;
      t->elapsed = t->wakeElapsed;
      t->sync = s.frame;
      if (t->useDelay) {
        const double over = t->elapsed - t->delay;
        t->useDelay = false;
        t->elapsed = std::max(0.0, over);
        fire(*t);
        t = &s.timers[static_cast<size_t>(i)];
        if (t->dead) continue;
        if (!t->forever) {
          t->dead = s.timersDirty = true;
          continue;
        }
        timerWake(s, *t);
        continue;
      }
      fire(*t);
      t = &s.timers[static_cast<size_t>(i)];
      // The rest is carried over so that the seconds do not drift. It can be slightly negative,
      // because a timer may fire up to 1e-6 s early, and then counts as 0.
      t->elapsed = std::max(0.0, t->elapsed - t->interval);
      if (!t->dead && !t->forever) t->dead = s.timersDirty = true;
      if (!t->dead) timerWake(s, *t);
    }
    refreshTimerWake(s);
  }
};

// A creature counts as alive even without a species record. Stats come first, then the species
// rule, then the flag, each working on the result before it.
void addCreature(State& s, const Setup& setup, const CreatureSpec& spec, int side) {
  const int index = s.count++;
  Creature& c = s.creatures[static_cast<size_t>(index)];
  c = Creature{};
  c.side = static_cast<int8_t>(side);
  c.home = static_cast<int8_t>(spec.slot);
  c.location = spec.slot;
  c.category = spec.category;
  c.dropCategory = spec.dropCategory;
  c.dropChance = spec.dropChance;
  auto& list = s.lists[static_cast<size_t>(side)];
  list[static_cast<size_t>(s.listSize[static_cast<size_t>(side)]++)] = static_cast<int8_t>(index);
  s.alive[side] += 1;

  const SpeciesStats* stats = nullptr;
  if (setup.species && spec.category >= 0 &&
      spec.category < static_cast<int>(setup.species->size()) &&
      (*setup.species)[static_cast<size_t>(spec.category)].present)
    stats = &(*setup.species)[static_cast<size_t>(spec.category)];
  if (!stats) {
    // No species record: the record's defaults, no ability, no view; it never strikes.
    c.moveFrames = kMissing;
    return;
  }
  c.hasSpecies = true;
  c.skillChance = stats->skillChance;
  c.level = spec.level;
  c.addHp = spec.addHp;
  c.addDamage = spec.addDamage;
  c.addSpeed = spec.addSpeed;
  c.maxHp = maxHpOf(*stats, spec.level, spec.addHp);
  c.hp = c.maxHp;
  c.interval = intervalOf(*stats, spec.level, spec.addSpeed);
  c.attack = attackOf(*stats, spec.level, spec.addDamage);
  const Timing* timing = setup.timing;
  c.moveFrames = 30;
  if (timing && spec.category < static_cast<int>(timing->attack.size()))
    c.moveFrames = timing->attack[static_cast<size_t>(spec.category)];

  if (const SpeciesRule* r = speciesRule(spec.category)) {
    // What the ability's construction sets: the owner's reduction, the battle's shares.
    if (std::string_view(r->ability) == "Protect") c.damageReduction = r->share;
    if (std::string_view(r->ability) == "Lol") s.lolShare = r->share;
    if (std::string_view(r->ability) == "SoulPower") s.killHp = r->share;
    if (r->attackK != 0)
      c.attack = clampInt(static_cast<long long>(c.attack) + saturate(c.attack * r->attackK));
    if (r->intervalK != 0) c.interval = c.interval - c.interval * r->intervalK;
    if (r->hpK != 0) {
      c.maxHp = clampInt(static_cast<long long>(c.maxHp) + saturate(c.maxHp * r->hpK));
      c.hp = c.maxHp;
    }
  }
  const bool flag = side == 0 ? setup.hasFlagRow : setup.enemyFlag;
  // Attack 100 with attackK 0.5 is 150 by now, and a flag bonus of 0.5 makes it 225. The interval
  // shrinks by the same share.
  if (flag) {
    const float b = side == 0 ? setup.flagBonus : setup.enemyFlagBonus;
    const float grown = static_cast<float>(c.maxHp) * (1 + b);
    c.maxHp = saturate(grown);
    c.hp = c.maxHp;
    c.interval = c.interval - c.interval * b;
    const auto fa = static_cast<float>(c.attack);
    const float extra = fa * b;
    c.attack = saturate(fa + extra);
  }
}

// Raises the whole team, the aura's owner included, so it waits until all creatures are added.
// Auras compound: 1000 hp with 0.25 twice gives 1250, then 1562.
void buff(Ops& ops, int list, const SpeciesRule& r) {
  for (int i = 0; i < ops.size(list); ++i) {
    const int x = ops.at(list, i);
    Creature& c = ops.c(x);
    c.interval = c.interval - c.interval * r.auraSpeed;
    c.attack = saturate(c.attack + c.attack * r.auraAttack);
    // The maximum changes first, or setHp() would stop at the old one. At setup hp is full, so
    // both come out equal.
    c.maxHp = saturate(c.hp + c.hp * r.auraHp);
    ops.setHp(x, saturate(c.hp + c.hp * r.auraHp));
  }
}

}  // namespace

// Returns false when a team has more than kSlots creatures in slots 1 to 4; s has been reset by
// then, and error may be null. A speed outside 1..3 becomes 1.
bool init(State& s, const Setup& setup, Events& events, std::string* error) {
  s = State{};
  s.random.seed(setup.seed);
  s.speed = setup.speed >= 1 && setup.speed <= 3 ? setup.speed : 1;
  if (setup.timing) {
    s.markerFrames = setup.timing->marker;
    s.lostFrames = setup.timing->lost;
  }
  int friends = 0;
  for (const CreatureSpec& f : setup.friends)
    if (f.slot >= 1 && f.slot <= 4) ++friends;
  int enemies = 0;
  for (const CreatureSpec& e : setup.enemies)
    if (e.slot >= 1 && e.slot <= 4) ++enemies;
  if (friends > kSlots || enemies > kSlots) {
    if (error) *error = "a team holds at most four creatures";
    return false;
  }
  // A slot outside 1..4 stays out: such a creature could never act nor be struck.
  for (const CreatureSpec& f : setup.friends)
    if (f.slot >= 1 && f.slot <= 4) addCreature(s, setup, f, 0);
  for (const CreatureSpec& e : setup.enemies)
    if (e.slot >= 1 && e.slot <= 4) addCreature(s, setup, e, 1);

  Loop loop{s, events};
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < s.listSize[static_cast<size_t>(side)]; ++i) {
      const int x = s.lists[static_cast<size_t>(side)][static_cast<size_t>(i)];
      if (const SpeciesRule* r = speciesRule(s.creatures[static_cast<size_t>(x)].category);
          r && r->aura)
        buff(loop.ops, side, *r);
    }
  s.targetList = 0;

  // Without a start animation the battle begins inside init(); otherwise step() begins it when
  // that animation completes.
  const int start = setup.timing ? setup.timing->start : 30;
  if (start == kMissing) {
    loop.startBattle();
  } else {
    s.startOn = true;
    play(s, s.start, s.frame, start);
  }
  return true;
}

// Animations go first so that the attack check sees one finish in the same frame. update() comes
// before the timers, so a slow that ends in this frame first counts in the next.
void step(State& s, Events& events) {
  ++s.frame;
  s.inStep = true;
  Loop loop{s, events};

  if (s.startOn) {
    tick(s.start, s.frame);
    if (s.start.complete) {
      s.startOn = false;
      // A surrender during the opening has already set an outcome.
      if (s.outcome == Outcome::kNone) loop.startBattle();
    }
  }
  if (s.markerOn) tick(s.marker, s.frame);
  if (s.movementOn) tick(s.movement, s.frame);
  if (s.lostOn) tick(s.lost, s.frame);

  if (s.updateOn && s.updateAdded != s.frame) loop.update();
  loop.runTimers();

  if (s.timersDirty) compactTimers(s);
  s.inStep = false;
}

namespace {

// How many of the coming frames certainly change nothing but the frame count and the clock.
uint32_t quietFrames(const State& s, uint32_t most) {
  if (s.startOn || s.lostOn || !s.updateOn || s.outcome != Outcome::kNone) return 0;
  if (!s.deathsClean || s.alive[0] < 1 || s.alive[1] < 1) return 0;
  uint64_t limit = most;
  auto before = [&](uint32_t wake) {
    // The wake frame itself must be stepped: at frame 40, a wake at 50 leaves 9 quiet frames.
    limit = std::min<uint64_t>(limit, wake > s.frame ? wake - s.frame - 1 : 0);
  };
  before(s.timerWake);
  if (s.markerOn && !s.marker.complete) before(s.marker.wake);
  if (s.movementOn && !s.movement.complete) before(s.movement.wake);
  if (s.attacking) {
    // The attack check must be waiting on a movement through all of them.
    const bool waits = (s.phase == State::Phase::kMarker && s.markerOn && !s.marker.complete) ||
                       (s.phase == State::Phase::kMovement && s.movementOn && !s.movement.complete);
    if (!s.attackCheckOn || !waits) return 0;
  } else {
    if (s.dueDirty || s.attackCheckOn || s.speed <= 0) return 0;
    // Frame j ahead looks at fightTick + (j - 1) x speed: quiet while that is not past minDue.
    if (!(static_cast<double>(s.fightTick) <= s.minDue)) return 0;
    // With fightTick 10, minDue 66 and speed 3 the room is 18.67, so 19 frames are quiet: the 19th
    // looks at 64, and the 20th at 67, when a creature acts. The cap covers an infinite minDue,
    // and the loop takes back a frame that rounding gave too many.
    const double room = (s.minDue - s.fightTick) / s.speed;
    uint64_t n = room >= 1e9 ? 1000000000ULL : static_cast<uint64_t>(room) + 1;
    while (n > 0 && !(static_cast<double>(s.fightTick + static_cast<long long>(n - 1) * s.speed) <=
                      s.minDue))
      --n;
    limit = std::min(limit, n);
  }
  return static_cast<uint32_t>(limit);
}

}  // namespace

// Returns the frames really run, fewer than asked when the battle ends on the way. A skipped
// stretch must leave the same state as stepping through it.
uint32_t advance(State& s, Events& events, uint32_t frames) {
  uint32_t done = 0;
  if (frames > 0 && s.outcome != Outcome::kNone) {
    // Over: one frame at a time, so that the caller sees the defeat menu's offer.
    step(s, events);
    return 1;
  }
  while (done < frames) {
    const bool running = s.started && s.outcome == Outcome::kNone;
    const uint32_t k = quietFrames(s, frames - done);
    if (k > 0) {
      const double add = 1.0 / 60 * s.timeScale;
      // Added one by one, because a product could differ from the stepped sum in the last digits.
      for (uint32_t i = 0; i < k; ++i) s.seconds += add;
      s.frame += k;
      if (!s.attacking) {
        s.fightTick += static_cast<int>(k) * s.speed;
        // update() leaves fightTime one step behind fightTick, and so must a jump.
        s.fightTime = s.fightTick - s.speed;
      }
      done += k;
      continue;
    }
    if (running) s.seconds += 1.0 / 60 * s.timeScale;
    step(s, events);
    ++done;
    if (running && s.outcome != Outcome::kNone) break;
  }
  return done;
}

// Goes 1, 2, 3 and back to 1. During the opening it changes the pace of the start animation at
// once.
void tapSpeed(State& s, Events& events) {
  const int next = s.speed == 1 ? 2 : s.speed == 2 ? 3 : 1;
  setScale(s, static_cast<float>(next));
  s.speed = next;
  Ops ops{s, events};
  Event e = make(EventKind::kSpeed);
  e.value = next;
  ops.emit(e);
}

// Gets there by taps, each with its own event: from 3 to 2 it passes through 1. A speed already
// set gives true without an event.
bool setSpeed(State& s, int speed, Events& events) {
  if (speed < 1 || speed > 3) return false;
  for (int i = 0; i < 3 && s.speed != speed; ++i) tapSpeed(s, events);
  return s.speed == speed;
}

void surrender(State& s, Events& events) {
  if (s.outcome != Outcome::kNone) return;
  Loop loop{s, events};
  loop.ops.emit(make(EventKind::kSurrender));
  loop.stopClock();
  s.fightTick = 0;
  s.fightTime = 0;
  loop.finish(Outcome::kSurrender);
}

// Offered after a loss while revives remain: once the defeat animation is complete or, if none was
// played, from the frame after the end.
bool reviveOffered(const State& s) {
  if (s.outcome == Outcome::kNone || s.outcome == Outcome::kVictory) return false;
  if (s.revives >= kMaxRevives || !s.lostOn) return false;
  if (s.lost.complete) return true;
  return !s.lost.playing && s.frame > s.endFrame;
}

// The conditions are in reviveOffered(), which is to be asked first. The player's team returns at
// full hp in its home slots, while the enemies keep their hp.
void revive(State& s, Events& events) {
  Loop loop{s, events};
  s.revives += 1;
  s.countdown = kTimeLimit;
  for (int i = 0; i < s.listSize[0]; ++i) {
    const int x = s.lists[0][static_cast<size_t>(i)];
    Creature& c = s.creatures[static_cast<size_t>(x)];
    loop.ops.setHp(x, c.maxHp);
    c.markCount = 0;
    loop.returnHome(x);
    // A loss puts fightTick back to 0, so the turns of both teams start over; with the old turn
    // numbers nobody would be due for a long time.
    c.clockBase = 0;
    c.delay = 0;
    c.turn = 1;
    loop.ops.emit(make(EventKind::kRevived, x));
  }
  s.alive[0] = s.listSize[0];
  for (int i = 0; i < s.listSize[1]; ++i) {
    Creature& c = s.creatures[static_cast<size_t>(s.lists[1][static_cast<size_t>(i)])];
    c.clockBase = 0;
    c.delay = 0;
    c.turn = 1;
  }
  s.outcome = Outcome::kNone;
  s.lostOn = false;
  s.deathsClean = false;
  s.dueDirty = true;
  Event e = make(EventKind::kRevive);
  e.value = s.revives;
  loop.ops.emit(e);
  if (!s.started) {
    // If the opening is still playing, step() starts the battle when it completes.
    if (!s.startOn) loop.startBattle();
    return;
  }
  s.updateOn = true;
  s.updateAdded = s.inStep ? s.frame : 0;
  schedule(s, Timer::Kind::kCountdown, -1, 1.0f, 0, true);
  // An attack cut off by the time limit or a surrender goes on from its phase; with none under way
  // the check removes itself at its first run.
  schedule(s, Timer::Kind::kAttackCheck, -1, 0, 0, true);
  // Set last, since it also recomputes the wakes of the timers just scheduled.
  setScale(s, static_cast<float>(s.speed));
}

}  // namespace battle
