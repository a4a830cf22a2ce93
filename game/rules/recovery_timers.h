#pragma once
// Recovery of energy, the mine and the nest on the server's clock, the one-second countdown and
// the change of day. Plain functions on 64-bit whole seconds: a 32-bit float holds today's epoch
// seconds only to the nearest 128 s, which would put due times and countdowns minutes out.

#include <cstdint>
#include <optional>
#include <string>

#include "game/rules/banners.h"  // kEnergyCap

namespace rules {

using Seconds = std::int64_t;

inline constexpr Seconds kEnergyPeriod = 300;
inline constexpr Seconds kFirstNestInterval = 72000;
inline constexpr Seconds kFirstMineInterval = 86400;
inline constexpr Seconds kTwoDayGift = 86400;
inline constexpr Seconds kSevenDayGift = 518400;
inline constexpr int kLoginDayCycle = 7;

// The server's time answer: a decimal number of seconds since 1970 UTC, the fraction dropped.
// Nothing (a failed answer) for text that is not wholly a number, or for a time before 2000 or
// after 2200: a clock that far off would wreck every due time in the profile.
std::optional<Seconds> parseServerTime(const std::string& body);

// The recovery fields of the profile (absolute server times in seconds, and the two ready flags).
struct RecoveryFields {
  int energy = 0;
  Seconds energyRecover = 0;
  Seconds buildingNestRecover = 0;
  int isNestCanDraw = 0;
  Seconds buildingMineRecover = 0;
  int isMineCanDraw = 0;
};

// The countdowns the screens show, in seconds. Energy, mine and nest step by 1/s per tick of the
// scaled scheduler (s = time scale), so they follow real seconds; the gifts count whole real
// seconds, with the part of a second not yet counted kept in giftCarry.
struct Countdowns {
  double energyRecoverTime = 300;
  double mineRecoverTime = 86400;
  double nestRecoverTime = 72000;
  Seconds every2DayRewardTime = kTwoDayGift;
  Seconds every7DayRewardTime = kSevenDayGift;
  double giftCarry = 0;
};

struct CatchUp {
  RecoveryFields fields;
  Countdowns countdowns;
};

// Brings the recovery state up to date at server time `now` after an absence: whole energy
// periods elapsed are paid (up to the cap; energy already above it, from rewards, is kept), the
// next due time keeps its phase, and the mine and nest are ready once their due time has passed.
// A due time more than one period ahead (a damaged or foreign record) is pulled back to one
// period, so energy can never stop recovering.
CatchUp catchUp(const RecoveryFields& fields, Seconds createTime, Seconds now,
                const Countdowns& previous = {});

// Real seconds one countdown tick stands for at this time scale (1/s; scales below a hundredth
// count as 1).
double tickStep(double timeScale);

// What one tick did to the energy countdown: when `due`, a point is owed (add it below the cap,
// move energyRecover on by one period, tell the server) and the countdown starts again at 300.
struct EnergyTick {
  bool due = false;
  double remaining = 0;
};
// Due when no more than one step is left, so that at any speed the point comes after exactly
// 300 real seconds (at speed 1 that is the familiar "1 s or less").
EnergyTick tickEnergy(double remaining, double step);

// The owed point: energy + 1 while below the cap, the due time one period on.
struct EnergyPoint {
  int energy = 0;
  Seconds energyRecover = 0;
};
EnergyPoint payEnergyPoint(int energy, Seconds energyRecover);

// A mine or nest countdown after one tick: steps while above 0, then stays.
double tickBuilding(double remaining, double step);

// The gift countdowns after `realSeconds` more real seconds (whole seconds counted, the rest
// carried); each stops at 0.
void tickGifts(Countdowns& countdowns, double realSeconds);

// The mine or nest interval after a draw or refresh: the building row's value in hours, whole
// seconds (hours truncated, as the due time is written).
Seconds buildingInterval(double valueHours);

// The day of a login against the previous one, by UTC calendar date.
struct DayChange {
  bool newDay = false;
  std::string levelTimes;  // "_" on a new day, else unchanged
  int loginDayNumber = 0;  // +1 on a new day, back to 1 after 7
};
DayChange checkDayAfterDay(Seconds now, Seconds lastLoginTime, const std::string& levelTimes,
                           int loginDayNumber);

// Days since 1970-01-01 of a UTC time (whole days, rounded down).
std::int64_t utcDayNumber(Seconds t);

// The text of a new recover time for setRecoverTime: old + interval with two decimals
// ("1766000300.00"), added in whole seconds.
std::string recoverTimeText(Seconds oldTime, Seconds interval);

}  // namespace rules
