#pragma once
// The game server inside the game's own process, for the server setting "embedded": loopback,
// a port of its own, its SQLite store in the data folder. It is defined with the server
// (server/game_embedding.cpp) and linked into the game's executable when the build has one.

#include <memory>
#include <string>

class EmbeddedGameServer {
 public:
  virtual ~EmbeddedGameServer() = default;
  // "http://127.0.0.1:PORT"
  virtual std::string baseUrl() const = 0;
  // Its clock reads this many seconds ahead of the system clock from now on.
  virtual void setClockOffset(double seconds) = 0;
};

// Starts the server on the store file; null, with `error` set, when it cannot. Weak: a build
// without the server leaves it undefined (null), and the game says so.
std::unique_ptr<EmbeddedGameServer> startEmbeddedGameServer(const std::string& storePath,
                                                            std::string* error)
    __attribute__((weak));
