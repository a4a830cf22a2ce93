/*
 * Runs the whole server inside the calling process, listening on the loopback address only. A
 * start builds store, service and HTTP front in that order, each on the one before, and a stop
 * takes them down in reverse. The presence of the HTTP front is what marks the server as running.
 */
#include "server/embedded_server.h"

#include "server/src/http_server.h"
#include "server/src/service.h"
#include "server/src/store.h"

namespace longgu::server {

struct EmbeddedServer::Impl {
  std::string path;
  uint16_t port = 0;
  ServerClock clock;
  std::unique_ptr<Store> store;
  std::unique_ptr<Service> service;
  // Declared last so that it is destroyed first: it works on the service, which works on the
  // store.
  std::unique_ptr<HttpServer> http;
};

EmbeddedServer::EmbeddedServer(std::string sqlitePath, uint16_t port)
    : impl_(std::make_unique<Impl>()) {
  impl_->path = std::move(sqlitePath);
  impl_->port = port;
}

EmbeddedServer::~EmbeddedServer() { stop(); }

bool EmbeddedServer::start(std::string* error) {
  if (impl_->http) return true;
  try {
    impl_->store = openSqliteStore(impl_->path, StoreOptions{});
    impl_->service = std::make_unique<Service>(*impl_->store, impl_->clock, AuthOptions{});
    ServerOptions options;
    options.host = "127.0.0.1";
    options.port = impl_->port;
    options.ioThreads = 1;
    options.workers = 2;
    impl_->http = std::make_unique<HttpServer>(*impl_->service, options);
    impl_->http->start();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    // A failed start leaves no layer behind, so running() is false and start() can be tried again.
    impl_->http.reset();
    impl_->service.reset();
    impl_->store.reset();
    return false;
  }
}

void EmbeddedServer::stop() {
  if (!impl_->http) return;
  impl_->http->stop();
  impl_->http.reset();
  impl_->service.reset();
  impl_->store.reset();
}

bool EmbeddedServer::running() const { return impl_->http != nullptr; }

uint16_t EmbeddedServer::port() const { return impl_->http ? impl_->http->port() : 0; }

std::string EmbeddedServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }

void EmbeddedServer::setClockOffset(double seconds) { impl_->clock.setOffset(seconds); }

double EmbeddedServer::now() const { return impl_->clock.now(); }

}  // namespace longgu::server
