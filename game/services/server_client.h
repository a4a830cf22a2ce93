#pragma once
// The way requests reach the game server. The game's client is the engine's HTTP client (answers
// arrive on the main thread in the frame); a test may put in one that records or refuses.

#include <functional>

#include "engine/services/http_client.h"

class ServerClient {
 public:
  using Handler = std::function<void(const eng::HttpResponse& response)>;
  virtual ~ServerClient() = default;
  virtual void send(eng::HttpRequest request, Handler handler) = 0;
};

class HttpServerClient : public ServerClient {
 public:
  void send(eng::HttpRequest request, Handler handler) override;
};
