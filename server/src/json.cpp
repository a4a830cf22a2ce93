/*
 * Reads and writes JSON text. A recursive-descent Parser moves a single position through the input
 * and builds a Json tree, and the writer turns such a tree back into compact text; the string
 * reader can also be used alone on a literal inside a larger text. A failure returns false
 * straight up through the callers, so the first message and the position where it arose survive.
 * The reader and validUtf8() share one UTF-8 check.
 */
#include "server/src/json.h"

#include <charconv>

namespace longgu::server {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not valid.
size_t utf8Length(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n = 0;
  uint32_t cp = 0;
  // C0 and C1 are left out because they could only start overlong two-byte forms.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned char d = byte(i + k);
    if ((d & 0xC0) != 0x80) return 0;
    // For the euro sign, E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (d & 0x3F);
  }
  // A value that would fit a shorter sequence is overlong, such as E0 80 80, which gives 0; F4 90
  // 80 80 gives 0x110000, above the last code point.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  return n;
}

// The inverse of the decoding in utf8Length: 0x20AC gives E2 82 AC. It does not check cp, so the
// caller must keep out surrogates and values above 0x10FFFF, as string() does.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads exactly four hex digits of either case, so "20ac" gives 0x20AC. On failure out may hold a
// partial value.
bool hex4(std::string_view s, size_t pos, uint32_t& out) {
  if (pos + 4 > s.size()) return false;
  out = 0;
  for (size_t k = 0; k < 4; ++k) {
    char c = s[pos + k];
    out <<= 4;
    if (c >= '0' && c <= '9')
      out |= static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      out |= static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      out |= static_cast<uint32_t>(c - 'A' + 10);
    else
      return false;
  }
  return true;
}

// Works on text it does not own, which must outlive it. pos_ is the next unread byte, and on
// success each parsing method leaves it just after what it consumed.
class Parser {
 public:
  Parser(std::string_view text, int maxDepth) : s_(text), maxDepth_(maxDepth) {}

  bool parseDocument(Json& out, std::string& error) {
    skipSpace();
    if (!value(out, 0)) {
      error = error_ + " at byte " + std::to_string(pos_);
      return false;
    }
    skipSpace();
    if (pos_ != s_.size()) {
      error = "unexpected bytes after the value at byte " + std::to_string(pos_);
      return false;
    }
    return true;
  }

  // Starts at the opening quote and ends after the closing one. out receives the decoded text and
  // may be left partly filled on failure.
  bool string(std::string& out) {
    if (pos_ >= s_.size() || s_[pos_] != '"') return fail("expected a string");
    ++pos_;
    out.clear();
    while (true) {
      if (pos_ >= s_.size()) return fail("unterminated string");
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return fail("control character in a string");
      if (c == '\\') {
        if (++pos_ >= s_.size()) return fail("unterminated escape");
        char e = s_[pos_++];
        switch (e) {
          case '"':
            out += '"';
            break;
          case '\\':
            out += '\\';
            break;
          case '/':
            out += '/';
            break;
          case 'b':
            out += '\b';
            break;
          case 'f':
            out += '\f';
            break;
          case 'n':
            out += '\n';
            break;
          case 'r':
            out += '\r';
            break;
          case 't':
            out += '\t';
            break;
          case 'u': {
            uint32_t cp = 0;
            if (!hex4(s_, pos_, cp)) return fail("bad \\u escape");
            pos_ += 4;
            if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone low surrogate");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              uint32_t low = 0;
              if (pos_ + 1 >= s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u' ||
                  !hex4(s_, pos_ + 2, low) || low < 0xDC00 || low > 0xDFFF)
                return fail("lone high surrogate");
              pos_ += 6;
              // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, cp);
            break;
          }
          default:
            return fail("bad escape");
        }
        continue;
      }
      size_t n = utf8Length(s_, pos_);
      if (n == 0) return fail("invalid UTF-8");
      out.append(s_.substr(pos_, n));
      pos_ += n;
    }
  }

  size_t pos() const { return pos_; }
  void setPos(size_t p) { pos_ = p; }
  const std::string& error() const { return error_; }

 private:
  bool fail(const char* what) {
    error_ = what;
    return false;
  }

  void skipSpace() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }

  bool literal(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return fail("unexpected token");
    pos_ += word.size();
    return true;
  }

  // Checks the JSON grammar and keeps the text without converting it. value() sends everything it
  // does not recognise here, so a stray letter is reported as a bad number.
  bool number(Json& out) {
    size_t start = pos_;
    if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
    if (pos_ >= s_.size()) return fail("bad number");
    // A leading 0 ends the integer part, so "01" leaves the 1 unread and the caller refuses it.
    if (s_[pos_] == '0') {
      ++pos_;
    } else if (s_[pos_] >= '1' && s_[pos_] <= '9') {
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    } else {
      return fail("bad number");
    }
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      size_t d = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      if (d == pos_) return fail("bad number");
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      size_t d = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      if (d == pos_) return fail("bad number");
    }
    if (pos_ - start > 40) return fail("number too long");
    out.type = Json::Type::Number;
    out.text = std::string(s_.substr(start, pos_ - start));
    return true;
  }

  // out must be a fresh Json: members and items are appended, and false relies on the default of
  // boolean. depth counts the containers around this value, so with a limit of 8 the ninth nested
  // container is refused while a scalar inside the eighth is accepted.
  bool value(Json& out, int depth) {
    if (pos_ >= s_.size()) return fail("unexpected end");
    char c = s_[pos_];
    if (c == '{' || c == '[') {
      if (depth >= maxDepth_) return fail("nested too deeply");
      ++pos_;
      skipSpace();
      const char close = c == '{' ? '}' : ']';
      out.type = c == '{' ? Json::Type::Object : Json::Type::Array;
      // Only here may the closing bracket come without an element before it, so a trailing comma
      // as in [1,] is refused.
      if (pos_ < s_.size() && s_[pos_] == close) {
        ++pos_;
        return true;
      }
      while (true) {
        if (c == '{') {
          std::string key;
          if (!string(key)) return false;
          if (out.find(key)) return fail("duplicate member name");
          skipSpace();
          if (pos_ >= s_.size() || s_[pos_] != ':') return fail("expected ':'");
          ++pos_;
          skipSpace();
          Json member;
          if (!value(member, depth + 1)) return false;
          out.members.emplace_back(std::move(key), std::move(member));
        } else {
          Json item;
          if (!value(item, depth + 1)) return false;
          out.items.push_back(std::move(item));
        }
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == ',') {
          ++pos_;
          skipSpace();
          continue;
        }
        if (pos_ < s_.size() && s_[pos_] == close) {
          ++pos_;
          return true;
        }
        return fail(c == '{' ? "expected ',' or '}'" : "expected ',' or ']'");
      }
    }
    if (c == '"') {
      out.type = Json::Type::String;
      return string(out.text);
    }
    if (c == 't') {
      out.type = Json::Type::Bool;
      out.boolean = true;
      return literal("true");
    }
    if (c == 'f') {
      out.type = Json::Type::Bool;
      return literal("false");
    }
    if (c == 'n') {
      out.type = Json::Type::Null;
      return literal("null");
    }
    return number(out);
  }

  std::string_view s_;
  size_t pos_ = 0;
  int maxDepth_;
  std::string error_;
};

}  // namespace

// Linear search; the pointer leads into members and must not be used once that vector changes. A
// value with no members gives null whatever its type.
const Json* Json::find(std::string_view key) const {
  for (const auto& m : members)
    if (m.first == key) return &m.second;
  return nullptr;
}

bool parseJson(std::string_view text, Json& out, std::string& error, int maxDepth) {
  // value() needs a fresh target; after a failure out may hold the part read so far.
  out = Json();
  Parser p(text, maxDepth);
  return p.parseDocument(out, error);
}

bool parseJsonString(std::string_view text, size_t& pos, std::string& out, std::string& error) {
  // The depth limit plays no part, as only string() is called. pos changes on success only.
  Parser p(text, 1);
  p.setPos(pos);
  if (!p.string(out)) {
    error = p.error();
    return false;
  }
  pos = p.pos();
  return true;
}

bool jsonInteger(const Json& value, int64_t& out) {
  if (value.type != Json::Type::Number) return false;
  const std::string& t = value.text;
  if (t.find_first_of(".eE") != std::string::npos) return false;
  // Overflow is reported in ec, so 9223372036854775807 passes and 9223372036854775808 does not;
  // the end check demands that the entire text was used.
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && ptr == t.data() + t.size();
}

std::string jsonQuote(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char ch : text) {
    // Unsigned, because where char is signed a UTF-8 byte would be negative, pass the c < 0x20
    // test and be escaped.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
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
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

// Recurses as deep as the tree, which parseJson limits for the values it makes. Numbers are
// written as their stored text, so 1.50 stays 1.50.
std::string writeJson(const Json& v) {
  switch (v.type) {
    case Json::Type::Null:
      return "null";
    case Json::Type::Bool:
      return v.boolean ? "true" : "false";
    case Json::Type::Number:
      return v.text;
    case Json::Type::String:
      return jsonQuote(v.text);
    case Json::Type::Array: {
      std::string out = "[";
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i) out += ',';
        out += writeJson(v.items[i]);
      }
      return out + "]";
    }
    case Json::Type::Object: {
      std::string out = "{";
      for (size_t i = 0; i < v.members.size(); ++i) {
        if (i) out += ',';
        out += jsonQuote(v.members[i].first);
        out += ':';
        out += writeJson(v.members[i].second);
      }
      return out + "}";
    }
  }
  return "null";
}

// Steps one sequence at a time and stops at the first bad one; an empty text is valid.
bool validUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8Length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace longgu::server
