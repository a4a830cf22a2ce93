// The login screen drawn offscreen at 1366 x 768 with placeholder art: the server list, the
// entrance and the overlay where a player sees them. LONGGU_LOGIN_PNG=path writes the frame
// (the picture in docs/screens/ is made this way), LONGGU_SERVERS_PNG the open server list.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ui/widget.h"
#include "game/screens/login/loading.h"
#include "game/screens/login/login.h"
#include "tests/game/ui/ui_test_env.h"
#ifdef LONGGU_HAVE_SDL
#include "engine/backend/sdl/offscreen_renderer.h"
#endif

namespace {

class LoginScreen : public gametest::UiTestEnv {};

#ifdef LONGGU_HAVE_SDL
TEST_F(LoginScreen, DrawsAt1366x768) {
  driver->director().setWindowSize({1366, 768});
  eng::sdl::OffscreenRenderer off(1366, 768);
  if (!off.ok()) GTEST_SKIP() << off.error();
  driver->director().runWithScene(Loading::scene());
  driver->stepSeconds(2.5);
  off.render(driver->director());
  if (const char* png = std::getenv("LONGGU_LOGIN_PNG")) {
    EXPECT_TRUE(off.savePng(png));
  }
  ASSERT_TRUE(driver->tapWidget("database_Button"));
  driver->stepSeconds(1);
  off.render(driver->director());
  if (const char* png = std::getenv("LONGGU_SERVERS_PNG")) {
    EXPECT_TRUE(off.savePng(png));
  }
  EXPECT_TRUE(driver->widgetShown("databaselist_Panel"));
}
#endif

}  // namespace
