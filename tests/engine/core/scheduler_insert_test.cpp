#include <gtest/gtest.h>

#include "engine/core/scheduler.h"

using namespace eng;

namespace {

// An update that schedules one of lower priority (an animation created during a node's update)
// must still run once per tick, and the new one only from the next tick.
TEST(SchedulerInsert, UpdateAddingAnEarlierUpdateRunsOncePerTick) {
  Scheduler s;
  int a = 0, b = 0, c = 0;
  int ownerA = 0, ownerB = 0, ownerC = 0;
  s.scheduleUpdate([&](float) { ++c; }, &ownerC, 0, false);
  s.scheduleUpdate(
      [&](float) {
        ++a;
        if (a == 1) s.scheduleUpdate([&](float) { ++b; }, &ownerB, -100, false);
      },
      &ownerA, 0, false);
  s.update(1.0f / 60);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 1);
  s.update(1.0f / 60);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
}

}  // namespace
