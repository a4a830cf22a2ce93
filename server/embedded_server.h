#pragma once
// The game server inside the game's own process: the server setting "embedded" (the default)
// starts one on 127.0.0.1 with SQLite in the player's data folder, so one command plays the
// whole game online.
//
//   longgu::server::EmbeddedServer server("/path/to/data/server.sqlite");
//   std::string error;
//   if (!server.start(&error)) { /* show error; the game can still play offline */ }
//   GameSettings::setServerBaseUrl(server.baseUrl());   // "http://127.0.0.1:PORT"
//   ...
//   server.stop();                                       // also done by the destructor
//
// It runs on its own threads with its own random source (OpenSSL's, for password salts) and
// touches no client state: nothing of the engine, the settings store or the game's globals.
// Its clock is the system clock moved by setClockOffset(), which tests use to pass days.

#include <cstdint>
#include <memory>
#include <string>

namespace longgu::server {

class EmbeddedServer {
 public:
  // `sqlitePath`: the store file (created when missing). `port` 0 picks a free port.
  explicit EmbeddedServer(std::string sqlitePath, uint16_t port = 0);
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  // Opens the store and starts listening; false with `error` set when either fails.
  bool start(std::string* error = nullptr);
  // Finishes requests in flight and stops. Safe to call twice.
  void stop();
  bool running() const;

  uint16_t port() const;        // the bound port, 0 before start
  std::string baseUrl() const;  // "http://127.0.0.1:PORT"

  // Moves the server clock (GET /time/) by `seconds` from the system clock.
  void setClockOffset(double seconds);
  double now() const;  // the server clock, seconds since 1970-01-01 UTC

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace longgu::server
