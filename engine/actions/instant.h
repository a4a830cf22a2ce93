#pragma once
// Actions that take no time: they act once, on their first step (or when a composite reaches
// them), and are done in that same frame.

#include <functional>

#include "engine/actions/action.h"
#include "engine/core/geometry.h"

namespace eng {

class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }

 protected:
  bool done_ = false;
};

class Show : public ActionInstant {
 public:
  static RefPtr<Show> create() { return make<Show>(); }
  RefPtr<Action> clone() const override { return create(); }
  RefPtr<FiniteTimeAction> reverse() const override;
  void update(float t) override;
};

class Hide : public ActionInstant {
 public:
  static RefPtr<Hide> create() { return make<Hide>(); }
  RefPtr<Action> clone() const override { return create(); }
  RefPtr<FiniteTimeAction> reverse() const override { return Show::create(); }
  void update(float t) override;
};

class Place : public ActionInstant {
 public:
  explicit Place(Vec2 at) : at_(at) {}
  static RefPtr<Place> create(Vec2 at) { return make<Place>(at); }
  RefPtr<Action> clone() const override { return create(at_); }
  void update(float t) override;

 private:
  Vec2 at_;
};

// Calls a function. A null function does nothing.
class CallFunc : public ActionInstant {
 public:
  explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
  static RefPtr<CallFunc> create(std::function<void()> fn) { return make<CallFunc>(std::move(fn)); }
  RefPtr<Action> clone() const override { return create(fn_); }
  RefPtr<FiniteTimeAction> reverse() const override { return create(fn_); }
  void update(float t) override;

 private:
  std::function<void()> fn_;
};

// Calls a function with the node the action runs on.
class CallFuncN : public ActionInstant {
 public:
  explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
  static RefPtr<CallFuncN> create(std::function<void(Node*)> fn) {
    return make<CallFuncN>(std::move(fn));
  }
  RefPtr<Action> clone() const override { return create(fn_); }
  RefPtr<FiniteTimeAction> reverse() const override { return create(fn_); }
  void update(float t) override;

 private:
  std::function<void(Node*)> fn_;
};

// Removes the node from its parent (with clean-up by default, which also ends this action).
class RemoveSelf : public ActionInstant {
 public:
  explicit RemoveSelf(bool cleanup = true) : cleanup_(cleanup) {}
  static RefPtr<RemoveSelf> create(bool cleanup = true) { return make<RemoveSelf>(cleanup); }
  RefPtr<Action> clone() const override { return create(cleanup_); }
  void update(float t) override;

 private:
  bool cleanup_;
};

}  // namespace eng
