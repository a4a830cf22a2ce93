/*
 * Wraps an ordered JSON tree from nlohmann::json in cheap read-only values and turns its parse
 * failures into short messages with line and column. Parsing feeds the library's tree builder
 * through a subclass that limits nesting and records the first error; on success the tree is held
 * by a shared pointer, and each child value pairs that pointer with the address of its node.
 * Lookups and conversions do not fail: a missing member or an unsuitable type gives a null value
 * or a zero or empty result. The text helpers cut quoted input for error messages and escape
 * strings for documents written elsewhere.
 */
#include "engine/services/json.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/services/file_utils.h"

namespace eng {

using Json = nlohmann::ordered_json;

// A view into a parsed document: children share the document instead of copying subtrees.
struct JsonValue::Impl {
  // Keeps the whole tree alive while any value taken from it exists, so a child may outlive the
  // value it came from. `node` points into this tree and is valid just as long.
  std::shared_ptr<const Json> doc;
  const Json* node = nullptr;
};

namespace {

// A whole text holding one decimal number (surrounding blanks allowed).
bool parseNumberText(const std::string& text, double& out) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  // `end` stops at the first character that is not part of the number, so "12abc" leaves it at 'a'
  // and is refused below, while "12 " passes.
  const double v = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  // The finite test refuses "inf" and "nan", which strtod accepts, and "1e999", which overflows to
  // infinity.
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Converting a double outside the int range is undefined in C++, so the limits are tested before
// the cast. 1e20 gives INT_MAX and -2.7 gives -2.
int clampToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);  // truncates toward zero
}

void lineAndColumn(const std::string& text, size_t byte, size_t& line, size_t& column) {
  line = 1;
  column = 1;
  const size_t end = byte > 0 ? std::min(byte - 1, text.size()) : 0;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// The byte at which the nesting first exceeds `limit` (strings and comments skipped).
size_t depthLimitOffset(const std::string& text, size_t limit) {
  size_t depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // Brackets inside a string must not count. A backslash skips the byte after it, so an
      // escaped quote does not end the string.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      // find() lands on the '*'; the step below moves to the '/', and the loop then passes it. An
      // unclosed comment runs to the end of the text.
      i = text.find("*/", i + 2);
      if (i == std::string::npos) return text.size();
      ++i;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  return text.size();
}

// The reader's own reason without its "[json.exception...] parse error at ...: " prefix, and
// with the token it quotes ("last read: '...'") cut to an excerpt.
std::string shortReason(const std::string& what) {
  std::string reason = what;
  if (reason.rfind("[json.exception.", 0) == 0) {
    if (auto pos = reason.find("] "); pos != std::string::npos) reason = reason.substr(pos + 2);
  }
  if (reason.rfind("parse error", 0) == 0) {
    if (auto pos = reason.find(": "); pos != std::string::npos) reason = reason.substr(pos + 2);
  }
  const std::string marker = "last read: '";
  if (auto pos = reason.find(marker); pos != std::string::npos) {
    const size_t start = pos + marker.size();
    // Searched from the end, since the token may hold quotes itself. Text after that last quote is
    // dropped.
    const size_t end = reason.rfind('\'');
    const std::string token =
        end != std::string::npos && end >= start ? reason.substr(start, end - start) : "";
    reason = reason.substr(0, start) + textExcerpt(token) + "'";
  }
  return textExcerpt(reason, 200);
}

// The reader's DOM builder with a bound on nesting and the first error kept (with its byte
// position, which number overflows do not carry in their exception text).
struct BoundedSax : nlohmann::detail::json_sax_dom_parser<Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;
  // With false the base class does not throw on parse errors. The reader is a template over this
  // type, so the methods below hide the base ones without being virtual.
  explicit BoundedSax(Json& root) : Base(root, false) {}

  // The depth test comes first, so a container beyond the limit is never added to the tree.
  // Returning false stops the reader.
  bool start_object(std::size_t n) { return enter() && Base::start_object(n); }
  bool end_object() {
    --depth;
    return Base::end_object();
  }
  bool start_array(std::size_t n) { return enter() && Base::start_array(n); }
  bool end_array() {
    --depth;
    return Base::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t pos, const std::string&, const Exception& ex) {
    failed = true;
    position = pos;
    reason = shortReason(ex.what());
    return false;
  }

  bool enter() {
    // The 256th level is accepted and the 257th refused. No parse_error call follows such a stop,
    // so no position is recorded and parse() finds it by a scan of its own.
    if (++depth <= JsonValue::kMaxDepth) return true;
    failed = tooDeep = true;
    return false;
  }

  size_t depth = 0;
  bool failed = false;
  bool tooDeep = false;
  size_t position = 0;
  std::string reason;
};

}  // namespace

std::string textExcerpt(const std::string& text, size_t maxBytes) {
  // A text that fits is returned whole. A cut one can be up to three bytes longer than maxBytes
  // because of the dots.
  if (text.size() <= maxBytes) return text;
  size_t cut = maxBytes;
  // Back up over UTF-8 continuation bytes so that no character is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
  // For the bytes 61 C3 A9 62 and a maximum of 2, the cut falls on A9, the second byte of a
  // character, and moves back to 1, giving "a...".
  return text.substr(0, cut) + "...";
}

// An empty impl_ stands for null. Copies share the parsed tree, and a moved-from value reads as
// null.
JsonValue::JsonValue() = default;
JsonValue::~JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::JsonValue(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

bool JsonValue::parse(const std::string& text, JsonValue& out, std::string& error) {
  auto doc = std::make_shared<Json>();
  BoundedSax sax(*doc);
  bool ok = false;
  try {
    // Comments are allowed in data files and skipped.
    ok = Json::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, true, true);
  } catch (const std::exception& e) {
    // Only resource limits (an object or array too large to hold) end up here.
    sax.failed = true;
    sax.position = text.size();
    sax.reason = textExcerpt(e.what(), 120);
  }
  if (ok && !sax.failed) {
    auto impl = std::make_shared<Impl>();
    // Taken before the next line moves `doc` away and leaves it empty.
    impl->node = doc.get();
    impl->doc = std::move(doc);
    out = JsonValue(std::move(impl));
    error.clear();
    return true;
  }
  size_t byte = sax.position;
  std::string reason = sax.reason;
  if (sax.tooDeep) {
    // The scan gives an index from 0 and lineAndColumn expects a count from 1, hence the added 1.
    byte = depthLimitOffset(text, kMaxDepth) + 1;
    reason = "nested deeper than " + std::to_string(kMaxDepth) + " arrays or objects";
  }
  size_t line = 0, column = 0;
  lineAndColumn(text, byte, line, column);
  error = "JSON parse error at line " + std::to_string(line) + ", column " +
          std::to_string(column) + ": " + reason;
  out = JsonValue();
  return false;
}

JsonValue::Type JsonValue::type() const {
  if (!impl_) return Type::Null;
  switch (impl_->node->type()) {
    case Json::value_t::boolean:
      return Type::Bool;
    // The library stores a whole number with a minus sign as integer and one without as unsigned,
    // so both cases are needed. A whole number too large for 64 bits becomes a float and reads as
    // Double.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return Type::Int;
    case Json::value_t::number_float:
      return Type::Double;
    case Json::value_t::string:
      return Type::String;
    case Json::value_t::array:
      return Type::Array;
    case Json::value_t::object:
      return Type::Object;
    default:
      return Type::Null;
  }
}

size_t JsonValue::size() const {
  if (!impl_) return 0;
  const Json& n = *impl_->node;
  return n.is_array() || n.is_object() ? n.size() : 0;
}

JsonValue JsonValue::operator[](size_t i) const {
  if (!impl_ || !impl_->node->is_array() || i >= impl_->node->size()) return JsonValue();
  auto impl = std::make_shared<Impl>();
  impl->doc = impl_->doc;
  // The tree is const once parsed, so the address of a child stays valid for as long as `doc` is
  // held.
  impl->node = &(*impl_->node)[i];
  return JsonValue(std::move(impl));
}

bool JsonValue::has(const std::string& key) const {
  return impl_ && impl_->node->is_object() && impl_->node->contains(key);
}

JsonValue JsonValue::operator[](const std::string& key) const {
  if (!impl_ || !impl_->node->is_object()) return JsonValue();
  // Object members are kept in document order and searched one after another, so a lookup costs
  // time in proportion to the member count. A single lookup here also spares callers a has()
  // first.
  auto it = impl_->node->find(key);
  if (it == impl_->node->end()) return JsonValue();
  auto impl = std::make_shared<Impl>();
  impl->doc = impl_->doc;
  impl->node = &*it;
  return JsonValue(std::move(impl));
}

std::vector<std::string> JsonValue::keys() const {
  std::vector<std::string> out;
  if (!impl_ || !impl_->node->is_object()) return out;
  for (auto it = impl_->node->begin(); it != impl_->node->end(); ++it) out.push_back(it.key());
  return out;
}

int JsonValue::asInt() const {
  if (!impl_) return 0;
  const Json& n = *impl_->node;
  switch (n.type()) {
    case Json::value_t::number_integer: {
      const auto v = n.get<int64_t>();
      // Clamped in 64 bits before narrowing, so -3000000000 gives INT_MIN instead of a wrapped
      // value.
      return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    }
    case Json::value_t::number_unsigned: {
      const auto v = n.get<uint64_t>();
      return v > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
    }
    default:
      // Floats, strings and bools go through the double conversion: "3.9" becomes 3.9 and then 3,
      // and true becomes 1.
      return clampToInt(asDouble());
  }
}

double JsonValue::asDouble() const {
  if (!impl_) return 0.0;
  const Json& n = *impl_->node;
  switch (n.type()) {
    case Json::value_t::boolean:
      return n.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::number_integer:
      return static_cast<double>(n.get<int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(n.get<uint64_t>());
    case Json::value_t::number_float:
      return n.get<double>();
    case Json::value_t::string: {
      double v = 0.0;
      return parseNumberText(n.get_ref<const std::string&>(), v) ? v : 0.0;
    }
    default:
      return 0.0;
  }
}

std::string JsonValue::asString() const {
  if (!impl_) return {};
  const Json& n = *impl_->node;
  switch (n.type()) {
    case Json::value_t::string:
      return n.get<std::string>();
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Gives the JSON spelling, such as true or 1.5. Strings are returned above without quotes or
      // escapes.
      return n.dump();
    default:
      return {};
  }
}

bool JsonValue::asBool() const {
  if (!impl_) return false;
  const Json& n = *impl_->node;
  if (n.is_boolean()) return n.get<bool>();
  // Other strings count by their number: "2" is true, while "0" and "yes" are false.
  if (n.is_string() && n.get_ref<const std::string&>() == "true") return true;
  return asDouble() != 0.0;
}

std::string JsonValue::dump() const {
  if (!impl_) return "null";
  // The replace handler writes a substitution character for malformed UTF-8, where the default
  // would throw.
  return impl_->node->dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string jsonEscape(const std::string& text) {
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 8);
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
    // characters below; the unsigned copy prevents that.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4u];
          out += kHex[c & 0xfu];
        } else {
          out += ch;  // UTF-8 bytes pass unchanged
        }
    }
  }
  return out;
}

bool JsonValue::parseFile(const std::string& name, JsonValue& out, std::string& error) {
  // Cleared first, so a missing file also leaves `out` null, as a failed parse does.
  out = JsonValue();
  auto text = FileUtils::shared().getStringFromFile(name);
  if (!text) {
    error = "\"" + name + "\": file not found";
    return false;
  }
  if (parse(*text, out, error)) return true;
  error = "\"" + name + "\": " + error;
  return false;
}

}  // namespace eng
