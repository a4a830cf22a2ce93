/*
 * Runs per-frame updates and keyed timers for target pointers, keeping a live-entry count and a
 * pause state per target. A tick scales the time step, runs updates in priority order, then
 * timers, and tidies up last. Callbacks can change the schedule mid-tick because killed entries
 * are only marked dead, their callbacks are parked, and additions are stamped with the tick so
 * they wait for the next one. Outside a tick, the same calls tidy up at once.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

namespace eng {

namespace {
// Sums of 1/60 must reach whole seconds on the frame a person would expect.
constexpr double kEpsilon = 1e-6;
}  // namespace

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) {
  if (!hasEntries(target)) return nullptr;
  for (auto& t : timers_)
    if (!t->dead && t->target == target && t->key == key) return t.get();
  return nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) const {
  if (!hasEntries(target)) return nullptr;
  for (auto& t : timers_)
    if (!t->dead && t->target == target && t->key == key) return t.get();
  return nullptr;
}

// Parks a callback instead of destroying it, because it may be the one running now, replacing or
// unscheduling itself.
void Scheduler::retire(CallbackPtr& cb) {
  if (cb) retired_.push_back(std::move(cb));
}

void Scheduler::countEntry(const void* target, bool paused) {
  // An existing target keeps its pause state; the passed value counts only for its first entry.
  auto [it, added] = targets_.try_emplace(target, TargetState{paused, 0});
  ++it->second.live;
}

void Scheduler::dropEntry(const void* target) {
  auto it = targets_.find(target);
  // The last live entry takes the target's pause state with it, so a later schedule starts from
  // the caller's flag.
  if (it != targets_.end() && --it->second.live == 0) targets_.erase(it);
}

void Scheduler::kill(Timer& t) {
  // The guard keeps the live count right when an entry is killed twice before compaction.
  if (t.dead) return;
  t.dead = true;
  retire(t.cb);
  needsCompact_ = true;
  dropEntry(t.target);
}

void Scheduler::kill(Update& u) {
  if (u.dead) return;
  u.dead = true;
  retire(u.cb);
  needsCompact_ = true;
  dropEntry(u.target);
}

void Scheduler::tidy() {
  compact();
  if (retired_.empty()) return;
  // Destroying a callback may call back into the scheduler.
  std::vector<CallbackPtr> gone;
  // Swapping into a local first means a destructor that retires more callbacks pushes into
  // retired_, not into the vector being destroyed.
  gone.swap(retired_);
}

void Scheduler::schedule(Callback cb, const void* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
  // The state of a known target overrides the argument, so all its entries pause and resume
  // together.
  if (auto it = targets_.find(target); it != targets_.end()) paused = it->second.paused;
  if (Timer* t = findTimer(key, target)) {
    // Reusing a key changes only the interval and callback; elapsed time, delay, repeat limit and
    // firing count carry on.
    t->interval = interval;
    retire(t->cb);
    t->cb = std::make_unique<Callback>(std::move(cb));
    if (!updating_) tidy();
    return;
  }
  auto t = std::make_unique<Timer>();
  t->target = target;
  t->key = key;
  t->cb = std::make_unique<Callback>(std::move(cb));
  t->interval = std::max(0.0f, interval);
  t->delay = std::max(0.0f, delay);
  t->repeat = repeat;
  t->useDelay = delay > 0;
  t->paused = paused;
  t->addedInTick = updating_ ? tick_ : 0;
  timers_.push_back(std::move(t));
  countEntry(target, paused);
}

void Scheduler::scheduleUpdate(Callback cb, const void* target, int priority, bool paused) {
  addUpdate(std::make_unique<Callback>(std::move(cb)), nullptr, target, priority, paused);
}

void Scheduler::scheduleUpdate(UpdateFn fn, void* target, int priority, bool paused) {
  addUpdate(nullptr, fn, target, priority, paused);
}

void Scheduler::addUpdate(CallbackPtr cb, UpdateFn fn, const void* target, int priority,
                          bool paused) {
  if (auto it = targets_.find(target); it != targets_.end()) {
    paused = it->second.paused;
    for (auto& u : updates_)
      if (!u->dead && u->target == target) {
        // A target has at most one live update. Replacing it keeps its place and its old priority;
        // the new priority argument is ignored.
        retire(u->cb);
        u->cb = std::move(cb);
        u->fn = fn;
        u->self = const_cast<void*>(target);
        if (!updating_) tidy();
        return;
      }
  }
  auto u = std::make_unique<Update>();
  u->target = target;
  u->priority = priority;
  u->order = nextOrder_++;
  u->cb = std::move(cb);
  u->fn = fn;
  u->self = const_cast<void*>(target);
  u->paused = paused;
  u->addedInTick = updating_ ? tick_ : 0;
  // upper_bound inserts after equal priorities, so ties run in order of arrival: adding 0 to {0,
  // 0, 5} puts it at index 2.
  auto pos =
      std::upper_bound(updates_.begin(), updates_.end(), priority,
                       [](int p, const std::unique_ptr<Update>& e) { return p < e->priority; });
  updates_.insert(pos, std::move(u));
  countEntry(target, paused);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
  if (Timer* t = findTimer(key, target)) kill(*t);
  if (!updating_) tidy();
}

void Scheduler::unscheduleUpdate(const void* target) {
  if (hasEntries(target)) {
    for (auto& u : updates_)
      if (u->target == target) kill(*u);
  }
  if (!updating_) tidy();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
  // Every node calls this on its way out; most never scheduled anything.
  if (!hasEntries(target)) return;
  for (auto& t : timers_)
    if (t->target == target) kill(*t);
  unscheduleUpdate(target);
  if (!updating_) tidy();
}

void Scheduler::unscheduleAll() {
  // Entries are marked directly rather than through kill, since the per-target counts are dropped
  // together below.
  for (auto& t : timers_) {
    t->dead = true;
    retire(t->cb);
  }
  for (auto& u : updates_) {
    u->dead = true;
    retire(u->cb);
  }
  targets_.clear();
  needsCompact_ = true;
  if (!updating_) tidy();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  return findTimer(key, target) != nullptr;
}

bool Scheduler::hasUpdate(const void* target) const {
  if (!hasEntries(target)) return false;
  for (auto& u : updates_)
    if (!u->dead && u->target == target) return true;
  return false;
}

void Scheduler::pauseTarget(const void* target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) return;  // nothing scheduled, nothing to pause
  // Recorded on the target as well, so entries added while it is paused start paused too.
  it->second.paused = true;
  for (auto& t : timers_)
    if (t->target == target) t->paused = true;
  for (auto& u : updates_)
    if (u->target == target) u->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) return;  // nothing scheduled, nothing paused
  for (auto& t : timers_)
    if (t->target == target) t->paused = false;
  for (auto& u : updates_)
    if (u->target == target) u->paused = false;
  it->second.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
  auto it = targets_.find(target);
  return it != targets_.end() && it->second.paused;
}

void Scheduler::transferTarget(const void* target, Scheduler& to) {
  auto it = targets_.find(target);
  if (it == targets_.end() || &to == this) return;
  // Copied now because killing the last entry below erases the record that the iterator points to.
  const bool paused = it->second.paused;
  // Entries are copied with their callbacks moved (a running callback keeps its address) and
  // killed here; the new ones wait for the destination's next tick.
  for (size_t i = 0; i < timers_.size(); ++i) {
    Timer& t = *timers_[i];
    if (t.dead || t.target != target) continue;
    auto copy = std::make_unique<Timer>();
    copy->target = target;
    copy->key = t.key;
    copy->cb = std::move(t.cb);
    copy->interval = t.interval;
    copy->delay = t.delay;
    // Progress moves along: a timer 1.5 s into a 2 s interval fires after another 0.5 s on the
    // destination.
    copy->elapsed = t.elapsed;
    copy->repeat = t.repeat;
    copy->executed = t.executed;
    copy->useDelay = t.useDelay;
    copy->paused = paused;
    copy->addedInTick = to.updating_ ? to.tick_ : 0;
    to.timers_.push_back(std::move(copy));
    to.countEntry(target, paused);
    kill(t);
  }
  for (size_t i = 0; i < updates_.size(); ++i) {
    Update& u = *updates_[i];
    if (u.dead || u.target != target) continue;
    if (u.fn)
      to.scheduleUpdate(u.fn, u.self, u.priority, paused);
    else
      to.addUpdate(std::move(u.cb), nullptr, target, u.priority, paused);
    kill(u);
  }
  if (!updating_) tidy();
}

size_t Scheduler::timerCount() const {
  size_t n = 0;
  for (auto& t : timers_)
    if (!t->dead) ++n;
  return n;
}

void Scheduler::compact() {
  if (!needsCompact_) return;
  std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return t->dead; });
  std::erase_if(updates_, [](const std::unique_ptr<Update>& u) { return u->dead; });
  needsCompact_ = false;
}

void Scheduler::update(float realDt) {
  const double dt = static_cast<double>(realDt) * timeScale_;
  const float fdt = static_cast<float>(dt);
  elapsed_ += dt;
  updating_ = true;
  // Advanced before any callback runs, so entries added during this tick carry its number and are
  // skipped below.
  ++tick_;

  // Updates run from a snapshot: a callback may insert an entry of lower priority, which would
  // shift the running entry forward in the sorted list and run it twice. Entries stay allocated
  // until the tick is over (compaction waits), and new ones wait for the next tick.
  updateSnapshot_.resize(updates_.size());
  for (size_t i = 0; i < updates_.size(); ++i) updateSnapshot_[i] = updates_[i].get();
  for (Update* u : updateSnapshot_) {
    // Checked just before each call, so an entry killed or paused by an earlier callback in this
    // tick does not run.
    if (u->dead || u->paused || u->addedInTick == tick_) continue;
    if (u->fn)
      u->fn(u->self, fdt);
    else
      (*u->cb)(fdt);
  }
  // Indexed with the size read afresh each time, because a callback may append timers and
  // reallocate the vector.
  for (size_t i = 0; i < timers_.size(); ++i) {
    Timer* t = timers_[i].get();
    if (t->dead || t->paused || t->addedInTick == tick_) continue;
    t->elapsed += dt;
    if (t->useDelay) {
      if (t->elapsed + kEpsilon < t->delay) continue;
      double over = t->elapsed - t->delay;
      t->useDelay = false;
      // The overshoot counts towards the first interval: with a delay of 0.5 and 0.75 elapsed, the
      // callback gets 0.5 and 0.25 is carried over.
      t->elapsed = std::max(0.0, over);
      (*t->cb)(static_cast<float>(t->delay));
      t = timers_[i].get();
      if (t->dead) continue;
      // The count is compared before it is incremented, so a timer fires repeat + 1 times: 0 fires
      // once, 2 fires three times. The delayed firing counts as one of them.
      if (t->repeat != kRepeatForever && t->executed++ >= t->repeat) kill(*t);
      continue;
    }
    // A local copy, so a callback that reschedules its own key with another interval does not
    // change what is subtracted for this firing.
    double interval = t->interval;
    // Without an interval the timer fires every tick and receives the time gathered since its last
    // firing.
    if (interval <= 0) {
      (*t->cb)(static_cast<float>(t->elapsed));
      t = timers_[i].get();
      t->elapsed = 0;
      if (!t->dead && t->repeat != kRepeatForever && t->executed++ >= t->repeat) kill(*t);
      continue;
    }
    // At most one firing per tick keeps callbacks in step with frames.
    if (t->elapsed + kEpsilon >= interval) {
      (*t->cb)(static_cast<float>(interval));
      t = timers_[i].get();
      // The remainder is kept so that firings do not drift: interval 0.5 with 0.75 elapsed leaves
      // 0.25. The clamp covers a firing let through by the epsilon slightly early, which would
      // leave a negative value.
      t->elapsed = std::max(0.0, t->elapsed - interval);
      if (!t->dead && t->repeat != kRepeatForever && t->executed++ >= t->repeat) kill(*t);
    }
  }
  // Cleared before tidying, so calls made by callbacks' destructors clean up after themselves
  // instead of waiting for another tick.
  updating_ = false;
  tidy();
}

}  // namespace eng
