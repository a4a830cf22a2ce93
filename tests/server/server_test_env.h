#pragma once
// A real server on loopback with a real store, for the server tests: SQLite in a temporary
// folder, or a fresh database on the PostgreSQL cluster named by LONGGU_TEST_PG (the test
// script starts one; without it the PostgreSQL cases are skipped with a message).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/src/http_server.h"
#include "server/src/service.h"
#include "server/src/store.h"

namespace servertest {

enum class StoreKind { Sqlite, Postgres };
std::string storeName(StoreKind kind);

// A store that lives for one test: a temporary SQLite file or a new PostgreSQL database
// (dropped at the end). The spec can be opened again, for restarts and for second servers.
class TestStore {
 public:
  explicit TestStore(StoreKind kind);
  ~TestStore();
  // Empty when the kind cannot run here (PostgreSQL without LONGGU_TEST_PG).
  const std::string& spec() const { return spec_; }
  // `fullSync` false: SQLite commits reach the OS but are not fsynced (a crash of the process
  // loses nothing; a power cut could), for tests that count writes rather than test disks.
  std::unique_ptr<longgu::server::Store> open(bool fullSync = true) const;

 private:
  StoreKind kind_;
  std::string spec_, folder_, database_;
};

// Options the tests use: quick hashes, generous limits for many accounts from one address.
longgu::server::AuthOptions testAuth();

class TestServer {
 public:
  explicit TestServer(const TestStore& store, longgu::server::ServerOptions options = {},
                      longgu::server::AuthOptions auth = testAuth(), bool fullSync = true);
  ~TestServer();
  uint16_t port() const { return http_->port(); }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }
  longgu::server::Store& store() { return *store_; }
  longgu::server::ServerClock& clock() { return clock_; }
  longgu::server::HttpServer& http() { return *http_; }
  void stop() { http_->stop(); }

 private:
  longgu::server::ServerClock clock_;
  std::unique_ptr<longgu::server::Store> store_;
  std::unique_ptr<longgu::server::Service> service_;
  std::unique_ptr<longgu::server::HttpServer> http_;
};

struct Reply {
  int status = 0;  // 0: no answer (connection closed)
  std::string body;
  std::string raw;
};

// Sends `bytes` as they are on a new connection and reads the answer until the server closes
// or one whole answer has come. `halfClose` shuts the sending side after the bytes.
Reply rawExchange(uint16_t port, const std::string& bytes, bool halfClose = false,
                  int timeoutMs = 5000);

// A keep-alive HTTP/1.1 client on one connection.
class Client {
 public:
  explicit Client(uint16_t port);
  ~Client();
  Reply post(const std::string& target, const std::string& body,
             const std::string& authorization = "");
  Reply get(const std::string& target);
  bool connected() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// "Basic base64(user:password)" (the value, without the header name).
std::string basic(const std::string& user, const std::string& password);

// Bodies as the client writes them, for a user.
std::string profileInsertBody(const std::string& user, const std::string& password,
                              int gold = 80000);
std::string profileUpdateBody(const std::string& user, const std::string& password, int gold);
std::string pvpInsertBody(const std::string& user, int point);
std::string pvpUpdateBody(const std::string& user, int point);

// Parametrised fixture: one instance per store kind; skips PostgreSQL when it is not there.
class StoreTest : public testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override;
  std::unique_ptr<TestStore> testStore;
};

std::string kindName(const testing::TestParamInfo<StoreKind>& info);

}  // namespace servertest
