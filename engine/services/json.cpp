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
  const double v = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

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

}  // namespace

JsonValue::JsonValue() = default;
JsonValue::~JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::JsonValue(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

bool JsonValue::parse(const std::string& text, JsonValue& out, std::string& error) {
  try {
    // Comments are allowed in data files and skipped.
    auto doc = std::make_shared<const Json>(Json::parse(text, nullptr, true, true));
    auto impl = std::make_shared<Impl>();
    impl->node = doc.get();
    impl->doc = std::move(doc);
    out = JsonValue(std::move(impl));
    error.clear();
    return true;
  } catch (const Json::parse_error& e) {
    size_t line = 0, column = 0;
    lineAndColumn(text, e.byte, line, column);
    // nlohmann's text starts with "[json.exception.parse_error.N] parse error at ...: ";
    // keep only the reason after the last ": " of its prefix.
    std::string reason = e.what();
    if (auto pos = reason.find(": "); pos != std::string::npos) reason = reason.substr(pos + 2);
    error = "JSON parse error at line " + std::to_string(line) + ", column " +
            std::to_string(column) + ": " + reason;
  } catch (const std::exception& e) {
    error = std::string("JSON parse error: ") + e.what();
  }
  out = JsonValue();
  return false;
}

JsonValue::Type JsonValue::type() const {
  if (!impl_) return Type::Null;
  switch (impl_->node->type()) {
    case Json::value_t::boolean:
      return Type::Bool;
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
  impl->node = &(*impl_->node)[i];
  return JsonValue(std::move(impl));
}

bool JsonValue::has(const std::string& key) const {
  return impl_ && impl_->node->is_object() && impl_->node->contains(key);
}

JsonValue JsonValue::operator[](const std::string& key) const {
  if (!impl_ || !impl_->node->is_object()) return JsonValue();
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
      return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    }
    case Json::value_t::number_unsigned: {
      const auto v = n.get<uint64_t>();
      return v > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
    }
    default:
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
      return n.dump();
    default:
      return {};
  }
}

bool JsonValue::asBool() const {
  if (!impl_) return false;
  const Json& n = *impl_->node;
  if (n.is_boolean()) return n.get<bool>();
  if (n.is_string() && n.get_ref<const std::string&>() == "true") return true;
  return asDouble() != 0.0;
}

std::string JsonValue::dump() const {
  if (!impl_) return "null";
  return impl_->node->dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string jsonEscape(const std::string& text) {
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 8);
  for (const char ch : text) {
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
