#pragma once
// The game server as the game runs it by default: in this process, on loopback, SQLite in a
// file of the test's folder, with a clock the test sets.

#include <gtest/gtest.h>

#include <string>

#include "game/rules/recovery_timers.h"
#include "server/embedded_server.h"

namespace gametest {

class TestServer {
 public:
  explicit TestServer(const std::string& path, rules::Seconds start = 1766000000) : server_(path) {
    std::string error;
    started_ = server_.start(&error);
    EXPECT_TRUE(started_) << error;
    setNow(start);
  }
  std::string url() const { return server_.baseUrl(); }
  // The server's clock reads `t` (and a quarter of a second) from now on, moving on in real time.
  void setNow(rules::Seconds t) {
    server_.setClockOffset(0);
    server_.setClockOffset(static_cast<double>(t) + 0.25 - server_.now());
    now_ = t;
  }
  rules::Seconds now() const { return now_; }

 private:
  longgu::server::EmbeddedServer server_;
  bool started_ = false;
  rules::Seconds now_ = 0;
};

}  // namespace gametest
