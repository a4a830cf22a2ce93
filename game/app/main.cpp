// longgu: the game. In a window by default; `--headless --script FILE` plays a QA script on the
// headless back end and exits non-zero on a failed expectation.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "engine/backend/headless/headless_host.h"
#include "engine/core/renderer.h"
#include "engine/services/file_utils.h"
#include "engine/services/folder_lock.h"
#include "engine/services/http_client.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "engine/testing/script_runner.h"
#include "engine/testing/test_driver.h"
#include "game/app/app_delegate.h"
#include "game/app/embedded_server.h"
#include "game/app/game_data.h"
#include "game/app/save_notices.h"
#include "game/app/session_setup.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/login/loading.h"
#include "game/screens/ui/exit_dialog.h"
#include "game/services/desktop_platform.h"
#include "game/services/game_settings.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"
#ifdef LONGGU_HAVE_SDL
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/backend/sdl/sdl_host.h"
#endif

namespace {

// Printed to standard output by --help and to standard error by usage(). The window size, the 0 to
// 3650 day range and the exit codes are written out here by hand, so a change to them in main has
// to be repeated in this text.
const char* kUsage = R"(usage: longgu [options]
  --resources DIR   the game's resources (default: the folder this build was made from)
  --data DIR        user data folder holding the settings store (one game at a time)
                    (default: $XDG_DATA_HOME/longgu or ~/.local/share/longgu; with
                    --headless --script, a new temporary folder removed at the end)
  --window WxH      window size in pixels (default 1366x768)
  --software        use SDL's software renderer
  --headless        no window: the headless back end (with --script)
  --script FILE     play a QA script (one command per line) and exit: 0 when every line
                    passed, 1 on the first failure
  --seed N          seed of the random source (default: the clock)
  --server URL      the game server: "embedded" (the default: started inside the game on
                    loopback, its store server.sqlite in the data folder), the address of
                    a standalone one, http[s]://HOST[:PORT], or "offline": no server and no
                    login, the hub on the profile kept here (QA scripts of later screens)
  --days-ahead N    the embedded server's clock runs N days (0 to 3650) ahead of this
                    machine's: QA runs on one data folder pass days between them
  --user NAME       log in as the platform account NAME instead of this installation's own
                    (a second player on one machine; give it its own --data as well)
  --frames N        close the window after N frames (smoke tests)
  --show-names      write asset and widget names on the placeholders of absent art
  --help            this text
)";

// Tries XDG_DATA_HOME, then HOME, then the system's temporary folder. A variable that is set but
// empty counts as absent; otherwise an empty XDG_DATA_HOME would give "/longgu" at the root of the
// file system.
std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/longgu";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/longgu";
  return (std::filesystem::temp_directory_path() / "longgu").string();
}

// A build without the game server plays offline on this machine: it opens on the hub with the
// profile kept here (a first start gets a new player's, starter creatures included).
eng::RefPtr<eng::Scene> offlineFirstScene() {
  // The flag protects a profile that is already kept: without this test every offline start would
  // save a new player's profile over it.
  if (!eng::SettingsStore::shared().getBool("isHave")) {
    eng::RefPtr<UserProfile> fresh = UserProfileManager::initUserProfile();
    UserProfileManager::saveProfile(fresh.get());
  }
  return MainMenu::scene();
}

// A temporary user-data folder for one scripted run, removed with everything in it.
class TempData {
 public:
  TempData() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "longgu-script-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer. On failure path_ stays empty, which main reports and the destructor skips.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempData() {
    // The error_code overload reports a failed removal instead of throwing; an exception leaving a
    // destructor would end the process.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Exit status 2 marks a bad command line. std::exit does not destroy main's locals, so call this
// only while the options are being checked, before the temporary folder and the folder lock exist.
[[noreturn]] void usage(const std::string& message) {
  std::cerr << "longgu: " << message << "\n" << kUsage;
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string resources = LONGGU_DEFAULT_RESOURCES, data, script;
  bool headless = false, software = false, seeded = false;
  int width = 1366, height = 768;
  unsigned long long seed = 0;
  long frames = 0;
  // Optional, so that an option left out differs from one given an empty value: an empty --user
  // still goes through the name check.
  std::optional<std::string> user, server;
  long daysAhead = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i onto it, so that the loop does not read it again as an
    // option. With "--seed 7 --headless", i goes from --seed to 7 here, and the loop's own step
    // then reaches --headless.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(a + " expects a value");
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--resources") {
      resources = value();
    } else if (a == "--data") {
      data = value();
    } else if (a == "--window") {
      std::string v = value();
      if (std::sscanf(v.c_str(), "%dx%d", &width, &height) != 2 || width < 320 || height < 240)
        usage("--window expects WxH, at least 320x240");
    } else if (a == "--software") {
      software = true;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--script") {
      script = value();
    } else if (a == "--frames") {
      frames = std::strtol(value().c_str(), nullptr, 10);
      // strtol gives 0 for text without a leading number, so "abc" is refused here along with 0
      // and negative counts. That leaves 0 in frames to mean that the option was not given.
      if (frames < 1) usage("--frames expects a positive number");
    } else if (a == "--user") {
      user = value();
      if (!DesktopPlatform::isValidUserId(*user))
        usage("--user expects 1 to 32 bytes of UTF-8 without spaces, quotes, slashes or colons");
    } else if (a == "--server") {
      server = value();
      std::string why;
      // The two words are let through first because they are modes, not addresses; anything else
      // has to pass the URL check, which fills in the reason shown.
      if (*server != GameSettings::kEmbeddedServer && *server != "offline" &&
          !GameSettings::checkServerUrl(*server, &why))
        usage(why);
    } else if (a == "--days-ahead") {
      const std::string v = value();
      char* end = nullptr;
      daysAhead = std::strtol(v.c_str(), &end, 10);
      // strtol leaves end at the first character it did not use: "12x" stops at the x and is
      // refused. An empty value would leave end on the terminator and look complete, hence the
      // separate test. A number too large for long is clamped and fails the upper limit. end
      // points into v, so v has to be a named string.
      if (v.empty() || *end != '\0' || daysAhead < 0 || daysAhead > 3650)
        usage("--days-ahead expects a whole number of days from 0 to 3650");
    } else if (a == "--show-names") {
      eng::PlaceholderHints::shared().setShowNames(true);
    } else if (a == "--seed") {
      seed = std::strtoull(value().c_str(), nullptr, 10);
      // Kept apart from the number so that --seed 0 is a fixed seed like any other, not a request
      // for the default.
      seeded = true;
    } else {
      usage("unknown option " + a);
    }
  }
  // Checked after the loop because the options may come in any order.
  if (headless && script.empty()) usage("--headless needs --script FILE");
  if (daysAhead > 0 && server && *server != GameSettings::kEmbeddedServer)
    usage("--days-ahead moves the embedded server's clock only");

  // A script plays on a fresh temporary profile unless it names a folder: QA runs never touch
  // the player's own save.
  std::unique_ptr<TempData> temp;
  // Headless implies a script by now. temp is declared before the lock, so on return the lock
  // object is destroyed first and the folder is removed after it.
  if (data.empty() && headless) {
    temp = std::make_unique<TempData>();
    if (temp->path().empty()) {
      std::cerr << "longgu: cannot make a temporary data folder\n";
      return 1;
    }
    data = temp->path();
  }
  if (data.empty()) data = defaultDataDir();
  // One game per data folder: a second copy would overwrite the first one's progress.
  eng::FolderLock lock;
  // Taken before the settings store is opened, so a second copy leaves with status 3 without
  // opening the first one's database.
  if (!lock.acquire(data)) {
    std::cerr << "longgu: " << lock.error() << "; close it first\n";
    return 3;
  }

  eng::FileUtils::shared().setSearchPaths({resources});
  eng::FileUtils::shared().setWritablePath(data);
  // The writable path has to be set before this, as the store's file name is built from it. The
  // name is appended directly, so writablePath() must end with a separator; the server's store
  // below relies on the same.
  eng::SettingsStore::setShared(std::make_unique<eng::SettingsStore>(
      eng::FileUtils::shared().writablePath() + "settings.sqlite"));
  SaveNotices::install(eng::SettingsStore::shared());
  if (seeded)
    eng::Random::shared().fixSeed(seed);
  else
    Helper::initRandom();
  GameSettings::applyHttpTimeouts();
  std::string error;
  std::shared_ptr<const GameData> gameData = loadGameData(&error);
  if (!gameData) {
    std::cerr << "longgu: cannot load the game data: " << error << "\n";
    return 1;
  }
  auto session = std::make_unique<SessionScope>(createSession(gameData));
  Helper::isOnline() = true;

  // The server: a standalone one by address, or the game's own on loopback.
  const bool offline = server && *server == "offline";
  // "embedded" is passed on here too. The branches below then ask GameSettings, not the option,
  // which also covers a run without --server.
  if (server && !offline) GameSettings::setServerBaseUrl(*server);
  std::unique_ptr<EmbeddedGameServer> embedded;
  AppDelegate::FirstScene first = Loading::scene;
  // The order matters. The second branch tests the address of the weak start function, which is
  // null when no server is linked in; the third calls it and may only be reached when it is there.
  if (offline) {
    Helper::isOnline() = false;
    first = offlineFirstScene;
  } else if (GameSettings::isEmbeddedServer() && !startEmbeddedGameServer) {
    std::cerr << "longgu: this build has no game server; playing offline (--server URL plays "
                 "online against a standalone one)\n";
    Helper::isOnline() = false;
    first = offlineFirstScene;
  } else if (GameSettings::isEmbeddedServer()) {
    const std::string store = eng::FileUtils::shared().writablePath() + "server.sqlite";
    embedded = startEmbeddedGameServer(store, &error);
    if (!embedded) {
      std::cerr << "longgu: cannot start the embedded server (" << store << "): " << error << "\n";
      return 1;
    }
    // The clock is moved before the address is handed to the game, so requests sent there meet the
    // shifted time. Days become seconds: 2 days give 172800, and without --days-ahead the offset
    // is 0.
    embedded->setClockOffset(static_cast<double>(daysAhead) * 86400);
    GameSettings::setServerBaseUrl(embedded->baseUrl());
  } else {
    std::string why;
    // An address from --server was already checked during parsing; this catches one that
    // GameSettings supplied without the option.
    if (!GameSettings::checkServerUrl(GameSettings::serverBaseUrl(), &why)) {
      std::cerr << "longgu: " << why << "\n";
      return 1;
    }
  }

  // The platform: this installation's account, or --user's.
  DesktopPlatform::Options platformOptions;
  platformOptions.dataFolder = eng::FileUtils::shared().writablePath();
  platformOptions.user = user;
  platformOptions.ask = askOverRunningScene;
  // The platform is built before any window exists, so it gets a forwarder that looks up quit at
  // the moment of the call. Headless runs keep this version; the window branch assigns its own
  // later. quit is captured by reference and must outlive the platform, so it is declared first.
  std::function<void()> quit = [] { eng::Director::shared().stopAnimation(); };
  platformOptions.quit = [&quit] { quit(); };
  DesktopPlatform platform(platformOptions);
  GameProxy::install(&platform);

  int status = 0;
  if (headless) {
#ifdef LONGGU_HAVE_SDL
    // A script's `screenshot` lines draw offscreen when pictures are asked for.
    if (const char* dir = std::getenv("LONGGU_SCREENS_DIR"); dir && *dir)
      eng::sdl::installScreenshots();
#endif
    eng::TestDriver driver({static_cast<float>(width), static_cast<float>(height)});
    AppDelegate app(first);
    if (!app.applicationDidFinishLaunching()) return 1;
    SaveNotices::showOpenReport(eng::SettingsStore::shared());
    // One frame runs before the script's first line, so the script does not start on a scene that
    // has never been stepped.
    driver.stepFrames(1);
    eng::ScriptRunner runner(driver, std::cout);
    status = runner.runFile(script) ? 0 : 1;
  } else {
#ifdef LONGGU_HAVE_SDL
    eng::sdl::HostOptions options;
    options.width = width;
    options.height = height;
    options.softwareRenderer = software;
    options.maxFrames = frames;
    options.requireDisplay = true;
    eng::sdl::SdlHost host(options);
    if (!host.open()) {
      std::cerr << "longgu: cannot open a window: " << host.error() << "\n";
      return 1;
    }
    // Redirects the platform's quit to the window's loop. The lambda refers to host, which lives
    // only in this block.
    quit = [&host] { host.quit(); };
    AppDelegate app(first);
    host.setBackgroundHandlers([&] { app.applicationDidEnterBackground(); },
                               [&] { app.applicationWillEnterForeground(); });
    if (!app.applicationDidFinishLaunching()) return 1;
    SaveNotices::showOpenReport(eng::SettingsStore::shared());
    status = host.run();
#else
    (void)software;
    (void)frames;
    // The server and the platform are already up here, so this sets the status and falls through
    // to the shutdown below instead of returning.
    std::cerr << "longgu: this build has no window; use --headless --script FILE\n";
    status = 1;
#endif
  }
  // Users go before what they use. The director is reset while the platform, session and store
  // still exist, and the HTTP client stops before the embedded server it may be talking to. The
  // platform is uninstalled before the local object is destroyed. The settings store goes last,
  // yet before the lock and any temporary folder, which are released as main returns.
  eng::Director::resetShared();
  eng::HttpClient::shared().shutdown();
  GameProxy::install(nullptr);
  embedded.reset();
  session.reset();
  eng::SettingsStore::setShared(nullptr);
  return status;
}
