// The server setting: "embedded" by default, or the address of a standalone server.
#include <gtest/gtest.h>

#include "../data/game_test_env.h"
#include "game/services/game_settings.h"

namespace {

// Checks which server address is in force, from the embedded default through a stored one to one
// set in code, and which addresses are accepted at all.
class ServerSettingTest : public gametest::GameTestEnv {};

TEST_F(ServerSettingTest, EmbeddedByDefaultAndOverridable) {
  EXPECT_TRUE(GameSettings::isEmbeddedServer());
  store().setString(GameSettings::kServerBaseUrlKey, "http://10.0.0.5:9000/");
  EXPECT_EQ(GameSettings::serverBaseUrl(), "http://10.0.0.5:9000");
  // The stored address is still there, but the one set in code takes precedence.
  GameSettings::setServerBaseUrl("http://127.0.0.1:4000");
  EXPECT_EQ(GameSettings::serverBaseUrl(), "http://127.0.0.1:4000");
  EXPECT_FALSE(GameSettings::isEmbeddedServer());
}

TEST_F(ServerSettingTest, CheckServerUrl) {
  // Pairs of input and accepted result. The port may be left out, an IPv6 host stands in brackets,
  // and a single trailing slash is removed.
  const std::pair<const char*, const char*> good[] = {
      {"http://127.0.0.1:8642", "http://127.0.0.1:8642"},
      {"https://game.example.org/", "https://game.example.org"},
      {"http://[::1]:80", "http://[::1]:80"},
      {"http://localhost", "http://localhost"}};
  for (const auto& [in, out] : good) {
    std::string error;
    EXPECT_EQ(GameSettings::checkServerUrl(in, &error), std::optional<std::string>(out))
        << in << ": " << error;
  }
  // Ports 0 and 65536 lie just outside the range 1 to 65535. A path, a query or a user name is
  // refused too, and every refusal must come with an error text.
  for (const char* bad : {"", "embedded2", "ftp://x", "file:///etc/passwd", "http://", "http://a b",
                          "http://x:0", "http://x:65536", "http://x:", "http://x/db", "http://x?y",
                          "http://x:80x", "http://user@x", "http://[::1", "http://[::1]x"}) {
    std::string error;
    EXPECT_FALSE(GameSettings::checkServerUrl(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
