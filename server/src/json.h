#pragma once
// A strict JSON reader and writer for request bodies. Strict because every byte comes from the
// network: duplicate member names, invalid UTF-8, lone surrogates, control characters in texts,
// trailing bytes and nesting deeper than a small limit are all refused. Members keep the order
// in which they were written; numbers keep their text so that integers are read exactly.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace longgu::server {

struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  std::string text;  // a string's value, or a number's text as written
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  bool isObject() const { return type == Type::Object; }
  bool isString() const { return type == Type::String; }
  bool isNumber() const { return type == Type::Number; }
  // The member named `key`, or null.
  const Json* find(std::string_view key) const;
};

constexpr int kMaxJsonDepth = 8;

// Parses the whole of `text`; on failure `error` says what and where.
bool parseJson(std::string_view text, Json& out, std::string& error, int maxDepth = kMaxJsonDepth);

// Parses one JSON string literal starting at text[pos] (which must be '"'); advances `pos`
// past it.
bool parseJsonString(std::string_view text, size_t& pos, std::string& out, std::string& error);

// An integer written without fraction or exponent, within int64.
bool jsonInteger(const Json& value, int64_t& out);

// A text as a JSON string literal, quotes included. Non-ASCII UTF-8 passes through.
std::string jsonQuote(std::string_view text);

// Compact writing with members in their order.
std::string writeJson(const Json& value);

// True when `text` is valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool validUtf8(std::string_view text);

}  // namespace longgu::server
