#pragma once
// Per-frame updates, interval timers and one-shots, all on scaled time ("scheduler seconds").
// Order within a tick: system updates (actions), then per-frame updates by priority (lower
// first, then scheduling order), then timers in scheduling order. Entries added during a tick
// start counting on the next tick; entries removed during a tick never run again.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();
constexpr int kPrioritySystem = std::numeric_limits<int>::min();

class Scheduler {
 public:
  using Callback = std::function<void(float)>;

  // Fires every `interval` seconds (0: every tick), first after `delay` + `interval`... as
  // usual: the first call comes after `delay` when delay > 0, else after `interval`; then
  // `repeat` more times (kRepeatForever: until unscheduled). Re-scheduling the same key of a
  // target replaces its interval and keeps it running.
  void schedule(Callback cb, const void* target, const std::string& key, float interval,
                unsigned repeat, float delay, bool paused);
  void scheduleOnce(Callback cb, const void* target, const std::string& key, float delay,
                    bool paused) {
    schedule(std::move(cb), target, key, 0, 0, delay, paused);
  }
  void scheduleUpdate(Callback cb, const void* target, int priority, bool paused);
  // Same, calling fn(target, dt): a per-frame update of an object costs no heap callback and no
  // indirection through one (nodes and armatures tick every frame).
  using UpdateFn = void (*)(void* target, float dt);
  void scheduleUpdate(UpdateFn fn, void* target, int priority, bool paused);

  void unschedule(const std::string& key, const void* target);
  void unscheduleUpdate(const void* target);
  void unscheduleAllForTarget(const void* target);
  void unscheduleAll();
  bool isScheduled(const std::string& key, const void* target) const;
  bool hasUpdate(const void* target) const;

  // Pause state belongs to a target's entries: it lasts while the target has any and is
  // forgotten with the last one, so it can never pass to a new object at the same address.
  // Pausing a target with nothing scheduled changes nothing (its owner passes `paused` when it
  // schedules, as nodes do).
  void pauseTarget(const void* target);
  void resumeTarget(const void* target);
  bool isTargetPaused(const void* target) const;
  // Moves the target's entries (callbacks, progress, pause state) to another scheduler.
  void transferTarget(const void* target, Scheduler& to);
  // Targets with entries.
  size_t targetCount() const { return targets_.size(); }

  void setTimeScale(float scale) { timeScale_ = scale; }
  float getTimeScale() const { return timeScale_; }

  // Advances by dt real seconds, multiplied by the time scale.
  void update(float dt);
  // Scheduler seconds elapsed so far (sum of scaled dt), in double.
  double elapsed() const { return elapsed_; }

  size_t timerCount() const;

 private:
  // Callbacks live on the heap so that one keeps its address while it runs, even when it
  // unschedules or replaces itself: retired ones are destroyed only once no callback runs.
  using CallbackPtr = std::unique_ptr<Callback>;
  struct Timer {
    const void* target;
    std::string key;
    CallbackPtr cb;
    double interval, delay, elapsed = 0;
    unsigned repeat, executed = 0;
    uint64_t addedInTick = 0;  // entries added during a tick first run on the next one
    bool useDelay, paused, dead = false;
  };
  struct Update {
    const void* target;
    int priority;
    uint64_t order;
    CallbackPtr cb;  // null when fn is set
    UpdateFn fn = nullptr;
    void* self = nullptr;
    uint64_t addedInTick = 0;
    bool paused, dead = false;
  };
  void addUpdate(CallbackPtr cb, UpdateFn fn, const void* target, int priority, bool paused);
  Timer* findTimer(const std::string& key, const void* target);
  const Timer* findTimer(const std::string& key, const void* target) const;
  void retire(CallbackPtr& cb);
  // Marks an entry dead, retires its callback and forgets its target once it has none.
  void kill(Timer& t);
  void kill(Update& u);
  void countEntry(const void* target, bool paused);
  void dropEntry(const void* target);
  // Outside a tick: drops dead entries and destroys retired callbacks.
  void tidy();
  void compact();
  bool hasEntries(const void* target) const { return targets_.count(target) != 0; }

  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<std::unique_ptr<Update>> updates_;  // sorted by (priority, order)
  std::vector<Update*> updateSnapshot_;           // the updates of the tick in progress
  std::vector<CallbackPtr> retired_;
  // Exactly the targets with live entries: their pause state and how many entries they have.
  struct TargetState {
    bool paused;
    uint32_t live;
  };
  std::unordered_map<const void*, TargetState> targets_;
  uint64_t nextOrder_ = 0;
  uint64_t tick_ = 0;
  float timeScale_ = 1.0f;
  double elapsed_ = 0;
  bool updating_ = false;
  bool needsCompact_ = false;
};

}  // namespace eng
