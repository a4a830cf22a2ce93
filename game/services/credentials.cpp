/*
 * Puts the account's credentials on a request and makes passwords for new accounts.
 */
#include "game/services/credentials.h"

#include <algorithm>
#include <random>

namespace online {

std::string basicAuthorization(const std::string& username, const std::string& password) {
  return basicAuthorizationHeader(username, password);
}

void authorize(eng::HttpRequest& request, const std::string& username,
               const std::string& password) {
  if (username.empty()) return;
  auto& headers = request.headers;
  // Erases each line starting with "Authorization:", so the one added below is the only one; the
  // match is case-sensitive.
  headers.erase(
      std::remove_if(headers.begin(), headers.end(),
                     [](const std::string& h) { return h.rfind("Authorization:", 0) == 0; }),
      headers.end());
  headers.push_back(basicAuthorization(username, password));
}

std::string newAccountPassword() {
  // Leaves out I, O, l, 0 and 1, which are easily confused when read.
  static const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  const size_t n = std::char_traits<char>::length(alphabet);
  std::random_device device;
  // Both bounds are inclusive, hence n - 1.
  std::uniform_int_distribution<size_t> pick(0, n - 1);
  std::string password;
  for (int i = 0; i < 24; ++i) password += alphabet[pick(device)];
  return password;
}

}  // namespace online
