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

  static constexpr const char* kDefaultServerBaseUrl = "http://127.0.0.1:8642";
  static constexpr const char* kDefaultPlaceholderEmail = UserProfile::kDefaultEmail;
  static constexpr const char* kDefaultPlaceholderPassword = "unset_logincode";
  static constexpr const char* kDefaultServerAccountPassword = "blank_signincode";
  static constexpr long kDefaultHttpConnectTimeoutMs = 5000;
  static constexpr long kDefaultHttpTotalTimeoutMs = 15000;
  // Server answers are a few documents; 4 MiB leaves room for a long roster many times over.
  static constexpr long kDefaultHttpMaxBodyBytes = 4L << 20;

  // Scheme, host and port, without a trailing slash (one is dropped if given).
  static std::string serverBaseUrl();
  // E-mail of a profile made from defaults.
  static std::string placeholderEmail();
  // Password of a new account's starter profile.
  static std::string placeholderPassword();
  // Password given to an account first created on the server at login.
  static std::string serverAccountPassword();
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
