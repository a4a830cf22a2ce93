#pragma once
// Action base classes and the action manager. Actions advance on the scheduler's scaled clock;
// an interval action of duration d ends exactly when d scheduler seconds have passed (a
// zero-length action completes in the frame it starts). An action takes its first step in the
// next action pass: in the same frame when run before it (a touch handler, scene set-up), in the
// next frame when run from a timer or from another action, as timers do.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"

namespace eng {

class Node;

class Action : public Ref {
 public:
  virtual RefPtr<Action> clone() const = 0;
  virtual void startWithTarget(Node* target) { target_ = target; }
  virtual void stop() { target_ = nullptr; }
  // dt in scheduler seconds.
  virtual void step(float dt) = 0;
  virtual bool isDone() const = 0;
  // t from 0 to 1.
  virtual void update(float) {}

  Node* getTarget() const { return target_; }
  // Forgets the target without touching it (it is being destroyed): unlike stop(), nothing is
  // restored on it.
  void abandonTarget() { target_ = nullptr; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Node* target_ = nullptr;
  int tag_ = -1;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }
  // The action played backwards, or null when it has no cheap reverse.
  virtual RefPtr<FiniteTimeAction> reverse() const { return nullptr; }
  // clone() of a finite action is always finite.
  RefPtr<FiniteTimeAction> cloneFinite() const {
    return RefPtr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(clone().get()));
  }

 protected:
  float duration_ = 0;
};

// Clock tolerance: a run of d seconds is over once the summed steps reach d minus this (relative
// for long runs), so 60 steps of 1/60 s make exactly one second despite float steps. Time within
// the tolerance past a boundary counts as none, so float rounding never piles up from run to run.
constexpr double kActionTimeEpsilon = 1e-6;
inline double timeTolerance(double at) { return kActionTimeEpsilon * (at > 1 ? at : 1); }
inline bool reachedTime(double time, double duration) {
  return time >= duration - timeTolerance(duration);
}

// Runs the actions of every node; the director ticks it before node updates. Targets are stepped
// in the order of their first action, each target's actions in the order added. The manager
// does not own its targets: a node that is dropped (say one that ran an action but never
// entered a tree) dies as it would without actions, and its actions go with it
// (forgetTarget). A target is kept alive through its own steps, so an action may remove its
// own node. Changes made during a tick are safe: removed actions never step again, added ones
// start on the next tick.
class ActionManager {
 public:
  ActionManager() = default;
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;
  ~ActionManager();
  void addAction(RefPtr<Action> action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  Action* getActionByTag(int tag, Node* target) const;
  size_t numberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  void removeAllActions();
  // The target is being destroyed: its actions are dropped without being stopped on it.
  void forgetTarget(Node* target);
  // Moves the target's actions (with their progress and pause state) to another manager.
  void transferTarget(Node* target, ActionManager& to);
  // Targets with actions.
  size_t targetCount() const { return index_.size(); }
  void update(float dt);

 private:
  struct Slot {
    RefPtr<Action> action;  // null once removed; removed slots are dropped when tidying
    uint64_t addedInTick;   // actions added during a tick first run on the next one
  };
  struct Element {
    Node* target;  // not owned; null once the element is dead
    std::vector<Slot> actions;
    bool paused = false;
    bool dirty = false;  // has removed slots
  };
  // Public calls nest (a stopped action may stop others): the outermost one tidies up.
  struct Batch {
    explicit Batch(ActionManager& m) : m(m) { ++m.depth_; }
    ~Batch() {
      if (--m.depth_ == 0) m.tidy();
    }
    ActionManager& m;
  };
  Element* find(const Node* target);
  const Element* find(const Node* target) const;
  void detach(Element& e, size_t i);
  // Drops removed slots and empty elements, then destroys removed actions and releases targets.
  // Costs what was removed, not the number of targets.
  void tidy();

  std::vector<std::unique_ptr<Element>> elements_;  // in order of first add; dead ones swept later
  std::unordered_map<const Node*, Element*> index_;
  std::vector<Element*> dirty_;
  std::vector<RefPtr<Action>> graveyard_;  // removed actions, destroyed after the manager is tidy
  size_t dead_ = 0;
  uint64_t tick_ = 0;
  int depth_ = 0;
  bool updating_ = false;
};

}  // namespace eng
