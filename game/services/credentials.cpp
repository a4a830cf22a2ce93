#include "game/services/credentials.h"

#include <algorithm>
#include <random>

namespace online {

std::string base64(const std::string& bytes) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += table[v >> 18 & 63];
    out += table[v >> 12 & 63];
    out += table[v >> 6 & 63];
    out += table[v & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += table[v >> 18 & 63];
    out += table[v >> 12 & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned v =
        static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += table[v >> 18 & 63];
    out += table[v >> 12 & 63];
    out += table[v >> 6 & 63];
    out += '=';
  }
  return out;
}

std::string basicAuthorization(const std::string& username, const std::string& password) {
  return "Authorization: Basic " + base64(username + ":" + password);
}

void authorize(eng::HttpRequest& request, const std::string& username,
               const std::string& password) {
  if (username.empty()) return;
  auto& headers = request.headers;
  headers.erase(
      std::remove_if(headers.begin(), headers.end(),
                     [](const std::string& h) { return h.rfind("Authorization:", 0) == 0; }),
      headers.end());
  headers.push_back(basicAuthorization(username, password));
}

std::string newAccountPassword() {
  static const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  const size_t n = std::char_traits<char>::length(alphabet);
  std::random_device device;
  std::uniform_int_distribution<size_t> pick(0, n - 1);
  std::string password;
  for (int i = 0; i < 24; ++i) password += alphabet[pick(device)];
  return password;
}

}  // namespace online
