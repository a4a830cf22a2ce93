#pragma once
// Number formatting and text helpers. Plain functions of their inputs; `Helper` inherits them, so
// screens call them as `Helper::intToString` and the lower layers as `TextHelper::intToString`.

#include <string>
#include <vector>

class TextHelper {
 public:
  static std::string intToString(int n);
  static std::string doubleToString(double x);  // "%.0lf"
  static std::string floatToString(float x);    // "%.2f"
  // `format` must hold exactly one int conversion (%d, %i, %x, ... with flags and width) and
  // may hold "%%"; any other format is logged and returned unformatted.
  static std::string addIntToString(const std::string& format, int n);
  static void string_replace(std::string& text, const std::string& from, const std::string& to);
  static std::vector<std::string> splitString(const std::string& text,
                                              const std::string& separator);
  static std::string conventCase(const std::string& text);
  // How often `token` occurs in `text`, counting from the left without overlaps: the daily and
  // one-time logs count their tokens this way. Splitting at the token and taking the pieces
  // minus one would miss a token at the very end, because splitString drops an empty remainder.
  static int countToken(const std::string& text, const std::string& token);
  static std::string a2u(const std::string& text) { return text; }
  static std::string u2a(const std::string& text) { return text; }
};
