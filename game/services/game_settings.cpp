#include "game/services/game_settings.h"

#include <cctype>

#include "engine/services/http_client.h"
#include "engine/services/settings_store.h"

namespace {

struct Overrides {
  std::optional<std::string> serverBaseUrl, placeholderEmail, placeholderPassword,
      serverAccountPassword;
};

Overrides& overrides() {
  static Overrides o;
  return o;
}

std::string resolve(const std::optional<std::string>& set, const char* key, const char* fallback) {
  if (set) return *set;
  if (eng::SettingsStore::hasShared()) {
    std::string stored = eng::SettingsStore::shared().getString(key);
    if (!stored.empty()) return stored;
  }
  return fallback;
}

// A positive stored number, else the fallback.
long resolveMs(const char* key, long fallback) {
  if (!eng::SettingsStore::hasShared()) return fallback;
  long stored = eng::SettingsStore::shared().getInt(key);
  return stored > 0 ? stored : fallback;
}

}  // namespace

long GameSettings::httpConnectTimeoutMs() {
  return resolveMs(kHttpConnectTimeoutKey, kDefaultHttpConnectTimeoutMs);
}

long GameSettings::httpTotalTimeoutMs() {
  return resolveMs(kHttpTotalTimeoutKey, kDefaultHttpTotalTimeoutMs);
}

long GameSettings::httpMaxBodyBytes() {
  return resolveMs(kHttpMaxBodyBytesKey, kDefaultHttpMaxBodyBytes);
}

void GameSettings::applyHttpTimeouts() {
  eng::HttpClient::shared().setTimeouts(httpConnectTimeoutMs(), httpTotalTimeoutMs());
  eng::HttpClient::shared().setMaxBodyBytes(static_cast<size_t>(httpMaxBodyBytes()));
}

std::string GameSettings::serverBaseUrl() {
  std::string url = resolve(overrides().serverBaseUrl, kServerBaseUrlKey, kDefaultServerBaseUrl);
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::optional<std::string> GameSettings::checkServerUrl(const std::string& url,
                                                        std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = "server address \"" + url + "\": " + why;
    return std::nullopt;
  };
  std::string rest;
  if (url.rfind("http://", 0) == 0) {
    rest = url.substr(7);
  } else if (url.rfind("https://", 0) == 0) {
    rest = url.substr(8);
  } else {
    return fail("must start with http:// or https://");
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty()) return fail("has no host");
  std::string host = rest, port;
  if (rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) return fail("has an unclosed [");
    host = rest.substr(0, close + 1);
    for (char c : host.substr(1, host.size() - 2))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
        return fail("has a bad IPv6 host");
    std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return fail("has text after the host");
      port = after.substr(1);
    }
  } else {
    size_t colon = rest.find(':');
    if (colon != std::string::npos) {
      host = rest.substr(0, colon);
      port = rest.substr(colon + 1);
    }
    if (host.empty() || host.size() > 253) return fail("has no valid host");
    for (char c : host)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
        return fail("has a character a host name cannot hold");
  }
  if (!port.empty() || rest.find(':') != std::string::npos) {
    if (rest[0] != '[' && port.empty()) return fail("has an empty port");
    if (!port.empty()) {
      if (port.size() > 5) return fail("has a port above 65535");
      for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c)))
          return fail("has a port that is not a number");
      const long n = std::stol(port);
      if (n < 1 || n > 65535) return fail("has a port outside 1..65535");
    }
  }
  return url.back() == '/' ? url.substr(0, url.size() - 1) : url;
}

std::string GameSettings::placeholderEmail() {
  return resolve(overrides().placeholderEmail, kPlaceholderEmailKey, kDefaultPlaceholderEmail);
}

std::string GameSettings::placeholderPassword() {
  return resolve(overrides().placeholderPassword, kPlaceholderPasswordKey,
                 kDefaultPlaceholderPassword);
}

std::string GameSettings::serverAccountPassword() {
  return resolve(overrides().serverAccountPassword, kServerAccountPasswordKey,
                 kDefaultServerAccountPassword);
}

std::string GameSettings::configuredServerAccountPassword() {
  return resolve(overrides().serverAccountPassword, kServerAccountPasswordKey, "");
}

void GameSettings::setServerBaseUrl(std::optional<std::string> v) {
  overrides().serverBaseUrl = std::move(v);
}
void GameSettings::setPlaceholderEmail(std::optional<std::string> v) {
  overrides().placeholderEmail = std::move(v);
}
void GameSettings::setPlaceholderPassword(std::optional<std::string> v) {
  overrides().placeholderPassword = std::move(v);
}
void GameSettings::setServerAccountPassword(std::optional<std::string> v) {
  overrides().serverAccountPassword = std::move(v);
}
void GameSettings::resetOverrides() { overrides() = Overrides{}; }
