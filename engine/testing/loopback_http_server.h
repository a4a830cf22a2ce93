#pragma once
// A minimal HTTP/1.1 server on 127.0.0.1 (port chosen by the system) for client tests. One
// thread answers one connection at a time from a handler; a reply may also hang (the
// connection is held open, unanswered, until the server stops).

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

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
  using Handler = std::function<Reply(const Request&)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  uint16_t port() const { return port_; }
  std::string url(const std::string& path) const;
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

}  // namespace testsupport
