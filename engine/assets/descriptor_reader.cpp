/*
 * Turns JSON text into checked C++ values for the asset loaders. parseObject yields the root
 * object, and the typed readers then take one member each from an object, with `where` passed
 * along so that a message can name the place. A failed check ends in fail, which throws, so the
 * code after a check can rely on it having held. Nothing is kept between calls.
 */
#include "engine/assets/descriptor_reader.h"

#include <cmath>

namespace eng::descriptor {

void fail(const std::string& where, const std::string& message) {
  throw Fault{where.empty() ? message : where + ": " + message};
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

JsonValue parseObject(const std::string& text) {
  JsonValue doc;
  std::string error;
  if (!JsonValue::parse(text, doc, error)) fail("", error);
  if (!doc.isObject()) fail("", "the document must be a JSON object");
  return doc;
}

namespace {
std::string member(const char* key) { return quoted(key); }
}  // namespace

std::string text(const JsonValue& obj, const char* key, const std::string& where,
                 std::optional<std::string> def) {
  if (!obj.has(key)) {
    if (def) return *def;
    fail(where, member(key) + " is missing");
  }
  JsonValue v = obj[key];
  if (!v.isString()) fail(where, member(key) + " must be a text");
  return v.asString();
}

double number(const JsonValue& obj, const char* key, const std::string& where,
              std::optional<double> def) {
  if (!obj.has(key)) {
    if (def) return *def;
    fail(where, member(key) + " is missing");
  }
  JsonValue v = obj[key];
  if (!v.isNumber()) fail(where, member(key) + " must be a number");
  double d = v.asDouble();
  if (!std::isfinite(d)) fail(where, member(key) + " must be a finite number");
  return d;
}

int wholeNumber(const JsonValue& obj, const char* key, const std::string& where,
                std::optional<int> def) {
  if (!obj.has(key)) {
    if (def) return *def;
    fail(where, member(key) + " is missing");
  }
  JsonValue v = obj[key];
  if (!v.isNumber()) fail(where, member(key) + " must be a whole number");
  double d = v.asDouble();
  // The range test must come before the cast, because converting a double outside int's range is
  // undefined. Both bounds are exact as doubles. 3.0 passes, while 2.5 fails because its floor is
  // 2.
  if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) {
    fail(where, member(key) + " must be a whole number");
  }
  return static_cast<int>(d);
}

bool flag(const JsonValue& obj, const char* key, const std::string& where,
          std::optional<bool> def) {
  if (!obj.has(key)) {
    if (def) return *def;
    fail(where, member(key) + " is missing");
  }
  JsonValue v = obj[key];
  if (v.type() != JsonValue::Type::Bool) fail(where, member(key) + " must be true or false");
  return v.asBool();
}

// When an optional member is absent, `out` keeps what the caller put there, so callers load it
// with their defaults first.
void numbers(const JsonValue& obj, const char* key, const std::string& where, size_t n, float* out,
             bool required) {
  if (!obj.has(key)) {
    if (required) fail(where, member(key) + " is missing");
    return;
  }
  JsonValue v = obj[key];
  bool ok = v.isArray() && v.size() == n;
  // `ok` is tested before the index, so no element is read from a value that is not an array or
  // has the wrong length. Checking all n before the copying loop means that a fault leaves `out`
  // unchanged.
  for (size_t i = 0; ok && i < n; ++i) ok = v[i].isNumber() && std::isfinite(v[i].asDouble());
  if (!ok) fail(where, member(key) + " must be " + std::to_string(n) + " numbers");
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(v[i].asDouble());
}

JsonValue array(const JsonValue& obj, const char* key, const std::string& where, bool required) {
  if (!obj.has(key)) {
    if (required) fail(where, member(key) + " is missing");
    return JsonValue();
  }
  JsonValue v = obj[key];
  if (!v.isArray()) fail(where, member(key) + " must be a list");
  return v;
}

}  // namespace eng::descriptor
