/*
 * Turns server time into energy, ready flags and countdowns, and steps those countdowns while the
 * game runs. parseServerTime filters the server's answer, and catchUp settles an absence in one
 * calculation from the stored due times. From then on the tick functions count down in small
 * steps, with payEnergyPoint moving the stored due time along. The functions keep no state of
 * their own: callers pass the values in and store the results. Day changes compare UTC calendar
 * days, independent of the countdowns.
 */
#include "game/rules/recovery_timers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace rules {

namespace {
// 2000-01-01 and 2200-01-01 UTC.
constexpr Seconds kEarliestServerTime = 946684800;
constexpr Seconds kLatestServerTime = 7258118400;
// Slack for the 1/3 steps of speed 3, which do not add up exactly in binary.
constexpr double kStepSlack = 1e-6;
}  // namespace

std::optional<Seconds> parseServerTime(const std::string& body) {
  size_t begin = body.find_first_not_of(" \t\r\n");
  size_t end = body.find_last_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::nullopt;
  std::string text = body.substr(begin, end - begin + 1);
  // Plain decimal only: digits with at most one point, no sign, exponent, hex, inf or nan.
  bool point = false;
  size_t digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Text such as "." passes the character loop but holds no number.
  if (digits == 0) return std::nullopt;
  errno = 0;
  char* stop = nullptr;
  double value = std::strtod(text.c_str(), &stop);
  // strtod reads the decimal point of the current locale; where that is a comma it stops at the
  // point, and the text is refused rather than read in part.
  if (errno != 0 || stop != text.c_str() + text.size() || !std::isfinite(value))
    return std::nullopt;
  double whole = std::trunc(value);
  if (whole < static_cast<double>(kEarliestServerTime) ||
      whole > static_cast<double>(kLatestServerTime))
    return std::nullopt;
  return static_cast<Seconds>(whole);
}

CatchUp catchUp(const RecoveryFields& fields, Seconds createTime, Seconds now,
                const Countdowns& previous) {
  CatchUp out{fields, previous};
  RecoveryFields& f = out.fields;
  Countdowns& c = out.countdowns;

  const Seconds age = now - createTime;
  // Both gift countdowns come out negative once the account is older than the gift's term;
  // tickGifts leaves such values alone.
  c.every7DayRewardTime = kSevenDayGift - age;
  c.every2DayRewardTime = kTwoDayGift - age;
  c.giftCarry = 0;

  // A due time below 1 counts as not set and starts a full period from now.
  if (f.energyRecover < 1) f.energyRecover = now + kEnergyPeriod;
  if (f.buildingNestRecover < 1 && f.isNestCanDraw == 0)
    f.buildingNestRecover = now + kFirstNestInterval;
  if (f.buildingMineRecover < 1 && f.isMineCanDraw == 0)
    f.buildingMineRecover = now + kFirstMineInterval;

  // A due time can be at most one period ahead; further means the record is not to be trusted.
  if (f.energyRecover > now + kEnergyPeriod) f.energyRecover = now + kEnergyPeriod;

  // Seconds since the running period began.
  const Seconds d = now - f.energyRecover + kEnergyPeriod;
  // With now = 1000 and a due time of 350, d is 950: three periods are paid and rest is 50. The
  // new due time is 1250, which is 350 plus three periods, and the countdown shows 250.
  const Seconds periods = d / kEnergyPeriod;
  const Seconds rest = d - kEnergyPeriod * periods;
  if (f.energy < kEnergyCap) {
    f.energy = static_cast<int>(std::min<Seconds>(f.energy + periods, kEnergyCap));
  }
  f.energyRecover = now - rest + kEnergyPeriod;
  c.energyRecoverTime = static_cast<double>(kEnergyPeriod - rest);

  // A flag already at 1 wins even if the due time is still ahead, so a ready draw is not taken
  // back.
  if (now >= f.buildingNestRecover || f.isNestCanDraw == 1) {
    f.isNestCanDraw = 1;
    c.nestRecoverTime = 0;
  } else {
    c.nestRecoverTime = static_cast<double>(f.buildingNestRecover - now);
  }
  if (now >= f.buildingMineRecover || f.isMineCanDraw == 1) {
    f.isMineCanDraw = 1;
    c.mineRecoverTime = 0;
  } else {
    c.mineRecoverTime = static_cast<double>(f.buildingMineRecover - now);
  }
  return out;
}

double tickStep(double timeScale) {
  // The negated test also turns a NaN scale into a step of 1.
  if (!(timeScale >= 0.01)) return 1.0;
  return 1.0 / timeScale;
}

EnergyTick tickEnergy(double remaining, double step) {
  // The countdown restarts at the full period without carrying over what was left, so rounding
  // errors do not build up from one point to the next.
  if (remaining <= step + kStepSlack) return {true, static_cast<double>(kEnergyPeriod)};
  return {false, remaining - step};
}

EnergyPoint payEnergyPoint(int energy, Seconds energyRecover) {
  // The due time moves on even at the cap, which keeps it in phase with the restarted countdown.
  return {energy < kEnergyCap ? energy + 1 : energy, energyRecover + kEnergyPeriod};
}

double tickBuilding(double remaining, double step) {
  // The last step may pass zero: 0.2 with a step of 1 becomes -0.8 and stays there, so readers
  // should test for <= 0.
  return remaining > 0 ? remaining - step : remaining;
}

void tickGifts(Countdowns& c, double realSeconds) {
  if (!(realSeconds > 0)) return;
  c.giftCarry += realSeconds;
  // A carry of 0.4 plus 0.7 new seconds counts one whole second and keeps 0.1.
  const double whole = std::floor(c.giftCarry + kStepSlack);
  if (whole < 1) return;
  // The slack can round 0.9999999 up to a whole second, which would leave a tiny negative carry
  // without the max.
  c.giftCarry = std::max(0.0, c.giftCarry - whole);
  const Seconds n = static_cast<Seconds>(whole);
  if (c.every2DayRewardTime > 0)
    c.every2DayRewardTime = std::max<Seconds>(0, c.every2DayRewardTime - n);
  if (c.every7DayRewardTime > 0)
    c.every7DayRewardTime = std::max<Seconds>(0, c.every7DayRewardTime - n);
}

Seconds buildingInterval(double valueHours) {
  // Hours are truncated below, so 2.7 gives 7200 seconds and a value under 1 gives 0.
  if (!(valueHours > 0)) return 0;
  // A row can ask for at most a year; the data check keeps real rows far below.
  const double hours = std::min(std::trunc(valueHours), 24.0 * 366);
  return static_cast<Seconds>(hours) * 3600;
}

std::int64_t utcDayNumber(Seconds t) {
  Seconds days = t / 86400;
  // Division rounds towards zero, so times before 1970 need this step down: -1 belongs to day -1,
  // not day 0.
  if (t % 86400 < 0) --days;
  return days;
}

DayChange checkDayAfterDay(Seconds now, Seconds lastLoginTime, const std::string& levelTimes,
                           int loginDayNumber) {
  DayChange out{false, levelTimes, loginDayNumber};
  // Any different day counts, including an earlier one after the clock moved back.
  if (utcDayNumber(now) == utcDayNumber(lastLoginTime)) return out;
  out.newDay = true;
  out.levelTimes = "_";
  // Day 3 becomes 4, day 7 goes back to 1, and a negative number restarts at 1.
  out.loginDayNumber =
      loginDayNumber + 1 > kLoginDayCycle || loginDayNumber < 0 ? 1 : loginDayNumber + 1;
  return out;
}

std::string recoverTimeText(Seconds oldTime, Seconds interval) {
  return std::to_string(oldTime + interval) + ".00";
}

}  // namespace rules
