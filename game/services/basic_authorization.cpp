/*
 * Joins user name and password with a colon and encodes them as base64, three bytes to four
 * digits; "a:b" becomes "YTpi".
 */
#include "game/services/basic_authorization.h"

#include <cstdint>

namespace online {

namespace {

std::string base64(const std::string& in) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    const size_t n = in.size() - i < 3 ? in.size() - i : 3;
    // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 names, from spreading sign bits over
    // the rest of v.
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << 16;
    if (n > 1) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[i + 1])) << 8;
    if (n > 2) v |= static_cast<unsigned char>(in[i + 2]);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    // One leftover byte ends in "==", two in "=".
    out += n > 1 ? digits[(v >> 6) & 63] : '=';
    out += n > 2 ? digits[v & 63] : '=';
  }
  return out;
}

}  // namespace

std::string basicAuthorizationHeader(const std::string& username, const std::string& password) {
  return "Authorization: Basic " + base64(username + ":" + password);
}

}  // namespace online
