#pragma once
// Configuration values with their shipped defaults. A value set with a setter wins; otherwise a
// non-empty settings-store entry under the key named below; otherwise the default.

#include <optional>
#include <string>

#include "game/model/user_profile.h"

class GameSettings {
 public:
  // Store keys of the overrides.
  static constexpr const char* kServerBaseUrlKey = "config.serverBaseUrl";
  static constexpr const char* kPlaceholderEmailKey = "config.placeholderEmail";
  static constexpr const char* kPlaceholderPasswordKey = "config.placeholderPassword";
  static constexpr const char* kServerAccountPasswordKey = "config.serverAccountPassword";
  static constexpr const char* kHttpConnectTimeoutKey = "config.httpConnectTimeoutMs";
  static constexpr const char* kHttpTotalTimeoutKey = "config.httpTotalTimeoutMs";
  static constexpr const char* kHttpMaxBodyBytesKey = "config.httpMaxBodyBytes";

  // "embedded": the game starts its own server on loopback, with its store in the data folder.
  static constexpr const char* kEmbeddedServer = "embedded";
  static constexpr const char* kDefaultServerBaseUrl = kEmbeddedServer;
  static constexpr const char* kDefaultPlaceholderEmail = UserProfile::kDefaultEmail;
  static constexpr const char* kDefaultPlaceholderPassword = "unset_logincode";
  static constexpr const char* kDefaultServerAccountPassword = "blank_signincode";
  static constexpr long kDefaultHttpConnectTimeoutMs = 5000;
  static constexpr long kDefaultHttpTotalTimeoutMs = 15000;
  // Server answers are a few documents; 4 MiB leaves room for a long roster many times over.
  static constexpr long kDefaultHttpMaxBodyBytes = 4L << 20;

  // Scheme, host and port, without a trailing slash (one is dropped if given); "embedded" until
  // the application has started its embedded server and set that server's address.
  static std::string serverBaseUrl();
  static bool isEmbeddedServer() { return serverBaseUrl() == kEmbeddedServer; }
  // A server address the game accepts: "http://" or "https://", a host of letters, digits,
  // dots and hyphens (or an IPv4 address, or [IPv6]), an optional port 1..65535, nothing after
  // it but one optional "/". Returns it without the slash, or nothing with `error` set.
  static std::optional<std::string> checkServerUrl(const std::string& url, std::string* error);
  // E-mail of a profile made from defaults.
  static std::string placeholderEmail();
  // Password of a new account's starter profile.
  static std::string placeholderPassword();
  // Password given to an account first created on the server at login.
  static std::string serverAccountPassword();
  // The same, only when an operator has set one (a setter or the store); empty otherwise, and
  // each new account then gets its own random password made on the device.
  static std::string configuredServerAccountPassword();
  // Time-outs of server requests in milliseconds (a stored value must be a positive number).
  static long httpConnectTimeoutMs();
  static long httpTotalTimeoutMs();
  // Longest server answer body taken in, in bytes (a stored value must be a positive number).
  static long httpMaxBodyBytes();
  // Hands the time-outs and the answer size cap to the HTTP client.
  static void applyHttpTimeouts();

  static void setServerBaseUrl(std::optional<std::string> value);
  static void setPlaceholderEmail(std::optional<std::string> value);
  static void setPlaceholderPassword(std::optional<std::string> value);
  static void setServerAccountPassword(std::optional<std::string> value);
  // Drops every value set with a setter.
  static void resetOverrides();
};
