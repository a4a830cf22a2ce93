#pragma once
// The HTTP front on Boost.Beast: accepts connections, reads one request at a time per
// connection within the limits below, hands it to the service on a bounded worker pool and
// writes the answer. Slow or abusive clients cost a socket, never a worker, and are dropped
// at the request time-out.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/src/metrics.h"
#include "server/src/service.h"

namespace longgu::server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 8642;  // 0: any free port
  int ioThreads = 2;
  int workers = 4;
  uint32_t maxHeaderBytes = 8 * 1024;
  uint64_t maxBodyBytes = 256 * 1024;
  // A whole request, from its first byte (or the end of the previous answer on a kept-alive
  // connection) to its last, must arrive within this time; otherwise the connection is closed.
  std::chrono::milliseconds requestTimeout{10000};
  std::chrono::milliseconds writeTimeout{10000};
  int maxConnections = 1024;
  int maxRequestsPerConnection = 10000;
  // Receives one line per request; null for none.
  std::function<void(const std::string&)> accessLog;
};

class HttpServer {
 public:
  HttpServer(Service& service, ServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts the threads; throws std::runtime_error when the address cannot be bound.
  void start();
  uint16_t port() const;
  // Stops accepting, lets requests in flight finish and closes every connection. Blocks until
  // the threads have ended. Safe to call more than once and from a signal-watching thread.
  void stop();
  // Blocks until stop() has run (on any thread) and the threads have ended.
  void wait();

  Metrics& metrics();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace longgu::server
