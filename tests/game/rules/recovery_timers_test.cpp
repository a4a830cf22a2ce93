// The recovery rules at a current epoch: catch-up, the countdown at each battle speed, the day
// change and the texts sent and shown.
#include "game/rules/recovery_timers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/rules/time_texts.h"

namespace {

using rules::Seconds;

constexpr Seconds kNow = 1766000000;  // 2025-12-17 19:33:20 UTC

TEST(CatchUpTest, Cases) {
  struct Case {
    const char* what;
    int energy;
    Seconds energyRecover;  // relative to kNow; kUnset: 0 in the profile
    Seconds away;           // seconds from kNow to the login
    int wantEnergy;
    Seconds wantRecover;  // relative to kNow
    double wantCountdown;
  };
  constexpr Seconds kUnset = -1'000'000'000'000;
  const Case cases[] = {
      // Left with 100, next point due at T, back at T + 650: d = 950, 3 points, due T + 900.
      {"650 s away", 100, 0, 650, 103, 900, 250},
      {"119 after an hour", 119, 0, 3600, 120, 3600 + 300, 300},
      {"due this very second", 50, 0, 0, 51, 300, 300},
      {"one second before due", 50, 0, -1, 50, 0, 1},
      {"no due time yet", 80, kUnset, 0, 80, 300, 300},
      {"full, a day away", 120, 0, 86400, 120, 86400 + 300, 300},
      // A PvP reward can lift energy above the cap; a login must not take it away.
      {"above the cap is kept", 219, 0, 1000, 219, 1000 + 200, 200},
      // A due time far ahead (damaged or foreign record) is pulled back to one period.
      {"due a year ahead", 10, 365 * 86400, 0, 10, 300, 300},
  };
  for (const Case& c : cases) {
    rules::RecoveryFields f;
    f.energy = c.energy;
    f.energyRecover = c.energyRecover == kUnset ? 0 : kNow + c.energyRecover;
    f.isMineCanDraw = f.isNestCanDraw = 0;
    rules::CatchUp out = rules::catchUp(f, kNow - 10, kNow + c.away);
    EXPECT_EQ(out.fields.energy, c.wantEnergy) << c.what;
    EXPECT_EQ(out.fields.energyRecover, kNow + c.wantRecover) << c.what;
    EXPECT_DOUBLE_EQ(out.countdowns.energyRecoverTime, c.wantCountdown) << c.what;
  }
}

TEST(CatchUpTest, EnergyRecoverZeroStartsAFullPeriodShownAsFiveMinutes) {
  rules::RecoveryFields f;
  f.energy = 120;
  rules::CatchUp out = rules::catchUp(f, kNow, kNow);
  EXPECT_EQ(out.fields.energyRecover, kNow + 300);
  EXPECT_EQ(out.countdowns.energyRecoverTime, 300);
  EXPECT_EQ(rules::energyTime(out.countdowns.energyRecoverTime), "05:00");
}

TEST(CatchUpTest, OddSecondsSurviveAtTodaysEpoch) {
  // A float would round these times to multiples of 128 s.
  rules::RecoveryFields f;
  f.energy = 0;
  f.energyRecover = kNow + 17;
  rules::CatchUp out = rules::catchUp(f, kNow, kNow + 1);
  EXPECT_EQ(out.fields.energyRecover, kNow + 17);
  EXPECT_EQ(out.countdowns.energyRecoverTime, 16);
}

TEST(CatchUpTest, MineAndNest) {
  struct Case {
    const char* what;
    Seconds nestDue, mineDue;  // relative to kNow, or 0 for unset
    int nestReady, mineReady;
    Seconds wantNestDue, wantMineDue;
    int wantNestReady, wantMineReady;
    double wantNest, wantMine;
  };
  const Case cases[] = {
      {"first login", 0, 0, 0, 0, 72000, 86400, 0, 0, 72000, 86400},
      {"not yet due", 100, 200, 0, 0, 100, 200, 0, 0, 100, 200},
      {"one second ahead", 1, 1, 0, 0, 1, 1, 0, 0, 1, 1},
      {"overdue", -5, -86400, 0, 0, -5, -86400, 1, 1, 0, 0},
      {"ready flag with no due time", 0, 0, 1, 1, 0, 0, 1, 1, 0, 0},
      {"ready flag before the due time", 500, 500, 1, 1, 500, 500, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    rules::RecoveryFields f;
    f.energy = 120;
    f.energyRecover = kNow + 300;
    f.buildingNestRecover = c.nestDue ? kNow + c.nestDue : 0;
    f.buildingMineRecover = c.mineDue ? kNow + c.mineDue : 0;
    f.isNestCanDraw = c.nestReady;
    f.isMineCanDraw = c.mineReady;
    rules::CatchUp out = rules::catchUp(f, kNow, kNow);
    auto abs = [](Seconds rel) { return rel ? kNow + rel : 0; };
    EXPECT_EQ(out.fields.buildingNestRecover, abs(c.wantNestDue)) << c.what;
    EXPECT_EQ(out.fields.buildingMineRecover, abs(c.wantMineDue)) << c.what;
    EXPECT_EQ(out.fields.isNestCanDraw, c.wantNestReady) << c.what;
    EXPECT_EQ(out.fields.isMineCanDraw, c.wantMineReady) << c.what;
    EXPECT_EQ(out.countdowns.nestRecoverTime, c.wantNest) << c.what;
    EXPECT_EQ(out.countdowns.mineRecoverTime, c.wantMine) << c.what;
  }
}

TEST(CatchUpTest, GiftsCountFromTheCreationTime) {
  rules::RecoveryFields f;
  rules::CatchUp out = rules::catchUp(f, kNow - 3600, kNow);
  EXPECT_EQ(out.countdowns.every2DayRewardTime, 86400 - 3600);
  EXPECT_EQ(out.countdowns.every7DayRewardTime, 518400 - 3600);
  out = rules::catchUp(f, kNow - 600000, kNow);
  EXPECT_LT(out.countdowns.every2DayRewardTime, 0);
  EXPECT_LT(out.countdowns.every7DayRewardTime, 0);
}

// Ticks of the one-second interval on the scaled clock: at speed s, s ticks per real second,
// each stepping 1/s. Returns the real second at which the energy point came due.
double realSecondsUntilEnergyPoint(double speed) {
  const double step = rules::tickStep(speed);
  double remaining = 300;
  for (int tick = 1; tick < 100000; ++tick) {
    rules::EnergyTick t = rules::tickEnergy(remaining, step);
    if (t.due) {
      EXPECT_EQ(t.remaining, 300);
      return tick * step;
    }
    remaining = t.remaining;
  }
  return -1;
}

TEST(CountdownTest, EnergyPointAfterThreeHundredRealSecondsAtAnySpeed) {
  for (double speed : {1.0, 2.0, 3.0}) {
    EXPECT_NEAR(realSecondsUntilEnergyPoint(speed), 300.0, 1e-9) << "speed " << speed;
  }
}

TEST(CountdownTest, BuildingsStepUntilZeroAndStay) {
  double remaining = 2;
  const double step = rules::tickStep(2);
  for (int i = 0; i < 4; ++i) remaining = rules::tickBuilding(remaining, step);
  EXPECT_NEAR(remaining, 0, 1e-12);
  remaining = rules::tickBuilding(-0.25, step);
  EXPECT_EQ(remaining, -0.25);
  EXPECT_EQ(rules::tickStep(0), 1);  // a stopped clock does not divide by zero
}

TEST(CountdownTest, PayEnergyPoint) {
  EXPECT_EQ(rules::payEnergyPoint(119, kNow).energy, 120);
  EXPECT_EQ(rules::payEnergyPoint(119, kNow).energyRecover, kNow + 300);
  // At the cap the clock keeps cycling without adding points.
  EXPECT_EQ(rules::payEnergyPoint(120, kNow).energy, 120);
  EXPECT_EQ(rules::payEnergyPoint(150, kNow).energy, 150);
}

TEST(CountdownTest, GiftsFollowRealSecondsAtSpeedThree) {
  rules::Countdowns c;
  c.every2DayRewardTime = 10;
  c.every7DayRewardTime = 5;
  const double step = rules::tickStep(3);
  for (int tick = 0; tick < 3 * 6; ++tick) rules::tickGifts(c, step);  // 6 real seconds
  EXPECT_EQ(c.every2DayRewardTime, 4);
  EXPECT_EQ(c.every7DayRewardTime, 0);  // stops at 0
}

TEST(DayChangeTest, Cases) {
  const Seconds midnight = 1766016000;  // 2025-12-18 00:00:00 UTC
  struct Case {
    const char* what;
    Seconds now, last;
    int day;
    bool newDay;
    int wantDay;
  } cases[] = {
      {"same day", midnight + 10, midnight + 5, 3, false, 3},
      {"one second across midnight", midnight, midnight - 1, 3, true, 4},
      // The day of the month alone would call this the same day.
      {"exactly a month later", midnight + 31 * 86400, midnight, 2, true, 3},
      {"a year later", midnight + 365 * 86400, midnight, 2, true, 3},
      {"after day 7", midnight + 86400, midnight, 7, true, 1},
      {"first login ever", midnight, 0, 0, true, 1},
  };
  for (const Case& c : cases) {
    rules::DayChange out = rules::checkDayAfterDay(c.now, c.last, "_level3__buyGold_", c.day);
    EXPECT_EQ(out.newDay, c.newDay) << c.what;
    EXPECT_EQ(out.loginDayNumber, c.wantDay) << c.what;
    EXPECT_EQ(out.levelTimes, c.newDay ? "_" : "_level3__buyGold_") << c.what;
  }
  EXPECT_EQ(rules::utcDayNumber(-1), -1);
  EXPECT_EQ(rules::utcDayNumber(midnight), 20440);
}

TEST(ServerTimeTest, ParsesWholeSecondsAndRefusesTheRest) {
  EXPECT_EQ(rules::parseServerTime("1766000000"), 1766000000);
  EXPECT_EQ(rules::parseServerTime("1766000123.987\n"), 1766000123);
  EXPECT_EQ(rules::parseServerTime("1400000000"), 1400000000);
  for (const char* bad : {"", " ", "abc", "-1766000000", "1e9", "0x6945", "nan", "inf",
                          "1766000000abc", "1.2.3", "0", "99999999999", "[1766000000]"}) {
    EXPECT_FALSE(rules::parseServerTime(bad).has_value()) << bad;
  }
}

TEST(RecoverTimeTextTest, TwoDecimalsOfTheWholeSum) {
  EXPECT_EQ(rules::recoverTimeText(kNow, 300), "1766000300.00");
  // 1766000017 + 300 as a float would be written 1766000256.00.
  EXPECT_EQ(rules::recoverTimeText(kNow + 17, 300), "1766000317.00");
  EXPECT_EQ(rules::recoverTimeText(kNow, rules::buildingInterval(12)), "1766043200.00");
  EXPECT_EQ(rules::buildingInterval(0), 0);
  EXPECT_EQ(rules::buildingInterval(2.9), 7200);
}

TEST(TimeTextTest, Cases) {
  struct Case {
    int minutes, seconds;
    const char* text;
  } cases[] = {{0, 0, "05:00"}, {0, 59, "00:59"},  {4, 7, "04:07"},  {4, 10, "04:10"},
               {0, 9, "00:09"}, {12, 30, "12:30"}, {-1, -5, "05:00"}};
  for (const Case& c : cases) EXPECT_EQ(rules::timeFormat(c.minutes, c.seconds), c.text);
  EXPECT_EQ(rules::energyTime(250), "04:10");
  EXPECT_EQ(rules::energyTime(299.7), "04:59");
  EXPECT_EQ(rules::energyTime(-0.3), "05:00");
  struct Building {
    long long seconds;
    const char* text;
  } buildings[] = {{3725, "01:02:05"},  {0, "00:00:00"},  {-3, "00:00:00"},
                   {86400, "24:00:00"}, {59, "00:00:59"}, {360000, "100:00:00"}};
  for (const Building& b : buildings) EXPECT_EQ(rules::buildingTimeFormat(b.seconds), b.text);
}

}  // namespace
