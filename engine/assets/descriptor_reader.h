#pragma once
// Checked reading of the JSON asset descriptors. A fault stops the read with one message that
// says where it is ("frame 3 (\"head_x.png\"): \"rect\" must be 4 numbers"); the loaders put
// the file name in front and keep nothing of a faulty file.

#include <optional>
#include <string>

#include "engine/core/geometry.h"
#include "engine/services/json.h"

namespace eng::descriptor {

struct Fault {
  std::string message;
};

// Throws Fault with `where` + ": " + message (or just message when `where` is empty).
[[noreturn]] void fail(const std::string& where, const std::string& message);

// The whole text as a JSON object.
JsonValue parseObject(const std::string& text);

// Members by type. A required member that is absent is a fault; an optional one gives `def`.
// Numbers must be JSON numbers (not texts), whole numbers must have no fraction.
std::string text(const JsonValue& obj, const char* key, const std::string& where,
                 std::optional<std::string> def = std::nullopt);
double number(const JsonValue& obj, const char* key, const std::string& where,
              std::optional<double> def = std::nullopt);
int wholeNumber(const JsonValue& obj, const char* key, const std::string& where,
                std::optional<int> def = std::nullopt);
bool flag(const JsonValue& obj, const char* key, const std::string& where,
          std::optional<bool> def = std::nullopt);
// A JSON array of exactly n numbers.
void numbers(const JsonValue& obj, const char* key, const std::string& where, size_t n, float* out,
             bool required);
JsonValue array(const JsonValue& obj, const char* key, const std::string& where, bool required);

std::string quoted(const std::string& s);

}  // namespace eng::descriptor
