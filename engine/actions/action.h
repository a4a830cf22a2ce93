#pragma once
// Action base classes and the action manager. Actions advance on the scheduler's scaled clock;
// an interval action of duration d ends exactly when d scheduler seconds have passed (a
// zero-length action completes in the frame it starts).

#include <string>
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

 protected:
  float duration_ = 0;
};

// Runs the actions of every node; the director ticks it before node updates.
class ActionManager {
 public:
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
  void update(float dt);

 private:
  struct Element {
    Node* target;
    std::vector<RefPtr<Action>> actions;
    bool paused = false;
  };
  Element* find(const Node* target);
  const Element* find(const Node* target) const;
  std::vector<Element> elements_;
  bool updating_ = false;
};

}  // namespace eng
