/*
 * Resolves each configuration value when it is asked for, so a change to an override or to the
 * store shows at the next call. Texts look at the setter's value, then the settings store, then
 * the default; the numeric limits have no setter and start at the store. The HTTP client is the
 * exception: it gets its limits only when applyHttpTimeouts() runs.
 */
#include "game/services/game_settings.h"

#include "engine/services/http_client.h"
#include "engine/services/settings_store.h"

namespace {

// An empty optional means not set, which differs from a set but empty text.
struct Overrides {
  std::optional<std::string> serverBaseUrl, placeholderEmail, placeholderPassword,
      serverAccountPassword;
};

Overrides& overrides() {
  // Created on first use, so a setter called during static initialisation still finds it.
  static Overrides o;
  return o;
}

std::string resolve(const std::optional<std::string>& set, const char* key, const char* fallback) {
  // A set value wins even when it is empty, while an empty stored text falls through to the
  // default.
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
  // With a fallback of 5000, a stored 800 gives 800, and a stored 0 or -1 gives 5000. There is no
  // upper limit.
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
  // resolveMs() yields a positive number here, so the cast to an unsigned type cannot wrap.
  eng::HttpClient::shared().setMaxBodyBytes(static_cast<size_t>(httpMaxBodyBytes()));
}

std::string GameSettings::serverBaseUrl() {
  // Every trailing slash is dropped from whichever source won: "host//" becomes "host", and a text
  // of slashes alone becomes empty.
  std::string url = resolve(overrides().serverBaseUrl, kServerBaseUrlKey, kDefaultServerBaseUrl);
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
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

// Passing nullopt clears this one override and brings the stored value or default back.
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
// Stored settings are left untouched.
void GameSettings::resetOverrides() { overrides() = Overrides{}; }
