// Number formatting and text helpers.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/services/log.h"
#include "game/model/text_helper.h"

namespace {

// Formats into a stack buffer first and allocates an exact-size string only when the text does not
// fit. An encoding error gives an empty string.
template <class... A>
std::string format(const char* fmt, A... args) {
  char small[64];
  int n = std::snprintf(small, sizeof small, fmt, args...);
  if (n < 0) return {};
  // snprintf returns the full length without the terminator, so 63 characters fit here and 64 take
  // the second pass.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  // The extra byte holds the terminator snprintf writes; resize drops it again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), fmt, args...);
  out.resize(static_cast<size_t>(n));
  return out;
}

// True when `fmt` holds exactly one conversion for an int and otherwise only "%%".
bool isSingleIntFormat(const std::string& fmt) {
  // Walks each conversion through flags, width and precision. "%05d" passes, while "%s", "%ld" and
  // "%*d" fail, since they would read an argument of another type or number than the one int
  // passed.
  int conversions = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    ++i;
    if (i < fmt.size() && fmt[i] == '%') continue;
    while (i < fmt.size() && std::strchr("-+ #0", fmt[i]) && fmt[i] != '\0') ++i;
    while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) ++i;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) ++i;
    }
    // strchr also matches the terminating zero, hence the separate test for an embedded '\0'. A
    // '%' ending the text fails too.
    if (i >= fmt.size() || !std::strchr("dioxXuc", fmt[i]) || fmt[i] == '\0') return false;
    ++conversions;
  }
  return conversions == 1;
}

}  // namespace

std::string TextHelper::intToString(int n) { return format("%d", n); }

// Rounds to a whole number rather than truncating: 2.7 gives "3".
std::string TextHelper::doubleToString(double x) { return format("%.0lf", x); }

std::string TextHelper::floatToString(float x) { return format("%.2f", static_cast<double>(x)); }

// "Lv %d" with 7 gives "Lv 7"; a rejected format comes back unchanged.
std::string TextHelper::addIntToString(const std::string& fmt, int n) {
  if (!isSingleIntFormat(fmt)) {
    eng::log("addIntToString: format \"%s\" does not take exactly one integer", fmt.c_str());
    return fmt;
  }
  // The format was checked above: one int conversion, nothing else.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  return format(fmt.c_str(), n);
#pragma GCC diagnostic pop
}

void TextHelper::string_replace(std::string& text, const std::string& from, const std::string& to) {
  if (text.empty() || from.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Skips the inserted text, so replacing "a" with "aa" ends instead of matching its own output.
    pos += to.size();
  }
}

// Empty pieces between separators are kept, but a trailing separator adds none: "a;;b;" gives "a",
// "" and "b".
std::vector<std::string> TextHelper::splitString(const std::string& text,
                                                 const std::string& separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  size_t start = 0;
  size_t pos;
  while ((pos = text.find(separator, start)) != std::string::npos) {
    pieces.push_back(text.substr(start, pos - start));
    start = pos + separator.size();
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

// Lowers ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through intact.
std::string TextHelper::conventCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Counts matches without overlap: "aa" occurs once in "aaa".
int TextHelper::countToken(const std::string& text, const std::string& token) {
  if (token.empty()) return 0;
  int count = 0;
  for (size_t pos = text.find(token); pos != std::string::npos;
       pos = text.find(token, pos + token.size())) {
    ++count;
  }
  return count;
}
