#pragma once
// Eases: wrappers that run an interval action on a reshaped clock. Every curve maps 0 to 0 and
// 1 to exactly 1, so the wrapped action still ends exactly on its target; back and elastic
// curves leave [0, 1] on the way (overshoot).

#include <cstddef>

#include "engine/actions/interval.h"

namespace eng {

// The curves, for t in [0, 1].
namespace ease {
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float elasticOut(float t, float period = 0.3f);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
}  // namespace ease

class ActionEase : public ActionInterval {
 public:
  explicit ActionEase(RefPtr<ActionInterval> inner);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionInterval* getInnerAction() const { return inner_.get(); }
  virtual float curve(float t) const = 0;

 protected:
  static std::nullptr_t missingInner();  // logs the refusal
  RefPtr<ActionInterval> innerClone() const;
  RefPtr<ActionInterval> innerReverse() const;  // null when the inner action has none

  RefPtr<ActionInterval> inner_;
};

// An ease with a fixed curve. Self is the concrete class (for create and clone).
template <class Self, float (*Curve)(float)>
class FixedEase : public ActionEase {
 public:
  using ActionEase::ActionEase;
  // Null (with a log line) when `inner` is null.
  static RefPtr<Self> create(RefPtr<ActionInterval> inner) {
    if (!inner) return missingInner();
    return make<Self>(std::move(inner));
  }
  RefPtr<Action> clone() const override { return create(innerClone()); }
  float curve(float t) const override { return Curve(t); }
};

// An ease whose curve takes one parameter (a rate, a period).
template <class Self, float (*Curve)(float, float)>
class ParamEase : public ActionEase {
 public:
  ParamEase(RefPtr<ActionInterval> inner, float param) : ActionEase(std::move(inner)), p_(param) {}
  static RefPtr<Self> create(RefPtr<ActionInterval> inner, float param) {
    if (!inner) return missingInner();
    return make<Self>(std::move(inner), param);
  }
  RefPtr<Action> clone() const override { return create(innerClone(), p_); }
  float curve(float t) const override { return Curve(t, p_); }
  float getParam() const { return p_; }

 protected:
  float p_;
};

// t^rate. (Played backwards this curve is none of the others: no reverse.)
class EaseIn : public ParamEase<EaseIn, ease::in> {
 public:
  using ParamEase::ParamEase;
};

// t^(1/rate)
class EaseOut : public ParamEase<EaseOut, ease::out> {
 public:
  using ParamEase::ParamEase;
};

class EaseInOut : public ParamEase<EaseInOut, ease::inOut> {
 public:
  using ParamEase::ParamEase;
  RefPtr<FiniteTimeAction> reverse() const override;
};

class EaseBackIn : public FixedEase<EaseBackIn, ease::backIn> {
 public:
  using FixedEase::FixedEase;
  RefPtr<FiniteTimeAction> reverse() const override;
};

class EaseBackOut : public FixedEase<EaseBackOut, ease::backOut> {
 public:
  using FixedEase::FixedEase;
  RefPtr<FiniteTimeAction> reverse() const override;
};

class EaseBackInOut : public FixedEase<EaseBackInOut, ease::backInOut> {
 public:
  using FixedEase::FixedEase;
  RefPtr<FiniteTimeAction> reverse() const override;
};

// Springs past the end and settles; the period is in units of the action's duration.
class EaseElasticOut : public ParamEase<EaseElasticOut, ease::elasticOut> {
 public:
  using ParamEase::ParamEase;
  static RefPtr<EaseElasticOut> create(RefPtr<ActionInterval> inner, float period = 0.3f) {
    return ParamEase::create(std::move(inner), period);
  }
};

class EaseExponentialIn : public FixedEase<EaseExponentialIn, ease::exponentialIn> {
 public:
  using FixedEase::FixedEase;
  RefPtr<FiniteTimeAction> reverse() const override;
};

class EaseExponentialOut : public FixedEase<EaseExponentialOut, ease::exponentialOut> {
 public:
  using FixedEase::FixedEase;
  RefPtr<FiniteTimeAction> reverse() const override;
};

class EaseExponentialInOut : public FixedEase<EaseExponentialInOut, ease::exponentialInOut> {
 public:
  using FixedEase::FixedEase;
  RefPtr<FiniteTimeAction> reverse() const override;
};

class EaseSineIn : public FixedEase<EaseSineIn, ease::sineIn> {
 public:
  using FixedEase::FixedEase;
  RefPtr<FiniteTimeAction> reverse() const override;
};

class EaseSineOut : public FixedEase<EaseSineOut, ease::sineOut> {
 public:
  using FixedEase::FixedEase;
  RefPtr<FiniteTimeAction> reverse() const override;
};

class EaseSineInOut : public FixedEase<EaseSineInOut, ease::sineInOut> {
 public:
  using FixedEase::FixedEase;
  RefPtr<FiniteTimeAction> reverse() const override;
};

}  // namespace eng
