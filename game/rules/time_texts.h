#pragma once
// The countdown texts the screens show.

#include <string>

namespace rules {

// "0m:ss": minutes and seconds, "05:00" for 0 and 0 (a countdown that has run out restarts).
// Seconds of 9 or less get a leading "0"; minutes of 10 or more are written as they are
// ("12:30", not "012:30"). Negative parts count as 0.
std::string timeFormat(int minutes, int seconds);

// The energy countdown: whole minutes and the seconds left over, through timeFormat.
std::string energyTime(double seconds);

// "hh:mm:ss" for the mine and nest countdowns, each part at least two digits (3725 -> 01:02:05);
// a countdown at or below 0 shows 00:00:00.
std::string buildingTimeFormat(long long seconds);

}  // namespace rules
