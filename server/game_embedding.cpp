// The game's embedded server: the game's executable starts the server library in its own
// process (see game/app/embedded_server.h for the game's side of the seam).
#include <memory>
#include <string>

#include "game/app/embedded_server.h"
#include "server/embedded_server.h"

namespace {

class LoopbackGameServer : public EmbeddedGameServer {
 public:
  explicit LoopbackGameServer(std::string storePath) : server_(std::move(storePath)) {}
  bool start(std::string* error) { return server_.start(error); }
  std::string baseUrl() const override { return server_.baseUrl(); }
  void setClockOffset(double seconds) override { server_.setClockOffset(seconds); }

 private:
  longgu::server::EmbeddedServer server_;
};

}  // namespace

std::unique_ptr<EmbeddedGameServer> startEmbeddedGameServer(const std::string& storePath,
                                                            std::string* error) {
  auto server = std::make_unique<LoopbackGameServer>(storePath);
  if (!server->start(error)) return nullptr;
  return server;
}
