#pragma once
// Cardinal spline paths: a smooth curve through every control point, each span taking the same
// share of the duration. Tension 0 is a Catmull-Rom curve; 1 gives straight spans.

#include <vector>

#include "engine/actions/interval.h"

namespace eng {

// The point at `t` in [0, 1] of the span from p1 to p2, with p0 and p3 its outer neighbours.
Vec2 cardinalSplineAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tension, float t);
// The point at progress `t` in [0, 1] along the whole path (t = i / (n - 1) is point i).
Vec2 cardinalSplinePath(const std::vector<Vec2>& points, float tension, float t);

// Moves along the control points, which are positions in the parent's space.
class CardinalSplineTo : public ActionInterval {
 public:
  CardinalSplineTo(float d, std::vector<Vec2> points, float tension);
  // With no points the action only waits out its duration (and logs why).
  static RefPtr<CardinalSplineTo> create(float d, std::vector<Vec2> points, float tension);
  RefPtr<Action> clone() const override { return create(duration_, points_, tension_); }
  RefPtr<FiniteTimeAction> reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const std::vector<Vec2>& getPoints() const { return points_; }
  float getTension() const { return tension_; }

 protected:
  std::vector<Vec2> points_;
  float tension_;
  Vec2 origin_;  // added to every point
};

// As CardinalSplineTo, with the points taken as offsets from where the node starts.
class CardinalSplineBy : public CardinalSplineTo {
 public:
  using CardinalSplineTo::CardinalSplineTo;
  static RefPtr<CardinalSplineBy> create(float d, std::vector<Vec2> points, float tension);
  RefPtr<Action> clone() const override { return create(duration_, points_, tension_); }
  // The same path walked back from its end.
  RefPtr<FiniteTimeAction> reverse() const override;
  void startWithTarget(Node* target) override;
};

}  // namespace eng
