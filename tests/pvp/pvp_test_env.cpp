/*
 * Runs the real server inside the test process and lets several players take turns in one client.
 * SetUp stacks the store, the service and the HTTP server, then points the client at the port;
 * join drives a new player through the login, and play switches players by swapping the shared
 * settings store, the session and the platform together. The helpers that read or plant records go
 * straight to store_, while ask goes through service_, so none of them touches HTTP. TearDown
 * drains the client before it takes the stack down.
 */
#include "tests/pvp/pvp_test_env.h"

#include <chrono>
#include <filesystem>

#include "engine/services/http_client.h"
#include "engine/ui/ui_layer.h"
#include "game/app/game_data.h"
#include "game/app/session_setup.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/login/loading.h"
#include "game/screens/pvp/pvp_end.h"
#include "game/screens/pvp/pvp_fight.h"
#include "game/screens/pvp/pvp_menu.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/services/game_proxy.h"
#include "game/services/game_settings.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"
#include "server/src/json.h"

namespace pvptest {

namespace {

// Returns the match walked last, or null when the scene has none.
template <class T>
T* findInScene(const eng::TestDriver& driver) {
  T* found = nullptr;
  driver.walk([&](eng::Node* n, int) {
    if (auto* t = dynamic_cast<T*>(n)) found = t;
  });
  return found;
}

}  // namespace

void PvpEnv::SetUp() {
  UiTestEnv::SetUp();
  std::string error;
  gameData_ = loadGameData(&error);
  ASSERT_TRUE(gameData_) << error;
  session().setData(gameData_);
  testStore_ = std::make_unique<servertest::TestStore>(storeKind());
  // The skip returns from SetUp here, so http_ stays null, which is what TearDown tests.
  if (testStore_->spec().empty())
    GTEST_SKIP() << "LONGGU_TEST_PG is not set: no PostgreSQL cluster for this test "
                    "(bash scripts/test starts one)";
  store_ = testStore_->open(false);  // the tests count answers, not disks
  longgu::server::AuthOptions auth;
  auth.pbkdf2Iterations = 1000;
  auth.signupsPerAddressPerMinute = 100000;
  auth.failuresPerAddressPerMinute = 100000;
  service_ = std::make_unique<longgu::server::Service>(*store_, clock_, auth);
  longgu::server::ServerOptions http;
  http.host = "127.0.0.1";
  // Port 0 lets the system pick a free port; the real number is read from http_->port() after
  // start().
  http.port = 0;
  http_ = std::make_unique<longgu::server::HttpServer>(*service_, http);
  http_->start();
  GameSettings::setServerBaseUrl("http://127.0.0.1:" + std::to_string(http_->port()));
  eng::HttpClient::shared().setFrameWait(std::chrono::milliseconds(3000));
}

void PvpEnv::TearDown() {
  // SetUp stopped early, so the client was never pointed at a server and no player exists.
  if (!http_) {
    testStore_.reset();
    UiTestEnv::TearDown();
    return;
  }
  // Drained once with the old scene still in place and again after the swap, since the stepped
  // frames may send more requests. Both must come before the server stops.
  eng::HttpClient::shared().waitIdle();
  eng::HttpClient::shared().dispatchFinished();
  driver->director().replaceScene(eng::Scene::create());
  driver->stepFrames(2);
  eng::HttpClient::shared().waitIdle();
  eng::HttpClient::shared().dispatchFinished();
  eng::HttpClient::shared().setFrameWait(std::chrono::milliseconds(0));
  GameProxy::install(nullptr);
  // envStore_ is filled only while someone plays; without this test a null store would be
  // exchanged in.
  if (playing_) playing_->parked = eng::SettingsStore::exchangeShared(std::move(envStore_));
  playing_ = nullptr;
  Session::install(&session());
  // Reverse of construction: the server refers to the service and the service to the store, and
  // testStore_ goes last because it owns the database they used.
  http_->stop();
  http_.reset();
  service_.reset();
  store_.reset();
  testStore_.reset();
  UiTestEnv::TearDown();
  // The players own the session and platform that were installed, so they are freed after others
  // have taken those places.
  players_.clear();
}

void PvpEnv::play(Player& p) {
  // The active player's parked is null because its store is the shared one, so swapping again
  // would exchange in an empty pointer.
  if (playing_ == &p) return;
  if (playing_) {
    playing_->parked = eng::SettingsStore::exchangeShared(std::move(p.parked));
  } else {
    // The first switch saves the environment's store. With players A then B, play(A) fills
    // envStore_, and play(B) puts A's store back in A.parked and leaves envStore_ alone.
    envStore_ = eng::SettingsStore::exchangeShared(std::move(p.parked));
  }
  playing_ = &p;
  Session::install(p.session.get());
  GameProxy::install(p.platform.get());
}

Player& PvpEnv::join(const std::string& name) {
  auto p = std::make_unique<Player>();
  p->name = name;
  p->folder = dir() + "/" + name;
  std::filesystem::create_directories(p->folder);
  p->parked = std::make_unique<eng::SettingsStore>(p->folder + "/settings.sqlite");
  p->session = newSession();
  DesktopPlatform::Options o;
  o.dataFolder = p->folder;
  o.user = name;
  p->platform = std::make_unique<DesktopPlatform>(o);
  // The vector holds pointers, so a Player reference returned earlier stays valid when later joins
  // make it grow.
  players_.push_back(std::move(p));
  Player& player = *players_.back();
  play(player);

  driver->director().replaceScene(Loading::scene());
  driver->stepFrames(1);
  driver->stepSeconds(1.1);
  EXPECT_TRUE(driver->tapWidget("bg_ImageView"));
  driver->stepFrames(2);
  EXPECT_TRUE(driver->tapWidget("bg_ImageView"));
  EXPECT_TRUE(stepUntil([&] {
    const std::string s = driver->runningSceneName();
    return s == "MainMenu" || s == "SelectHeroMenu";
  }));
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  EXPECT_EQ(profile->username, name);
  // True means the tutorial is finished, not that it is running.
  profile->isTutorial = true;
  UserProfileManager::saveProfile(profile.get());
  TutorialHelper::tutorialIndex() = -1;
  driver->stepHttpAnswers();
  return player;
}

std::unique_ptr<Session> PvpEnv::newSession() const {
  std::unique_ptr<Session> s = createSession(gameData_);
  s->isOnline = true;
  return s;
}

// loadProfile reads whoever is playing, so p is switched in for the read and the previous player
// restored. If nobody was playing, p stays active.
std::string PvpEnv::passwordOf(Player& p) {
  Player* was = playing_;
  play(p);
  const std::string password = UserProfileManager::loadProfile()->password;
  if (was) play(*was);
  return password;
}

bool PvpEnv::stepUntil(const std::function<bool()>& done, int frames) {
  return driver->stepUntil(done, frames);
}

PvpMenu* PvpEnv::menu() const { return findInScene<PvpMenu>(*driver); }
PvpFight* PvpEnv::fight() const { return findInScene<PvpFight>(*driver); }
PvpEnd* PvpEnv::result() const { return findInScene<PvpEnd>(*driver); }

PvpMenu* PvpEnv::openMenu() {
  driver->director().replaceScene(MainMenu::scene());
  driver->stepFrames(2);
  EXPECT_TRUE(driver->tapWidget("hero_Button"));
  driver->stepFrames(1);
  // The menu is looked up afresh on each check because it may close itself while waiting; the
  // result is then null, which callers must expect.
  EXPECT_TRUE(stepUntil([&] { return !menu() || menu()->isReady(); }));
  return menu();
}

std::string PvpEnv::message() const {
  std::string text;
  driver->walk([&](eng::Node* n, int) {
    if (auto* c = dynamic_cast<Confirm*>(n)) text = c->getText();
  });
  return text;
}

// Gives nullopt both for a missing record and for one that does not parse.
std::optional<eng::JsonValue> PvpEnv::serverRecord(const std::string& name) {
  longgu::server::PvpQuery q;
  q.username = name;
  std::vector<std::string> docs = store_->findPvp(q);
  if (docs.empty()) return std::nullopt;
  eng::JsonValue v;
  std::string error;
  if (!eng::JsonValue::parse(docs.front(), v, error)) return std::nullopt;
  return v;
}

std::vector<std::string> PvpEnv::serverTop5() {
  longgu::server::PvpQuery q;
  q.descending = true;
  q.limit = 5;
  std::vector<std::string> names;
  for (const std::string& d : store_->findPvp(q)) {
    eng::JsonValue v;
    std::string error;
    // Documents that fail to parse are left out, so fewer than five names can come back even with
    // five records.
    if (eng::JsonValue::parse(d, v, error)) names.push_back(v["username"].asString());
  }
  return names;
}

int64_t PvpEnv::serverCountAtOrAbove(int point) { return store_->countPvp(point, INT64_MAX); }

std::string PvpEnv::serverPvpDump() {
  std::string all;
  for (const std::string& d : store_->findPvp(longgu::server::PvpQuery{})) all += d + "\n";
  return all;
}

// Changes members the record already has; a key it lacks is ignored without a failure. The
// assertions end this helper, not the calling test.
void PvpEnv::setServerNumbers(const std::string& name, const std::map<std::string, int>& numbers) {
  longgu::server::PvpQuery q;
  q.username = name;
  std::vector<std::string> docs = store_->findPvp(q);
  ASSERT_EQ(docs.size(), 1u) << name;
  longgu::server::Json doc;
  std::string error;
  ASSERT_TRUE(longgu::server::parseJson(docs.front(), doc, error)) << error;
  int point = 0;
  for (auto& [key, value] : doc.members) {
    auto it = numbers.find(key);
    if (it != numbers.end()) value.text = std::to_string(it->second);
    // The store takes the point separately from the document, so it is read after the rewrite to
    // keep both equal: {"point": 1200} passes 1200, while {"energy": 5} on a record at 1000 still
    // passes 1000.
    if (key == "point") point = std::stoi(value.text);
  }
  ASSERT_EQ(store_->replacePvp(name, point, longgu::server::writeJson(doc)),
            longgu::server::WriteResult::Ok);
}

// The document is not parsed here, so it may be malformed or carry a point different from the
// argument.
void PvpEnv::plant(const std::string& name, int point, const std::string& document) {
  ASSERT_EQ(store_->insertPvp(name, point, document), longgu::server::WriteResult::Ok);
}

longgu::server::Answer PvpEnv::ask(const std::string& path, const std::string& body,
                                   const std::string& authorization) {
  return service_->handle("POST", path, authorization, body, "127.0.0.1");
}

}  // namespace pvptest
