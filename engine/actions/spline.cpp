/*
 * Turns control points and a progress value into a position and puts a node there on each update.
 * The path function picks the span and its neighbouring points, and the span function blends them.
 * Both actions share one update that adds origin_: the absolute action keeps it at zero, the
 * relative one sets it to the node's position, so startWithTarget must run before update.
 */
#include "engine/actions/spline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/services/log.h"

namespace eng {

Vec2 cardinalSplineAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tension, float t) {
  float t2 = t * t, t3 = t2 * t;
  // The four weights below sum to 1 for every t. At t = 0 only b1 is non-zero and at t = 1 only
  // b2, which is why the curve meets its control points.
  float s = (1 - tension) / 2;
  float b0 = -s * t3 + 2 * s * t2 - s * t;
  float b1 = (2 - s) * t3 + (s - 3) * t2 + 1;
  float b2 = (s - 2) * t3 + (3 - 2 * s) * t2 + s * t;
  float b3 = s * t3 - s * t2;
  return {p0.x * b0 + p1.x * b1 + p2.x * b2 + p3.x * b3,
          p0.y * b0 + p1.y * b1 + p2.y * b2 + p3.y * b3};
}

Vec2 cardinalSplinePath(const std::vector<Vec2>& points, float tension, float t) {
  const size_t n = points.size();
  if (n == 0) return {};
  if (n == 1 || t <= 0) return points.front();
  if (t >= 1) return points.back();
  double at = static_cast<double>(t) * static_cast<double>(n - 1);
  // A progress that lands on a control point up to rounding is that point.
  double nearest = std::round(at);
  if (std::abs(at - nearest) < 1e-5) at = nearest;
  // With 5 points, t = 0.3 gives at = 1.2, so span 1 at local 0.2. The cap at n - 2 matters when
  // rounding has lifted at to n - 1: the last span is then taken at local 1.
  size_t i = std::min(static_cast<size_t>(at), n - 2);
  float local = static_cast<float>(at - static_cast<double>(i));
  if (local == 0) return points[i];
  // The end spans lack an outer neighbour, so the end point is used twice.
  auto pt = [&](size_t k) { return points[std::min(k, n - 1)]; };
  return cardinalSplineAt(pt(i == 0 ? 0 : i - 1), pt(i), pt(i + 1), pt(i + 2), tension, local);
}

CardinalSplineTo::CardinalSplineTo(float d, std::vector<Vec2> points, float tension)
    : ActionInterval(d), points_(std::move(points)), tension_(tension) {}

RefPtr<CardinalSplineTo> CardinalSplineTo::create(float d, std::vector<Vec2> points,
                                                  float tension) {
  if (points.empty()) log("CardinalSplineTo::create: no control points; the node will not move");
  return make<CardinalSplineTo>(d, std::move(points), tension);
}

RefPtr<FiniteTimeAction> CardinalSplineTo::reverse() const {
  return create(duration_, {points_.rbegin(), points_.rend()}, tension_);
}

void CardinalSplineTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  origin_ = {};
}

void CardinalSplineTo::update(float t) {
  // Without points the path function would return a default position and pull the node there.
  if (!target_ || points_.empty()) return;
  target_->setPosition(origin_ + cardinalSplinePath(points_, tension_, t));
}

RefPtr<CardinalSplineBy> CardinalSplineBy::create(float d, std::vector<Vec2> points,
                                                  float tension) {
  if (points.empty()) log("CardinalSplineBy::create: no control points; the node will not move");
  return make<CardinalSplineBy>(d, std::move(points), tension);
}

RefPtr<FiniteTimeAction> CardinalSplineBy::reverse() const {
  if (points_.empty()) return create(duration_, {}, tension_);
  // Offsets from the end, so the walk back starts where the forward walk stopped.
  std::vector<Vec2> back;
  back.reserve(points_.size());
  // Points (0,0), (10,0), (10,5) become (0,0), (0,-5), (-10,-5).
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) back.push_back(*it - points_.back());
  return create(duration_, std::move(back), tension_);
}

void CardinalSplineBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  origin_ = target->getPosition();
}

}  // namespace eng
