/*
 * Gives the server tests a throwaway store, a running server on loopback and clients to talk to
 * it. A TestStore makes a fresh folder or database and a spec string; a TestServer opens a Store
 * from that spec and stacks a Service and an HttpServer on it, so the TestStore has to outlive the
 * server. Tests send either raw bytes on a new connection or requests over one kept connection,
 * and both report a failed exchange as status 0. The request bodies come from the game's own
 * payload builders.
 */
#include "tests/server/server_test_env.h"

#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <filesystem>
#include <pqxx/pqxx>

#include "game/services/online_helper.h"
#include "game/services/user_profile_manager.h"
#include "server/src/auth.h"

namespace servertest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace longgu::server;

namespace {

// The admin URL with its database name replaced.
std::string withDatabase(const std::string& url, const std::string& database) {
  size_t scheme = url.find("://");
  size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (slash == std::string::npos) return url + "/" + database;
  size_t end = url.find('?', slash);
  return url.substr(0, slash + 1) + database + (end == std::string::npos ? "" : url.substr(end));
}

// The process id keeps parallel test runs apart, the atomic counter the calls within one process:
// in process 4321 the first name ends in 4321_1.
std::string uniqueName(const char* prefix) {
  static std::atomic<int> counter{0};
  return std::string(prefix) + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

}  // namespace

std::string storeName(StoreKind kind) { return kind == StoreKind::Sqlite ? "Sqlite" : "Postgres"; }

TestStore::TestStore(StoreKind kind) : kind_(kind) {
  if (kind == StoreKind::Sqlite) {
    folder_ = (std::filesystem::temp_directory_path() / uniqueName("longgu_server_")).string();
    std::filesystem::create_directories(folder_);
    spec_ = "sqlite:" + folder_ + "/server.sqlite";
    return;
  }
  const char* admin = std::getenv("LONGGU_TEST_PG");
  // Unset and empty count alike. spec_ stays empty, which StoreTest::SetUp takes as the sign to
  // skip, and so does database_, so the destructor drops nothing.
  if (!admin || !*admin) return;
  database_ = uniqueName("longgu_t");
  pqxx::connection c(admin);
  // PostgreSQL refuses CREATE DATABASE inside a transaction block. Copying template0 works even
  // while other sessions use the default template.
  pqxx::nontransaction tx(c);
  tx.exec("CREATE DATABASE " + database_ + " TEMPLATE template0");
  spec_ = withDatabase(admin, database_);
}

TestStore::~TestStore() {
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
  if (!database_.empty()) {
    try {
      pqxx::connection c(std::getenv("LONGGU_TEST_PG"));
      pqxx::nontransaction tx(c);
      // FORCE ends sessions still connected, which would otherwise make the drop fail.
      tx.exec("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
      // An exception leaving a destructor would end the whole test program, so it becomes a test
      // failure.
      ADD_FAILURE() << "dropping the test database: " << e.what();
    }
  }
}

std::unique_ptr<Store> TestStore::open(bool fullSync) const {
  StoreOptions options;
  options.sqliteFullSync = fullSync;
  return openStore(spec_, options);
}

AuthOptions testAuth() {
  AuthOptions a;
  a.pbkdf2Iterations = 1000;
  a.signupsPerAddressPerMinute = 100000;
  a.failuresPerAddressPerMinute = 100000;
  return a;
}

TestServer::TestServer(const TestStore& store, ServerOptions options, AuthOptions auth,
                       bool fullSync) {
  store_ = store.open(fullSync);
  service_ = std::make_unique<Service>(*store_, clock_, auth);
  // Whatever the caller passed, the server listens on loopback, and port 0 lets the system pick a
  // free one; port() then tells which.
  options.host = "127.0.0.1";
  options.port = 0;
  http_ = std::make_unique<HttpServer>(*service_, options);
  http_->start();
}

TestServer::~TestServer() {
  // Torn down from the top: the HTTP server stops first, then each layer goes before the one it
  // was built on.
  http_->stop();
  http_.reset();
  service_.reset();
  store_.reset();
}

Reply rawExchange(uint16_t port, const std::string& bytes, bool halfClose, int timeoutMs) {
  asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  Reply reply;
  beast::error_code ec;
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  if (ec) return reply;
  // An error here is not the end: the server may have answered and closed before taking all the
  // bytes, and the read below can still fetch that answer.
  asio::write(stream.socket(), asio::buffer(bytes), ec);
  if (halfClose) stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  stream.expires_after(std::chrono::milliseconds(timeoutMs));
  http::read(stream, buffer, res, ec);
  if (ec) return reply;
  reply.status = static_cast<int>(res.result_int());
  reply.body = res.body();
  return reply;
}

struct Client::Impl {
  asio::io_context ioc;
  beast::tcp_stream stream{ioc};
  // Kept between exchanges, because a read can take in bytes beyond the current answer.
  beast::flat_buffer buffer;
  // Once false it stays false: there is no reconnecting, and later exchanges return status 0 at
  // once.
  bool ok = false;

  Reply exchange(http::request<http::string_body>& req) {
    Reply reply;
    if (!ok) return reply;
    beast::error_code ec;
    req.set(http::field::host, "127.0.0.1");
    // Derives Content-Length from the body, so the body must be set by now.
    req.prepare_payload();
    stream.expires_after(std::chrono::seconds(30));
    http::write(stream, req, ec);
    http::response<http::string_body> res;
    if (!ec) http::read(stream, buffer, res, ec);
    if (ec) {
      ok = false;
      return reply;
    }
    // This answer is still returned; only the next exchange is refused.
    if (!res.keep_alive()) ok = false;
    reply.status = static_cast<int>(res.result_int());
    reply.body = res.body();
    return reply;
  }
};

Client::Client(uint16_t port) : impl_(std::make_unique<Impl>()) {
  beast::error_code ec;
  impl_->stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  impl_->ok = !ec;
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
Client::~Client() = default;

bool Client::connected() const { return impl_->ok; }

Reply Client::post(const std::string& target, const std::string& body,
                   const std::string& authorization) {
  http::request<http::string_body> req(http::verb::post, target, 11);
  req.set(http::field::content_type, "application/json; charset=utf-8");
  if (!authorization.empty()) req.set(http::field::authorization, authorization);
  req.body() = body;
  return impl_->exchange(req);
}

Reply Client::get(const std::string& target) {
  http::request<http::string_body> req(http::verb::get, target, 11);
  return impl_->exchange(req);
}

std::string basic(const std::string& user, const std::string& password) {
  // For me and pw this is "Basic bWU6cHc=". A colon in the user name would shift the split between
  // name and password.
  return "Basic " + base64Encode(user + ":" + password);
}

namespace {

eng::RefPtr<UserProfile> profileFor(const std::string& user, const std::string& password,
                                    int gold) {
  auto p = UserProfileManager::initUserProfile();
  p->username = user;
  p->password = password;
  p->gold = gold;
  return p;
}

online::PvpDocumentFields pvpFor(const std::string& user, int point) {
  online::PvpDocumentFields r;
  r.username = user;
  r.rating = 999999;
  r.point = point;
  r.topRating = 999999;
  r.energy = 20;
  r.maxEnergy = 20;
  r.creatureList = "creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_200;";
  return r;
}

}  // namespace

std::string profileInsertBody(const std::string& user, const std::string& password, int gold) {
  return OnlineHelper::envelope(
      OnlineHelper::postAllDataFromProfile(*profileFor(user, password, gold)));
}

std::string profileUpdateBody(const std::string& user, const std::string& password, int gold) {
  return OnlineHelper::envelope(
      OnlineHelper::updateProfilePayload(*profileFor(user, password, gold)));
}

std::string pvpInsertBody(const std::string& user, int point) {
  return OnlineHelper::envelope(OnlineHelper::insertPvpRecordPayload(pvpFor(user, point)));
}

std::string pvpUpdateBody(const std::string& user, int point) {
  return OnlineHelper::envelope(OnlineHelper::updatePvpRecordPayload(pvpFor(user, point)));
}

// A fixture that overrides this has to call it, or testStore stays null. GTEST_SKIP in SetUp keeps
// the test body from running.
void StoreTest::SetUp() {
  testStore = std::make_unique<TestStore>(GetParam());
  if (testStore->spec().empty())
    GTEST_SKIP() << "LONGGU_TEST_PG is not set: no PostgreSQL cluster for this test "
                    "(bash scripts/test starts one)";
}

std::string kindName(const testing::TestParamInfo<StoreKind>& info) {
  return storeName(info.param);
}

}  // namespace servertest
