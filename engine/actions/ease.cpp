/*
 * Bends the progress of an inner interval action: update() sends the time through a curve and
 * passes the result to the inner action, which does the visible work. The inner action is started
 * and stopped together with its ease. A reverse eases the inner action's own reverse with the
 * mirrored curve, so in and out kinds swap while in-out kinds stay as they are.
 */
#include "engine/actions/ease.h"

#include <cmath>
#include <numbers>

#include "engine/services/log.h"

namespace eng {

namespace ease {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;  // about 10% overshoot
}  // namespace

float in(float t, float rate) { return std::pow(t, rate); }

float out(float t, float rate) { return std::pow(t, 1 / rate); }

// Two mirrored halves that meet at 0.5: with rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float inOut(float t, float rate) {
  t *= 2;
  if (t < 1) return 0.5f * std::pow(t, rate);
  return 1 - 0.5f * std::pow(2 - t, rate);
}

// Goes below 0 before rising, about -0.088 at t = 0.5, so the inner action must cope with values
// outside 0 to 1.
float backIn(float t) { return t * t * ((kBack + 1) * t - kBack); }

float backOut(float t) {
  t -= 1;
  return t * t * ((kBack + 1) * t + kBack) + 1;
}

float backInOut(float t) {
  // Each half is scaled by 0.5, so the larger factor keeps the overshoot near 10%.
  constexpr float s = kBack * 1.525f;
  t *= 2;
  if (t < 1) return 0.5f * t * t * ((s + 1) * t - s);
  t -= 2;
  return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

float elasticOut(float t, float period) {
  // The ends are returned exactly, since the decaying wave has not quite died out at t = 1.
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  if (!(period > 0)) period = 0.3f;
  // A quarter-period shift starts the sine at -1, so the curve begins at 0.
  float s = period / 4;
  return std::pow(2.f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

// The formula alone would give 2^-10, about 0.001, at t = 0.
float exponentialIn(float t) { return t == 0 ? 0 : std::pow(2.f, 10 * (t - 1)); }

float exponentialOut(float t) { return t == 1 ? 1 : 1 - std::pow(2.f, -10 * t); }

float exponentialInOut(float t) {
  if (t == 0 || t == 1) return t;
  if (t < 0.5f) return 0.5f * std::pow(2.f, 10 * (2 * t - 1));
  return 0.5f * (2 - std::pow(2.f, -10 * (2 * t - 1)));
}

float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }

float sineOut(float t) { return std::sin(t * kPi / 2); }

float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

}  // namespace ease

// inner must not be null: its duration is read here, before the pointer is moved.
ActionEase::ActionEase(RefPtr<ActionInterval> inner)
    : ActionInterval(inner->getDuration()), inner_(std::move(inner)) {}

std::nullptr_t ActionEase::missingInner() {
  log("Ease::create: the action to ease is null");
  return nullptr;
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void ActionEase::stop() {
  // An ease without a target leaves the inner action alone.
  if (target_) inner_->stop();
  ActionInterval::stop();
}

// The ends are pinned: the inner action's last update is exactly 1 whatever the curve's rounding.
void ActionEase::update(float t) { inner_->update(t == 1 ? 1 : t == 0 ? 0 : curve(t)); }

RefPtr<ActionInterval> ActionEase::innerClone() const {
  return RefPtr<ActionInterval>(static_cast<ActionInterval*>(inner_->clone().get()));
}

RefPtr<ActionInterval> ActionEase::innerReverse() const {
  auto r = inner_->reverse();
  // Null when the inner action has no reverse or its reverse is not an interval action; the
  // reverse() methods then return null too.
  return RefPtr<ActionInterval>(dynamic_cast<ActionInterval*>(r.get()));
}

namespace {
// Eases the reverse of the inner action with the curve that runs the original one backwards.
template <class E>
RefPtr<FiniteTimeAction> reversed(RefPtr<ActionInterval> inner) {
  if (!inner) return nullptr;
  return E::create(std::move(inner));
}
}  // namespace

RefPtr<FiniteTimeAction> EaseInOut::reverse() const {
  auto r = innerReverse();
  if (!r) return nullptr;
  // The curve is symmetric, so the same rate serves both directions.
  return create(std::move(r), p_);
}
// Mirrored means out(t) = 1 - in(1 - t): in gives -0.088 at 0.5 and out gives 1.088.
RefPtr<FiniteTimeAction> EaseBackIn::reverse() const {
  return reversed<EaseBackOut>(innerReverse());
}
RefPtr<FiniteTimeAction> EaseBackOut::reverse() const {
  return reversed<EaseBackIn>(innerReverse());
}
RefPtr<FiniteTimeAction> EaseBackInOut::reverse() const {
  return reversed<EaseBackInOut>(innerReverse());
}
RefPtr<FiniteTimeAction> EaseExponentialIn::reverse() const {
  return reversed<EaseExponentialOut>(innerReverse());
}
RefPtr<FiniteTimeAction> EaseExponentialOut::reverse() const {
  return reversed<EaseExponentialIn>(innerReverse());
}
RefPtr<FiniteTimeAction> EaseExponentialInOut::reverse() const {
  return reversed<EaseExponentialInOut>(innerReverse());
}
RefPtr<FiniteTimeAction> EaseSineIn::reverse() const {
  return reversed<EaseSineOut>(innerReverse());
}
RefPtr<FiniteTimeAction> EaseSineOut::reverse() const {
  return reversed<EaseSineIn>(innerReverse());
}
RefPtr<FiniteTimeAction> EaseSineInOut::reverse() const {
  return reversed<EaseSineInOut>(innerReverse());
}

}  // namespace eng
