// The JSON facade: any text parses or fails with a short located error; what parses dumps to a
// text that parses to the same dump, and every conversion of every value is defined.
#include "engine/services/json.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

void walk(const eng::JsonValue& v, int depth) {
  (void)v.asInt();
  (void)v.asDouble();
  (void)v.asString();
  (void)v.asBool();
  if (depth > 4) return;
  for (size_t i = 0; i < v.size() && i < 8; ++i) walk(v[i], depth + 1);
  for (const std::string& k : v.keys()) walk(v[k], depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  eng::JsonValue v;
  std::string error;
  if (!eng::JsonValue::parse(text, v, error)) {
    fuzz::check(error.rfind("JSON parse error at line ", 0) == 0,
                "error without a place: " + error);
    fuzz::check(error.size() < 400, "error text of " + std::to_string(error.size()) + " bytes");
    fuzz::check(v.isNull(), "a failed parse left a value");
    return 0;
  }
  walk(v, 0);
  const std::string once = v.dump();
  eng::JsonValue again;
  // Invalid UTF-8 inside strings is replaced by the dump, so the text always parses back.
  fuzz::check(eng::JsonValue::parse(once, again, error), "a dump does not parse: " + error);
  fuzz::check(again.dump() == once, "dump is not stable");
  (void)eng::jsonEscape(text);
  (void)eng::textExcerpt(text, size % 64);
  return 0;
}
