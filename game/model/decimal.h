#pragma once
// Reading numbers written as decimal text in the data files and the creature list. The longest
// decimal prefix ("-12", "3.5", "1e3") counts; text without one reads as 0. Hex, "inf" and "nan"
// are not decimal.

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace decimal {

inline size_t prefixLength(const std::string& s, size_t start) {
  size_t i = start;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  return i - start;
}

inline std::string prefix(const std::string& s) {
  size_t start = 0;
  while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
  return s.substr(start, prefixLength(s, start));
}

inline double toDouble(const std::string& s) {
  std::string p = prefix(s);
  return p.empty() ? 0.0 : std::strtod(p.c_str(), nullptr);
}

inline float toFloat(const std::string& s) {
  std::string p = prefix(s);
  return p.empty() ? 0.0f : std::strtof(p.c_str(), nullptr);
}

// Truncated toward zero; clamped to the int range.
inline int toInt(const std::string& s) {
  double d = toDouble(s);
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT_MAX;
  if (d <= -2147483648.0) return INT_MIN;
  return static_cast<int>(d);
}

}  // namespace decimal
