// The cost of one frame of the PvP screens, drawn by the SDL renderer into an offscreen software
// surface at 1366 x 768 (one core): the menu's ranking tab with a top five, its friend tab, a
// PvP battle under way and both results. The records come from a real server on loopback with
// a real store holding seven players.
//
// LONGGU_SCREENS_DIR=dir writes each screen's picture there (docs/screens/ is made this way).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/screen_bench_game.h"
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/director.h"
#include "engine/services/http_client.h"
#include "engine/services/json.h"
#include "engine/services/random.h"
#include "engine/testing/test_driver.h"
#include "engine/ui/text_field.h"
#include "game/rules/pvp.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/pvp/pvp_end.h"
#include "game/screens/pvp/pvp_fight.h"
#include "game/screens/pvp/pvp_menu.h"
#include "game/services/game_settings.h"
#include "game/services/helper.h"
#include "game/services/pvp_helper.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"
#include "server/src/http_server.h"
#include "server/src/service.h"
#include "server/src/store.h"

namespace {

using namespace eng;

using screenbench::game;

// Times one frame of five PvP views against a live HTTP server running in the same process. Each
// benchmark goes through drawScreen, which makes the window (and with it the shared game session),
// starts the server world on first use, lets open bring the screen to the wanted moment, saves a
// picture and runs the timed loop. The world lives until the program ends, while the player's
// record, profile, timers and random seed are set again on each run. A run ends by delivering
// outstanding HTTP answers while the screen that asked for them still exists.
enum class Screen { kRanking, kFriend, kBattle, kWin, kLost };

// Names both the local profile and the server record, so the menu's requests find the player's own
// entry.
const char* kMe = "龙骨玩家";

// One stored opponent; team is in the text form that UserProfileManager::StringToArray reads, each
// creature closed by a semicolon.
struct Rival {
  const char* name;
  int point;
  int flagLevel;
  const char* team;
};

// The player is fifth: four above, two below.
const Rival kRivals[] = {
    {"青龙", 1420, 6, "a_30_28_1_40_20_10_0;b_26_27_2_30_30_0_0;c_44_25_3_0_40_20_0;"},
    {"白虎", 1315, 5, "a_18_24_1_20_20_20_0;b_12_22_2_10_40_0_0;"},
    {"朱雀", 1260, 4, "a_6_21_1_0_30_0_0;b_36_20_2_20_0_20_0;c_24_18_3_0_0_0_0;"},
    {"玄武", 1190, 3, "a_42_19_1_10_10_10_0;b_0_18_2_0_20_0_0;"},
    {"麒麟", 1080, 2, "a_76_15_1_0_0_0_0;b_77_14_2_0_0_0_0;"},
    {"饕餮", 960, 1, "a_78_12_1_0_0_0_0;"},
};
// Must stay between the fourth and fifth rivals (1190 and 1080): World's loop and resetMe both
// take rank 5 for the player as given.
constexpr int kMyPoint = 1138;

// Builds a record as the JSON object the store keeps. The game's own serializer writes it, so the
// fields match what the client reads back.
std::string pvpDocument(const std::string& name, int point, int rating, int flagLevel,
                        const std::string& team) {
  auto r = make<PvpData>();
  r->username = name;
  r->point = point;
  r->rating = rating;
  r->topRating = rating;
  r->flagLevel = flagLevel;
  r->energy = 14;
  r->creatureList = UserProfileManager::StringToArray(team);
  const std::string docs = PvpHelper::postAllDataFromProfile(*r);  // "\"docs\" : {...}"
  // The serializer's text starts with the "docs" key; cutting at the first brace leaves the bare
  // object. Without a brace, substr would throw.
  return docs.substr(docs.find('{'));
}

// The loopback server of the whole program, its store holding every player's record.
struct World {
  World() {
    // The process id keeps two benchmark runs at the same time out of each other's database.
    dir = std::filesystem::temp_directory_path() / ("longgu_pvp_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    longgu::server::StoreOptions so;
    // The database is deleted with the world, so it need not survive a power cut.
    so.sqliteFullSync = false;
    store = longgu::server::openStore("sqlite:" + (dir / "server.sqlite").string(), so);
    int rank = 1;
    for (const Rival& r : kRivals) {
      // Ranks follow the array order, so kRivals must stay sorted by falling points. The four
      // above the player get 1 to 4; at 1080 points rank is 5 and steps to 6, and the last rival
      // gets 7.
      if (r.point < kMyPoint && rank == 5) ++rank;  // the player's place
      store->insertPvp(r.name, r.point, pvpDocument(r.name, r.point, rank++, r.flagLevel, r.team));
    }
    service =
        std::make_unique<longgu::server::Service>(*store, clock, longgu::server::AuthOptions{});
    longgu::server::ServerOptions options;
    options.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so the real number can be read only after start().
    options.port = 0;
    server = std::make_unique<longgu::server::HttpServer>(*service, options);
    server->start();
    GameSettings::setServerBaseUrl("http://127.0.0.1:" + std::to_string(server->port()));
    HttpClient::shared().setFrameWait(std::chrono::milliseconds(3000));
  }
  // Takes things down against the order they were built: the client first, then the server, the
  // service it refers to and the store under that. The directory goes last, once the database is
  // closed.
  ~World() {
    HttpClient::shared().shutdown();
    server->stop();
    server.reset();
    service.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }
  // Puts the player's own record back as the menu would find it.
  void resetMe(const std::string& team) {
    // The record is already there from the second run on, so it is then replaced, which also
    // undoes anything an earlier run changed in it.
    longgu::server::PvpQuery q;
    q.username = kMe;
    if (store->findPvp(q).empty())
      store->insertPvp(kMe, kMyPoint, pvpDocument(kMe, kMyPoint, 5, 2, team));
    else
      store->replacePvp(kMe, kMyPoint, pvpDocument(kMe, kMyPoint, 5, 2, team));
  }
  std::filesystem::path dir;
  std::unique_ptr<longgu::server::Store> store;
  longgu::server::ServerClock clock;
  std::unique_ptr<longgu::server::Service> service;
  std::unique_ptr<longgu::server::HttpServer> server;
};

// Built on the first call and shared by all benchmarks. The window has already created the game
// session by then, so at exit this world is destroyed before that session.
World& world() {
  static World w;
  return w;
}

// Some weeks of play: a team of four, the flag at level 2.
void storeProfile() {
  RefPtr<UserProfile> p = UserProfileManager::initUserProfile();
  p->username = kMe;
  // True here means that no tutorial step is due; the options benchmark sets it false for its
  // tutorial screens.
  p->isTutorial = true;
  p->userLevel = 18;
  p->gold = 31200;
  p->cash = 12;
  p->energy = 84;
  p->buildingCastle = 4;
  p->buildingFlag = 2;
  p->levelTimes = "__";
  for (int species : {32, 20, 14, 8, 50}) {
    OwnedCreature* c = Helper::getNewCreature(p.get(), species);
    c->level = 20 + species % 5;
  }
  int slot = 0;
  // The first four creatures in the list take places 1 to 4; the rest keep the location they had.
  for (const auto& c : *p->creatureList)
    if (slot < 4) c->location = ++slot;
  UserProfileManager::saveProfile(p.get());
}

// Reads a player's record straight from the store, without HTTP. The name must be stored already,
// since front() needs a match.
RefPtr<PvpData> serverRecord(const std::string& name) {
  longgu::server::PvpQuery q;
  q.username = name;
  JsonValue doc;
  std::string error;
  JsonValue::parse(world().store->findPvp(q).front(), doc, error);
  return PvpHelper::readRecord(doc);
}

// Brings one screen to the state to be drawn. The profile is saved first because the server
// record's team is taken from it.
void open(Screen s, TestDriver& driver) {
  Helper::selectStage() = "MainMenu";
  storeProfile();
  RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  world().resetMe(UserProfileManager::ArrayToString(
      rules::pvp::teamMembers(profile->creatureList.get()).get()));
  // A fixed seed and cleared helper state keep a run from depending on the benchmarks before it.
  Random::shared().seed(5);
  TimerHelper::state() = TimerState{};
  PvpHelper::isFriend() = false;
  PvpHelper::isPvpMenu() = false;
  if (s == Screen::kRanking || s == Screen::kFriend) {
    RefPtr<Scene> scene = MainMenu::scene();
    driver.director().runWithScene(scene);
    driver.stepFrames(2);
    dynamic_cast<MainMenu*>(scene->getChildren().front().get())->openPvpMenu();
    driver.stepUntil(
        [&] {
          // Stays false while no PvpMenu is in the tree, so the wait covers both the menu's
          // creation and its loading.
          bool ready = false;
          driver.walk([&](Node* n, int) {
            if (auto* m = dynamic_cast<PvpMenu*>(n)) ready = m->isReady();
          });
          return ready;
        },
        600);
    if (s == Screen::kFriend) {
      driver.stepSeconds(0.6);
      driver.tapWidget("friend_Button");
      driver.stepFrames(2);
      // The name of a stored rival, so the field holds a player the server knows.
      driver.typeInto("friend_TextField", "白虎");
    }
    driver.stepSeconds(1.5);  // the pop-in settles
    return;
  }
  // A matchmade fight against the strongest, as the menu leaves it: the loss booked.
  RefPtr<PvpData> me = serverRecord(kMe);
  PvpHelper::enemyData() = serverRecord(kRivals[0].name);
  // The old values have to be copied before the loss is booked below, or they would already hold
  // the lowered points.
  PvpHelper::oldPoint() = me->point;
  PvpHelper::oldRating() = me->rating;
  me->point = rules::pvp::lossPoint(me->point, PvpHelper::enemyData()->point);
  me->energy -= 1;
  PvpHelper::pvpData() = me;
  driver.director().runWithScene(PvpFight::scene());
  driver.stepFrames(1);
  auto* fight = dynamic_cast<PvpFight*>(
      driver.director().getRunningScene()->getChildByName(PvpFight::kScreen));
  driver.stepUntil([&] { return fight->isStarted(); }, 600);
  driver.stepSeconds(s == Screen::kBattle ? 5.2 : 2.0);
  if (s == Screen::kBattle) return;
  // Ends the battle at once by emptying one side's health: side 1 falls for a win, side 0 for a
  // defeat.
  battle::State& core = fight->core();
  for (int i = 0; i < core.count; ++i) {
    battle::Creature& c = core.creatures[static_cast<size_t>(i)];
    if (c.side == (s == Screen::kWin ? 1 : 0)) c.hp = 0;
  }
  // The health was written directly, past the battle's own damage code, so this flag has to be
  // dropped by hand.
  core.deathsClean = false;
  driver.stepUntil(
      [&] { return fight->result() && dynamic_cast<PvpEnd*>(fight->result())->isShown(); }, 900);
  driver.stepSeconds(2.5);  // the reveal
}

const char* fileName(Screen s) {
  switch (s) {
    case Screen::kRanking:
      return "pvp_ranking";
    case Screen::kFriend:
      return "pvp_friend";
    case Screen::kBattle:
      return "pvp_battle";
    case Screen::kWin:
      return "pvp_win";
    case Screen::kLost:
      return "pvp_lost";
  }
  // Reached only by a value outside the enum; with no default case, a compiler's switch warning
  // can point out a new screen without a name.
  return "screen";
}

// The library may call this several times with growing iteration counts, so the whole setup
// repeats, but only the loop inside drawFrames is timed.
void drawScreen(benchmark::State& state, Screen s) {
  screenbench::Window window(state);
  if (!window.ready()) return;
  // Called for its effect: the server must run and the base address be set before a screen sends
  // its first request.
  world();
  TestDriver& driver = window.driver;
  open(s, driver);
  window.picture(fileName(s));
  window.drawFrames(state);
  // Answers of this screen go to this screen's objects, which end here.
  HttpClient::shared().waitIdle();
  HttpClient::shared().dispatchFinished();
  // An empty scene takes over, with two frames to settle, before the window and its driver go away
  // at the end of this function.
  driver.director().replaceScene(Scene::create());
  driver.stepFrames(2);
}

void BM_PvpRanking(benchmark::State& st) { drawScreen(st, Screen::kRanking); }
void BM_PvpFriend(benchmark::State& st) { drawScreen(st, Screen::kFriend); }
void BM_PvpBattle(benchmark::State& st) { drawScreen(st, Screen::kBattle); }
void BM_PvpWin(benchmark::State& st) { drawScreen(st, Screen::kWin); }
void BM_PvpLost(benchmark::State& st) { drawScreen(st, Screen::kLost); }

BENCHMARK(BM_PvpRanking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PvpFriend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PvpBattle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PvpWin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PvpLost)->Unit(benchmark::kMillisecond);

}  // namespace

// Stands outside the unnamed namespace because the main it defines must be global.
BENCHMARK_MAIN();
