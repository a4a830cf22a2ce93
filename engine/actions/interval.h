#pragma once
// Actions that take time: the interval base, the property actions (move, rotate, scale, fade,
// delay, tint, blink) and the composites (sequence, spawn, repeat, repeat forever, speed).
//
// Clock: each step adds dt to a double-precision elapsed time (the first step too), so an action
// of d seconds run before frame 1 ends on the frame at which the summed dt reaches d; a zero-length
// action ends on its first step. update(t) then sees t in [0, 1], and exactly 1 on the last step.
// Composites drive their parts through update(t) alone: start, any number of t < 1, then exactly
// one update(1) and stop. Ease wrappers may pass t outside [0, 1] (overshoot); the property
// actions extrapolate then.

#include <type_traits>
#include <vector>

#include "engine/actions/action.h"
#include "engine/actions/instant.h"  // sequences mix both kinds
#include "engine/core/geometry.h"

namespace eng {

class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }
  double getElapsed() const { return elapsed_; }

 protected:
  explicit ActionInterval(float duration);

  double elapsed_ = 0;
  bool done_ = false;
};

class DelayTime : public ActionInterval {
 public:
  explicit DelayTime(float d) : ActionInterval(d) {}
  static RefPtr<DelayTime> create(float d) { return make<DelayTime>(d); }
  RefPtr<Action> clone() const override { return create(duration_); }
  RefPtr<FiniteTimeAction> reverse() const override { return create(duration_); }
};

// Moves to an absolute position; the last step lands exactly on it.
class MoveTo : public ActionInterval {
 public:
  MoveTo(float d, Vec2 to) : ActionInterval(d), to_(to) {}
  static RefPtr<MoveTo> create(float d, Vec2 to) { return make<MoveTo>(d, to); }
  RefPtr<Action> clone() const override { return create(duration_, to_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Vec2 to_, from_;
};

// Moves by an offset. Moves by other actions made meanwhile are kept (two MoveBy add up).
class MoveBy : public ActionInterval {
 public:
  MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
  static RefPtr<MoveBy> create(float d, Vec2 delta) { return make<MoveBy>(d, delta); }
  RefPtr<Action> clone() const override { return create(duration_, delta_); }
  RefPtr<FiniteTimeAction> reverse() const override { return create(duration_, delta_ * -1); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Vec2 delta_, start_, previous_;
};

// Degrees, clockwise. Turns the short way round and ends exactly on the given angle.
class RotateTo : public ActionInterval {
 public:
  RotateTo(float d, float deg) : ActionInterval(d), to_(deg) {}
  static RefPtr<RotateTo> create(float d, float deg) { return make<RotateTo>(d, deg); }
  RefPtr<Action> clone() const override { return create(duration_, to_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float to_, from_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  RotateBy(float d, float deg) : ActionInterval(d), delta_(deg) {}
  static RefPtr<RotateBy> create(float d, float deg) { return make<RotateBy>(d, deg); }
  RefPtr<Action> clone() const override { return create(duration_, delta_); }
  RefPtr<FiniteTimeAction> reverse() const override { return create(duration_, -delta_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float delta_, from_ = 0;
};

class ScaleTo : public ActionInterval {
 public:
  ScaleTo(float d, float sx, float sy) : ActionInterval(d), toX_(sx), toY_(sy) {}
  static RefPtr<ScaleTo> create(float d, float s) { return make<ScaleTo>(d, s, s); }
  static RefPtr<ScaleTo> create(float d, float sx, float sy) { return make<ScaleTo>(d, sx, sy); }
  RefPtr<Action> clone() const override { return create(duration_, toX_, toY_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float toX_, toY_, fromX_ = 1, fromY_ = 1, endX_ = 1, endY_ = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
 public:
  ScaleBy(float d, float sx, float sy) : ScaleTo(d, sx, sy) {}
  static RefPtr<ScaleBy> create(float d, float s) { return make<ScaleBy>(d, s, s); }
  static RefPtr<ScaleBy> create(float d, float sx, float sy) { return make<ScaleBy>(d, sx, sy); }
  RefPtr<Action> clone() const override { return create(duration_, toX_, toY_); }
  // Null for a factor of 0, which cannot be undone.
  RefPtr<FiniteTimeAction> reverse() const override;
  void startWithTarget(Node* target) override;
};

class FadeTo : public ActionInterval {
 public:
  FadeTo(float d, uint8_t opacity) : ActionInterval(d), to_(opacity) {}
  static RefPtr<FadeTo> create(float d, uint8_t opacity) { return make<FadeTo>(d, opacity); }
  RefPtr<Action> clone() const override { return create(duration_, to_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  uint8_t to_, from_ = 255;
};

class FadeIn : public FadeTo {
 public:
  explicit FadeIn(float d) : FadeTo(d, 255) {}
  static RefPtr<FadeIn> create(float d) { return make<FadeIn>(d); }
  RefPtr<Action> clone() const override { return create(duration_); }
  RefPtr<FiniteTimeAction> reverse() const override;
};

class FadeOut : public FadeTo {
 public:
  explicit FadeOut(float d) : FadeTo(d, 0) {}
  static RefPtr<FadeOut> create(float d) { return make<FadeOut>(d); }
  RefPtr<Action> clone() const override { return create(duration_); }
  RefPtr<FiniteTimeAction> reverse() const override { return FadeIn::create(duration_); }
};

class TintTo : public ActionInterval {
 public:
  TintTo(float d, Color3B to) : ActionInterval(d), to_(to) {}
  static RefPtr<TintTo> create(float d, Color3B to) { return make<TintTo>(d, to); }
  static RefPtr<TintTo> create(float d, uint8_t r, uint8_t g, uint8_t b) {
    return make<TintTo>(d, Color3B{r, g, b});
  }
  RefPtr<Action> clone() const override { return create(duration_, to_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Color3B to_, from_;
};

// Hides and shows the node `times` times; ends (or, stopped early, returns) with the node's
// visibility as it was at the start.
class Blink : public ActionInterval {
 public:
  Blink(float d, unsigned times) : ActionInterval(d), times_(times) {}
  static RefPtr<Blink> create(float d, unsigned times) { return make<Blink>(d, times); }
  RefPtr<Action> clone() const override { return create(duration_, times_); }
  RefPtr<FiniteTimeAction> reverse() const override { return create(duration_, times_); }
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  unsigned times_;
  bool original_ = true;
};

// Parts one after another. A step that crosses part boundaries finishes every part it passes,
// in order (instant parts fire exactly once), and hands the time left over to the next part.
class Sequence : public ActionInterval {
 public:
  explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> parts);
  static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> parts) {
    return make<Sequence>(std::move(parts));
  }
  template <class... A>
  static RefPtr<Sequence> create(const RefPtr<A>&... parts) {
    static_assert((std::is_base_of_v<FiniteTimeAction, A> && ...), "parts must be finite");
    return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(parts)...});
  }
  RefPtr<Action> clone() const override;
  // Null when a part has no reverse.
  RefPtr<FiniteTimeAction> reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;
  size_t size() const { return parts_.size(); }

 private:
  void advance(double time, bool final);

  std::vector<RefPtr<FiniteTimeAction>> parts_;
  std::vector<double> ends_;  // cumulative end time of each part
  double total_ = 0;
  size_t current_ = 0;
  bool currentStarted_ = false;
};

// Parts together; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> parts);
  static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> parts) {
    return make<Spawn>(std::move(parts));
  }
  template <class... A>
  static RefPtr<Spawn> create(const RefPtr<A>&... parts) {
    static_assert((std::is_base_of_v<FiniteTimeAction, A> && ...), "parts must be finite");
    return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(parts)...});
  }
  RefPtr<Action> clone() const override;
  // Null when a part has no reverse.
  RefPtr<FiniteTimeAction> reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;

 private:
  enum class State : uint8_t { kIdle, kRunning, kFinished };
  void advance(double time, bool final);

  std::vector<RefPtr<FiniteTimeAction>> parts_;
  std::vector<State> states_;
  double total_ = 0;
};

// Runs a finite action `times` times back to back (each run starts from where the last ended).
class Repeat : public ActionInterval {
 public:
  Repeat(RefPtr<FiniteTimeAction> inner, unsigned times);
  // Null when `inner` is null.
  static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> inner, unsigned times);
  RefPtr<Action> clone() const override;
  RefPtr<FiniteTimeAction> reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;
  unsigned getTimes() const { return times_; }

 private:
  void advance(double time, bool final);

  RefPtr<FiniteTimeAction> inner_;
  unsigned times_;
  unsigned run_ = 0;  // runs finished
  bool innerStarted_ = false;
};

// Runs a finite action again and again until stopped; leftover time carries into the next run.
// A zero-length action runs once per step.
class RepeatForever : public Action {
 public:
  explicit RepeatForever(RefPtr<FiniteTimeAction> inner);
  // Null when `inner` is null.
  static RefPtr<RepeatForever> create(RefPtr<FiniteTimeAction> inner);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  uint64_t runsFinished() const { return runs_; }

 private:
  RefPtr<FiniteTimeAction> inner_;
  double elapsed_ = 0;
  uint64_t runs_ = 0;
  bool innerStarted_ = false;
};

// Steps another action at a multiple of the clock.
class Speed : public Action {
 public:
  Speed(RefPtr<Action> inner, float speed);
  // Null when `inner` is null.
  static RefPtr<Speed> create(RefPtr<Action> inner, float speed);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return inner_->isDone(); }
  float getSpeed() const { return speed_; }
  void setSpeed(float s) { speed_ = s; }

 private:
  RefPtr<Action> inner_;
  float speed_;
};

}  // namespace eng
