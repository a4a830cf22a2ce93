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

void Scheduler::retire(CallbackPtr& cb) {
  if (cb) retired_.push_back(std::move(cb));
}

void Scheduler::tidy() {
  compact();
  if (retired_.empty()) return;
  // Destroying a callback may call back into the scheduler.
  std::vector<CallbackPtr> gone;
  gone.swap(retired_);
}

void Scheduler::schedule(Callback cb, const void* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
  if (auto it = pausedTargets_.find(target); it != pausedTargets_.end()) paused = it->second;
  if (Timer* t = findTimer(key, target)) {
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
  pausedTargets_.emplace(target, paused);
}

void Scheduler::scheduleUpdate(Callback cb, const void* target, int priority, bool paused) {
  addUpdate(std::make_unique<Callback>(std::move(cb)), nullptr, target, priority, paused);
}

void Scheduler::scheduleUpdate(UpdateFn fn, void* target, int priority, bool paused) {
  addUpdate(nullptr, fn, target, priority, paused);
}

void Scheduler::addUpdate(CallbackPtr cb, UpdateFn fn, const void* target, int priority,
                          bool paused) {
  if (auto it = pausedTargets_.find(target); it != pausedTargets_.end()) {
    paused = it->second;
    for (auto& u : updates_)
      if (!u->dead && u->target == target) {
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
  auto pos =
      std::upper_bound(updates_.begin(), updates_.end(), priority,
                       [](int p, const std::unique_ptr<Update>& e) { return p < e->priority; });
  updates_.insert(pos, std::move(u));
  pausedTargets_.emplace(target, paused);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
  if (Timer* t = findTimer(key, target)) {
    t->dead = true;
    retire(t->cb);
    needsCompact_ = true;
  }
  if (!updating_) tidy();
}

void Scheduler::unscheduleUpdate(const void* target) {
  if (hasEntries(target)) {
    for (auto& u : updates_)
      if (u->target == target && !u->dead) {
        u->dead = true;
        retire(u->cb);
        needsCompact_ = true;
      }
  }
  if (!updating_) tidy();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
  // Every node calls this on its way out; most never scheduled anything.
  if (!hasEntries(target)) return;
  for (auto& t : timers_)
    if (t->target == target && !t->dead) {
      t->dead = true;
      retire(t->cb);
      needsCompact_ = true;
    }
  unscheduleUpdate(target);
  pausedTargets_.erase(target);
  if (!updating_) tidy();
}

void Scheduler::unscheduleAll() {
  for (auto& t : timers_) {
    t->dead = true;
    retire(t->cb);
  }
  for (auto& u : updates_) {
    u->dead = true;
    retire(u->cb);
  }
  pausedTargets_.clear();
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
  auto [it, added] = pausedTargets_.try_emplace(target, true);
  it->second = true;
  if (added) return;  // nothing scheduled for it yet
  for (auto& t : timers_)
    if (t->target == target) t->paused = true;
  for (auto& u : updates_)
    if (u->target == target) u->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
  auto it = pausedTargets_.find(target);
  if (it == pausedTargets_.end()) return;  // nothing scheduled, nothing paused
  for (auto& t : timers_)
    if (t->target == target) t->paused = false;
  for (auto& u : updates_)
    if (u->target == target) u->paused = false;
  it->second = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
  auto it = pausedTargets_.find(target);
  return it != pausedTargets_.end() && it->second;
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
  ++tick_;

  // Updates run from a snapshot: a callback may insert an entry of lower priority, which would
  // shift the running entry forward in the sorted list and run it twice. Entries stay allocated
  // until the tick is over (compaction waits), and new ones wait for the next tick.
  updateSnapshot_.resize(updates_.size());
  for (size_t i = 0; i < updates_.size(); ++i) updateSnapshot_[i] = updates_[i].get();
  for (Update* u : updateSnapshot_) {
    if (u->dead || u->paused || u->addedInTick == tick_) continue;
    if (u->fn)
      u->fn(u->self, fdt);
    else
      (*u->cb)(fdt);
  }
  for (size_t i = 0; i < timers_.size(); ++i) {
    Timer* t = timers_[i].get();
    if (t->dead || t->paused || t->addedInTick == tick_) continue;
    t->elapsed += dt;
    if (t->useDelay) {
      if (t->elapsed + kEpsilon < t->delay) continue;
      double over = t->elapsed - t->delay;
      t->useDelay = false;
      t->elapsed = std::max(0.0, over);
      (*t->cb)(static_cast<float>(t->delay));
      t = timers_[i].get();
      if (t->dead) continue;
      if (t->repeat != kRepeatForever && t->executed++ >= t->repeat) {
        t->dead = true;
        retire(t->cb);
        needsCompact_ = true;
        continue;
      }
      continue;
    }
    double interval = t->interval;
    if (interval <= 0) {
      (*t->cb)(static_cast<float>(t->elapsed));
      t = timers_[i].get();
      t->elapsed = 0;
      if (!t->dead && t->repeat != kRepeatForever && t->executed++ >= t->repeat) {
        t->dead = true;
        retire(t->cb);
        needsCompact_ = true;
      }
      continue;
    }
    // At most one firing per tick keeps callbacks in step with frames.
    if (t->elapsed + kEpsilon >= interval) {
      (*t->cb)(static_cast<float>(interval));
      t = timers_[i].get();
      t->elapsed = std::max(0.0, t->elapsed - interval);
      if (!t->dead && t->repeat != kRepeatForever && t->executed++ >= t->repeat) {
        t->dead = true;
        retire(t->cb);
        needsCompact_ = true;
      }
    }
  }
  updating_ = false;
  tidy();
}

}  // namespace eng
