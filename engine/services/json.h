#pragma once
// A small JSON facade: read-only values for the game's data files and server answers, and a
// writer for the documents the client sends. Missing members read as 0, 0.0 or empty.

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {

class JsonValue {
 public:
  enum class Type { Null, Bool, Int, Double, String, Array, Object };

  JsonValue();  // null
  ~JsonValue();
  JsonValue(const JsonValue&);
  JsonValue& operator=(const JsonValue&);
  JsonValue(JsonValue&&) noexcept;
  JsonValue& operator=(JsonValue&&) noexcept;

  // Deepest nesting of arrays and objects a document may have: values are walked recursively
  // (dump, the layout reader), so hostile input must not be able to exhaust the stack.
  static constexpr size_t kMaxDepth = 256;

  // Parses a whole document (comments are skipped). On failure returns false, sets `out` to
  // null and `error` to "JSON parse error at line L, column C: <reason>"; the reason quotes
  // at most a short excerpt of the offending token.
  static bool parse(const std::string& text, JsonValue& out, std::string& error);
  // Reads a file through the search paths and parses it; the error names the file:
  // "\"name\": file not found" or "\"name\": JSON parse error at line L, column C: ...".
  static bool parseFile(const std::string& name, JsonValue& out, std::string& error);

  Type type() const;
  bool isNull() const { return type() == Type::Null; }
  bool isObject() const { return type() == Type::Object; }
  bool isArray() const { return type() == Type::Array; }
  bool isString() const { return type() == Type::String; }
  bool isNumber() const { return type() == Type::Int || type() == Type::Double; }

  // Array access; out of range gives a null value.
  size_t size() const;
  JsonValue operator[](size_t i) const;
  // Any integer index (so that v[0] is not taken for a null key); negative gives null.
  template <std::integral I>
  JsonValue operator[](I i) const {
    if constexpr (std::is_signed_v<I>) {
      if (i < 0) return JsonValue();
    }
    return (*this)[static_cast<size_t>(i)];
  }
  // Object access; a missing member gives a null value.
  bool has(const std::string& key) const;
  JsonValue operator[](const std::string& key) const;
  JsonValue operator[](const char* key) const { return (*this)[std::string(key)]; }
  std::vector<std::string> keys() const;  // in document order

  // Conversions: numbers convert between int and double (double to int truncates toward zero,
  // clamped to the int range); a string holding a whole number text converts too; a bool reads
  // as 1 / 0 and asString gives numbers and bools as JSON writes them; asBool is true for true,
  // "true" and non-zero numbers. Anything else gives 0 / 0.0 / "" / false.
  int asInt() const;
  double asDouble() const;
  std::string asString() const;
  bool asBool() const;

  // Compact serialisation, members in document order; a null value gives "null".
  std::string dump() const;

 private:
  struct Impl;
  explicit JsonValue(std::shared_ptr<const Impl> impl);
  std::shared_ptr<const Impl> impl_;
};

// At most `maxBytes` of `text` (cut on a UTF-8 character boundary), "..." marking a cut; for
// error texts that quote outside input.
std::string textExcerpt(const std::string& text, size_t maxBytes = 40);

// Escapes a text for use inside a JSON string literal (quotes, backslash, control characters).
std::string jsonEscape(const std::string& text);

}  // namespace eng
