#pragma once
// Readable, stable names for parameterised cases (CTest lists them): the case's own name when
// it has one (a `name`, `label`, `what`, `script`, `file`, `key`, `text` or `message` member,
// or the parameter itself when it is a number or a text), reduced to letters, digits and "_";
// the case's index otherwise.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace testsupport {

inline std::string identifier(const std::string& raw) {
  std::string out;
  bool gap = false;
  for (unsigned char c : raw) {
    if (std::isalnum(c)) {
      if (gap && !out.empty()) out += '_';
      out += static_cast<char>(c);
      gap = false;
    } else {
      gap = true;
    }
  }
  return out.size() > 60 ? out.substr(0, 60) : out;
}

template <class V>
std::string textOf(const V& v) {
  if constexpr (std::is_arithmetic_v<V>) {
    std::string s = std::to_string(v);
    if (!s.empty() && s[0] == '-') s = "minus" + s.substr(1);
    return s;
  } else if constexpr (std::is_convertible_v<V, std::string>) {
    return std::string(v);
  } else {
    return {};
  }
}

struct ReadableName {
  template <class T>
  std::string operator()(const testing::TestParamInfo<T>& info) const {
    const T& p = info.param;
    std::string raw;
    if constexpr (requires { p.name; })
      raw = textOf(p.name);
    else if constexpr (requires { p.label; })
      raw = textOf(p.label);
    else if constexpr (requires { p.what; })
      raw = textOf(p.what);
    else if constexpr (requires { p.script; })
      raw = textOf(p.script);
    else if constexpr (requires { p.file; })
      raw = textOf(p.file);
    else if constexpr (requires { p.key; })
      raw = textOf(p.key);
    else if constexpr (requires { p.text; })
      raw = textOf(p.text);
    else if constexpr (requires { p.message; })
      raw = textOf(p.message);
    else
      raw = textOf(p);
    std::string id = identifier(raw);
    return id.empty() ? "Case" + std::to_string(info.index) : id;
  }
};

}  // namespace testsupport
