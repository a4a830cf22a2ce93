/*
 * Tests the spline formula on its own and then the actions that move a node along it. The action
 * tests step frames of 1/60 s and compare positions at times when the node should be on a control
 * point. Spans get equal time whatever their length, which is what makes those frames predictable.
 * Points passed on the way are compared with a tolerance, while the end of a forward path must be
 * exact.
 */
#include <gtest/gtest.h>

#include <vector>

#include "stage.h"

using namespace eng;
using eng::testing_actions::Stage;

namespace {

void expectNear(Vec2 a, Vec2 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-3) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

TEST(Spline, CatmullRomSpanMidpoint) {
  Vec2 p = cardinalSplineAt({0, 0}, {1, 1}, {2, 0}, {3, 1}, 0, 0.5f);
  expectNear(p, {1.5f, 0.5f}, "tension 0");
  // Tension 1 makes straight spans: the midpoint lies halfway along p1-p2.
  expectNear(cardinalSplineAt({0, 0}, {1, 1}, {2, 0}, {3, 1}, 1, 0.5f), {1.5f, 0.5f}, "tension 1");
  // The uneven outer points make this case depend on the tension: with 0 they would pull the
  // midpoint to (2.125, 2.9375).
  expectNear(cardinalSplineAt({-5, 9}, {1, 1}, {3, 5}, {7, -2}, 1, 0.5f), {2, 3}, "straight");
}

struct PathCase {
  const char* name;
  float tension;
  std::vector<Vec2> points;
};

class SplinePath : public testing::TestWithParam<PathCase> {};

TEST_P(SplinePath, PassesEveryControlPointOnItsShareOfTime) {
  const auto& c = GetParam();
  // Needs at least two points, and n - 1 must divide 300 so that points fall on whole frames: five
  // points give 75 frames a span.
  const size_t n = c.points.size();
  // 5 s over n - 1 spans of equal time.
  const int span = static_cast<int>(300 / (n - 1));
  Stage s;
  s.node->setPosition(c.points[0]);
  s.node->runAction(CardinalSplineTo::create(5, c.points, c.tension));
  for (size_t i = 1; i < n; ++i) {
    s.d.stepFrames(span);
    expectNear(s.node->getPosition(), c.points[i], "point " + std::to_string(i));
  }
  EXPECT_EQ(s.frame(), 300);
  EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(s.node->getPosition(), c.points.back());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplinePath,
    testing::Values(
        PathCase{"birdPath", 0, {{100, 400}, {200, 500}, {300, 550}, {400, 600}, {800, 300}}},
        PathCase{"tight", 0.8f, {{0, 0}, {50, 50}, {100, 0}}},
        PathCase{"twoPoints", 0, {{0, 0}, {30, 60}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Spline, ByIsRelativeAndItsReverseWalksBack) {
  Stage s;
  s.node->setPosition(10, 10);
  // The points are offsets from where the node starts, so from (10, 10) the path leads through
  // (30, 50) to (70, 10).
  auto by = CardinalSplineBy::create(1, {{0, 0}, {20, 40}, {60, 0}}, 0);
  s.node->runAction(Sequence::create(by, by->reverse()));
  s.d.stepFrames(30);
  expectNear(s.node->getPosition(), {30, 50}, "middle point");
  s.d.stepFrames(30);
  EXPECT_EQ(s.node->getPosition(), Vec2(70, 10));
  s.d.stepFrames(30);
  expectNear(s.node->getPosition(), {30, 50}, "back through the middle");
  EXPECT_EQ(s.runUntilIdle(), 120);
  expectNear(s.node->getPosition(), {10, 10}, "home");
}

TEST(Spline, LoopWithAPauseRestartsFromTheFirstPoint) {
  Stage s;
  std::vector<Vec2> path{{100, 400}, {200, 500}, {300, 550}, {400, 600}, {800, 300}};
  s.node->setPosition(path[0]);
  s.node->runAction(RepeatForever::create(
      Sequence::create(CardinalSplineTo::create(5, path, 0), DelayTime::create(3))));
  s.d.stepSeconds(5);
  EXPECT_EQ(s.node->getPosition(), path.back());
  // Stops one frame short of the full lap of 5 + 3 = 8 s. The next frame completes the pause and
  // puts the node on the first point within the same step.
  s.d.stepSeconds(3 - 1.0 / 60);
  EXPECT_EQ(s.node->getPosition(), path.back()) << "waits out the pause";
  s.d.stepFrames(1);
  expectNear(s.node->getPosition(), path[0], "second lap starts");
  s.d.stepSeconds(5);
  EXPECT_EQ(s.node->getPosition(), path.back());
}

// An empty path leaves the node in place but still takes its full 0.5 s, so a sequence around it
// would keep its timing.
TEST(Spline, NoPointsMeansNoMove) {
  Stage s;
  s.node->setPosition(3, 4);
  s.node->runAction(CardinalSplineTo::create(0.5f, {}, 0));
  EXPECT_EQ(s.runUntilIdle(), 30);
  EXPECT_EQ(s.node->getPosition(), Vec2(3, 4));
}

}  // namespace
