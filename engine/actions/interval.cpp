/*
 * Turns elapsed time into changes of node properties and into the running of nested actions.
 * Property actions capture the node's value in startWithTarget, and ActionInterval::step then
 * feeds update the elapsed fraction. Sequence, Spawn and Repeat instead hand seconds to a private
 * advance; their update, used when a parent drives them, scales the fraction back to seconds and
 * takes the same path. Starting must come before stepping, since it resets progress and captured
 * values. A part may stop its own composite from inside update(1), so composites look at target_
 * again after that call.
 */
#include "engine/actions/interval.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/services/log.h"

namespace eng {

namespace {

// Rounding can leave the result slightly off b at t = 1, so callers that must land exactly assign
// the target themselves. A t outside [0, 1] extrapolates.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
  float v = std::round(lerp(a, b, t));
  // Clamped before the cast, because an overshooting ease can leave the byte range: 0 to 200 at t
  // = 1.5 gives 300, stored as 255.
  return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
}

// Bad durations (negative, NaN) count as zero: the action ends on its first step.
float sanitizeDuration(float d) { return d > 0 && std::isfinite(d) ? d : 0; }

// Position of `time` inside a part running from `start` to `end`. Within the clock tolerance of
// the start it is the start: neither a little before (steps never go back) nor a rounding error
// after, which would otherwise carry from part to part.
float localTime(double time, double start, double end) {
  // The time >= 0 test leaves an ease that dips below zero to the extrapolation below instead of
  // pinning it to the start.
  if (time >= 0 && std::abs(time - start) <= timeTolerance(start)) return 0;
  // Callers check that end > start, so there is no division by zero. A part from 2 to 6 at time 3
  // gives 0.25.
  return static_cast<float>((time - start) / (end - start));
}

std::vector<RefPtr<FiniteTimeAction>> withoutNulls(std::vector<RefPtr<FiniteTimeAction>> parts,
                                                   const char* who) {
  size_t before = parts.size();
  // With nulls gone, the composites can dereference their parts without checking.
  std::erase_if(parts, [](const RefPtr<FiniteTimeAction>& p) { return !p; });
  if (parts.size() != before)
    log("%s::create: %zu null part(s) left out", who, before - parts.size());
  return parts;
}

// Parts hold running state such as start values and elapsed time, so a cloned composite needs its
// own copies to run independently of the original.
std::vector<RefPtr<FiniteTimeAction>> cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& v) {
  std::vector<RefPtr<FiniteTimeAction>> out;
  out.reserve(v.size());
  for (auto& p : v) out.push_back(p->cloneFinite());
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Interval base and property actions

ActionInterval::ActionInterval(float duration) { duration_ = sanitizeDuration(duration); }

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  // Resetting here lets one object run many times, which Repeat and RepeatForever rely on.
  elapsed_ = 0;
  done_ = false;
}

void ActionInterval::step(float dt) {
  if (done_) return;
  elapsed_ += dt;
  // A zero-length action takes this branch on its first step, which keeps the division below away
  // from a zero duration. The literal 1 matters too: property actions compare t with 1 to land
  // exactly on their end value.
  if (reachedTime(elapsed_, duration_)) {
    done_ = true;
    update(1);
  } else {
    update(static_cast<float>(elapsed_ / duration_));
  }
}

void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Read at the start, not at creation, so inside a sequence the move begins wherever the previous
  // part left the node.
  from_ = target->getPosition();
}

void MoveTo::update(float t) {
  if (!target_) return;
  target_->setPosition(t == 1 ? to_ : Vec2{lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)});
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
  if (!target_) return;
  // Whatever else moved the node since the last update is kept.
  Vec2 now = target_->getPosition();
  // The difference is what others added since the last write, and shifting start_ by it moves the
  // whole path. With start 0 and delta 10, t = 0.5 writes 5; if something then moves the node to
  // 8, start_ becomes 3 and the move ends at 13.
  start_ = start_ + (now - previous_);
  Vec2 next = t == 1 ? start_ + delta_ : start_ + delta_ * t;
  target_->setPosition(next);
  previous_ = next;
}

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getRotation();
  // fmod keeps the sign of its first argument and stays within 360 either way, so a single
  // correction is enough to reach [-180, 180]. From 350 to 10 the difference is -340, which
  // becomes 20.
  float diff = std::fmod(to_ - from_, 360.f);
  if (diff > 180) diff -= 360;
  if (diff < -180) diff += 360;
  diff_ = diff;
}

void RotateTo::update(float t) {
  if (!target_) return;
  // Interpolation may approach an equivalent angle (370 when turning from 350 to 10), so the last
  // update writes the requested number itself.
  target_->setRotation(t == 1 ? to_ : from_ + diff_ * t);
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getRotation();
}

void RotateBy::update(float t) {
  if (!target_) return;
  // Computed from the angle at the start, so unlike in MoveBy, rotation applied by others
  // meanwhile is overwritten.
  target_->setRotation(t == 1 ? from_ + delta_ : from_ + delta_ * t);
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  fromX_ = target->getScaleX();
  fromY_ = target->getScaleY();
  // The end values are kept apart from toX_ and toY_ so that ScaleBy can replace them while its
  // factors stay intact for clone and reverse.
  endX_ = toX_;
  endY_ = toY_;
}

void ScaleTo::update(float t) {
  if (!target_) return;
  target_->setScaleX(t == 1 ? endX_ : lerp(fromX_, endX_, t));
  target_->setScaleY(t == 1 ? endY_ : lerp(fromY_, endY_, t));
}

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // Must follow the base call, which reads the current scale and fills the end values with the
  // bare factors. A node at scale 3 with factor 2 ends at 6, and a second run takes it to 12.
  endX_ = fromX_ * toX_;
  endY_ = fromY_ * toY_;
}

RefPtr<FiniteTimeAction> ScaleBy::reverse() const {
  if (toX_ == 0 || toY_ == 0) return nullptr;
  return create(duration_, 1 / toX_, 1 / toY_);
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (!target_) return;
  target_->setOpacity(t == 1 ? to_ : lerpByte(from_, to_, t));
}

// Defined here because FadeOut is declared after FadeIn in the header.
RefPtr<FiniteTimeAction> FadeIn::reverse() const { return FadeOut::create(duration_); }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}

void TintTo::update(float t) {
  if (!target_) return;
  if (t == 1) {
    target_->setColor(to_);
    return;
  }
  target_->setColor(
      {lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  original_ = target->isVisible();
}

void Blink::stop() {
  // Has to come before the base stop, while target_ is still set.
  if (target_) target_->setVisible(original_);
  ActionInterval::stop();
}

void Blink::update(float t) {
  if (!target_) return;
  // Zero blinks leave here, before the division by times_. Using >= also covers an ease that
  // overshoots 1.
  if (t >= 1 || times_ == 0) {
    target_->setVisible(original_);
    return;
  }
  // Each blink is a hidden half followed by a shown half.
  float slice = 1.f / static_cast<float>(times_);
  // With two blinks a slice is 0.5: t = 0.6 lies 0.1 into the second slice and hides the node, t =
  // 0.8 lies 0.3 in and shows it. A negative t counts as 0, the hidden start of the first blink.
  float within = std::fmod(std::max(t, 0.f), slice);
  target_->setVisible(within >= slice / 2);
}

// ---------------------------------------------------------------------------------------------
// Sequence

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> parts)
    : ActionInterval(0), parts_(withoutNulls(std::move(parts), "Sequence")) {
  ends_.reserve(parts_.size());
  for (auto& p : parts_) {
    total_ += p->getDuration();
    // Parts of 1, 0 and 2 seconds give ends 1, 1 and 3; an instant part therefore has equal start
    // and end.
    ends_.push_back(total_);
  }
  duration_ = static_cast<float>(total_);
}

RefPtr<Action> Sequence::clone() const { return create(cloneAll(parts_)); }

RefPtr<FiniteTimeAction> Sequence::reverse() const {
  std::vector<RefPtr<FiniteTimeAction>> back;
  for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
    auto r = (*it)->reverse();
    if (!r) return nullptr;
    back.push_back(std::move(r));
  }
  return create(std::move(back));
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  // No part starts yet: advance starts each one when it is reached, so it captures the node as the
  // earlier parts left it.
  currentStarted_ = false;
}

void Sequence::stop() {
  // Only the current part can be running; earlier ones were stopped by advance and later ones have
  // not started.
  if (currentStarted_ && current_ < parts_.size()) parts_[current_]->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

void Sequence::step(float dt) {
  if (done_) return;
  elapsed_ += dt;
  bool final = reachedTime(elapsed_, total_);
  advance(elapsed_, final);
  if (final) done_ = true;
}

// Driven by a parent (an ease, a repeat): only the parent's last update is exactly 1.
void Sequence::update(float t) { advance(t * total_, t == 1); }

// Each pass either updates the current part and returns, or finishes it and moves on, so one long
// step can cross several parts. With parts of 1 and 2 seconds, time 1.5 finishes the first and
// updates the second with 0.25. current_ does not go back, even if an ease moves time backwards.
void Sequence::advance(double time, bool final) {
  const size_t n = parts_.size();
  while (current_ < n) {
    FiniteTimeAction* part = parts_[current_].get();
    if (!currentStarted_) {
      currentStarted_ = true;
      part->startWithTarget(target_);
    }
    double start = current_ == 0 ? 0 : ends_[current_ - 1];
    double end = ends_[current_];
    // The last part ends only with the whole sequence, so an overshooting ease cannot end it.
    bool finish = final || (current_ + 1 < n && reachedTime(time, end));
    if (!finish) {
      // A zero-length last part waiting for the final update has no fraction to report, and
      // localTime would divide by zero.
      if (end > start) part->update(localTime(time, start, end));
      return;
    }
    part->update(1);
    if (!target_) return;  // the part stopped this sequence (say, a call that stops all actions)
    part->stop();
    currentStarted_ = false;
    ++current_;
  }
}

// ---------------------------------------------------------------------------------------------
// Spawn

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> parts)
    : ActionInterval(0), parts_(withoutNulls(std::move(parts), "Spawn")) {
  for (auto& p : parts_) total_ = std::max<double>(total_, p->getDuration());
  duration_ = static_cast<float>(total_);
  states_.assign(parts_.size(), State::kIdle);
}

RefPtr<Action> Spawn::clone() const { return create(cloneAll(parts_)); }

RefPtr<FiniteTimeAction> Spawn::reverse() const {
  std::vector<RefPtr<FiniteTimeAction>> back;
  for (auto& p : parts_) {
    auto r = p->reverse();
    if (!r) return nullptr;
    // Shorter parts wait, so that played backwards they still end together.
    double wait = total_ - p->getDuration();
    // With parts of 3 and 1 seconds, the short one ran from 0 to 1, so its reverse waits 2 seconds
    // and runs from 2 to 3.
    if (wait > 0) r = Sequence::create(DelayTime::create(static_cast<float>(wait)), std::move(r));
    back.push_back(std::move(r));
  }
  return create(std::move(back));
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  for (size_t i = 0; i < parts_.size(); ++i) {
    states_[i] = State::kRunning;
    parts_[i]->startWithTarget(target);
  }
}

void Spawn::stop() {
  for (size_t i = 0; i < parts_.size(); ++i) {
    // Finished parts were already stopped by advance and must not be stopped twice.
    if (states_[i] == State::kRunning) parts_[i]->stop();
    states_[i] = State::kIdle;
  }
  ActionInterval::stop();
}

void Spawn::step(float dt) {
  if (done_) return;
  elapsed_ += dt;
  bool final = reachedTime(elapsed_, total_);
  advance(elapsed_, final);
  if (final) done_ = true;
}

void Spawn::update(float t) { advance(t * total_, t == 1); }

void Spawn::advance(double time, bool final) {
  for (size_t i = 0; i < parts_.size(); ++i) {
    // Skipping finished parts makes an instant part fire once, although the clock stays past its
    // end.
    if (states_[i] != State::kRunning) continue;
    FiniteTimeAction* part = parts_[i].get();
    double d = part->getDuration();
    // As in a sequence: the longest parts end only with the spawn.
    bool finish = final || (d < total_ && reachedTime(time, d));
    if (!finish) {
      if (d > 0) part->update(localTime(time, 0, d));
      continue;
    }
    part->update(1);
    // stop has run inside that update and set the states to idle; marking this part finished would
    // undo that.
    if (!target_) return;
    part->stop();
    states_[i] = State::kFinished;
  }
}

// ---------------------------------------------------------------------------------------------
// Repeat

Repeat::Repeat(RefPtr<FiniteTimeAction> inner, unsigned times)
    : ActionInterval(0), inner_(std::move(inner)), times_(times) {
  // Dereferences the inner action, so create has to reject null before constructing.
  duration_ = inner_->getDuration() * static_cast<float>(times_);
}

RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> inner, unsigned times) {
  if (!inner) {
    log("Repeat::create: the action to repeat is null");
    return nullptr;
  }
  return make<Repeat>(std::move(inner), times);
}

RefPtr<Action> Repeat::clone() const { return create(inner_->cloneFinite(), times_); }

RefPtr<FiniteTimeAction> Repeat::reverse() const {
  auto r = inner_->reverse();
  if (!r) return nullptr;
  return create(std::move(r), times_);
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  run_ = 0;
  innerStarted_ = false;
  // With zero times nothing starts; the duration is then 0 and the first step ends the action.
  if (times_ > 0) {
    innerStarted_ = true;
    inner_->startWithTarget(target);
  }
}

void Repeat::stop() {
  if (innerStarted_) inner_->stop();
  innerStarted_ = false;
  ActionInterval::stop();
}

void Repeat::step(float dt) {
  if (done_) return;
  elapsed_ += dt;
  bool final = reachedTime(elapsed_, duration_);
  advance(elapsed_, final);
  if (final) done_ = true;
}

void Repeat::update(float t) { advance(static_cast<double>(t) * duration_, t == 1); }

// Restarting the inner action for each run makes relative actions add up. With an inner duration
// of 2 and three runs, time 5 finishes two runs and updates the third with 0.5. The last run ends
// only on the final update, so an overshoot cannot end it early.
void Repeat::advance(double time, bool final) {
  const double d = inner_->getDuration();
  while (run_ < times_) {
    if (!innerStarted_) {
      innerStarted_ = true;
      inner_->startWithTarget(target_);
    }
    double start = d * run_;
    double end = d * (run_ + 1.0);
    bool finish = final || (run_ + 1 < times_ && reachedTime(time, end));
    if (!finish) {
      if (d > 0) inner_->update(localTime(time, start, end));
      return;
    }
    inner_->update(1);
    if (!target_) return;
    inner_->stop();
    innerStarted_ = false;
    ++run_;
  }
}

// ---------------------------------------------------------------------------------------------
// RepeatForever

RepeatForever::RepeatForever(RefPtr<FiniteTimeAction> inner) : inner_(std::move(inner)) {}

RefPtr<RepeatForever> RepeatForever::create(RefPtr<FiniteTimeAction> inner) {
  if (!inner) {
    log("RepeatForever::create: the action to repeat is null");
    return nullptr;
  }
  return make<RepeatForever>(std::move(inner));
}

RefPtr<Action> RepeatForever::clone() const { return create(inner_->cloneFinite()); }

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  runs_ = 0;
  innerStarted_ = true;
  inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  if (innerStarted_) inner_->stop();
  innerStarted_ = false;
  Action::stop();
}

void RepeatForever::step(float dt) {
  if (!target_) return;
  // Counts time within the current run only. With runs of 1 second, a first step of 2.5 finishes
  // two runs and updates the third with 0.5.
  elapsed_ += dt;
  const double d = inner_->getDuration();
  for (;;) {
    if (!innerStarted_) {
      innerStarted_ = true;
      inner_->startWithTarget(target_);
    }
    if (d > 0 && !reachedTime(elapsed_, d)) {
      inner_->update(static_cast<float>(elapsed_ / d));
      return;
    }
    inner_->update(1);
    if (!target_) return;
    inner_->stop();
    innerStarted_ = false;
    ++runs_;
    if (d <= 0) {
      elapsed_ = 0;  // a zero-length run happens once per step, not endlessly
      return;
    }
    elapsed_ -= d;
    // A run accepted as finished within the tolerance can leave a tiny remainder, even a negative
    // one; dropping it keeps rounding errors from building up over many runs.
    if (elapsed_ <= timeTolerance(d)) elapsed_ = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Speed

Speed::Speed(RefPtr<Action> inner, float speed) : inner_(std::move(inner)), speed_(speed) {}

RefPtr<Speed> Speed::create(RefPtr<Action> inner, float speed) {
  if (!inner) {
    log("Speed::create: the action to run is null");
    return nullptr;
  }
  return make<Speed>(std::move(inner), speed);
}

RefPtr<Action> Speed::clone() const { return create(inner_->clone(), speed_); }

void Speed::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
}

void Speed::stop() {
  // The inner action may have been stopped already or never started, and then has no target to let
  // go of.
  if (inner_->getTarget()) inner_->stop();
  Action::stop();
}

void Speed::step(float dt) {
  if (!target_) return;
  // A negative speed acts as 0 and holds the inner action still, since time must not run
  // backwards. The speed is read on each step, so setSpeed takes effect from the next one.
  inner_->step(dt * std::max(speed_, 0.f));
}

}  // namespace eng
