#pragma once
// A minimal HTTP/1.1 server on 127.0.0.1 (port chosen by the system) for tests that drive the
// real client. One thread answers one connection at a time from a handler; a reply may also
// hang (the connection is held open, unanswered, until the server stops). POSIX sockets only,
// so nothing third-party comes with it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

class LoopbackHttpServer {
 public:
  struct Request {
    std::string method;
    std::string target;
    std::vector<std::string> headers;  // "Name: value" lines as received
    std::string body;
  };
  struct Reply {
    int status = 200;
    std::string body;
    bool hang = false;
  };
  // Runs on the server's thread. A handler that throws answers 500 with the exception's text.
  using Handler = std::function<Reply(const Request&)>;

  // Throws std::runtime_error when no loopback socket can be had.
  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:PORT" + path.
  std::string url(const std::string& path = "") const;
  // Every request read so far, in arrival order.
  std::vector<Request> requests() const;

  // A loopback port with no listener (bound once, then closed), for refused connections.
  static uint16_t closedPort();

 private:
  void run();
  void serve(int fd);
  bool readRequest(int fd, Request& out);

  Handler handler_;
  int listenFd_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::vector<int> held_;
};

}  // namespace eng
