/*
 * Answers HTTP requests on the loopback interface from one background thread. The constructor
 * binds and listens before it starts that thread; run() then accepts a connection, and serve()
 * reads its request, records it, calls the handler and writes the reply. requests_ is shared with
 * callers under mutex_, while held_ belongs to the server thread until the destructor has joined
 * it. The wake_ pipe breaks the thread out of its waits when the server stops.
 */
#include "engine/testing/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace eng {
namespace {

// Binding to port 0 lets the system pick a free port, which getsockname() reads back. The socket
// does not listen yet, and the caller owns the returned descriptor.
int bindLoopback(uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error(std::string("bind failed: ") + std::strerror(errno));
  }
  port = ntohs(addr.sin_port);
  return fd;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// send() may take just part of the data, so done advances until all of it is out. MSG_NOSIGNAL
// turns a vanished peer into a false result instead of a SIGPIPE that would end the process.
bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = bindLoopback(port_);
  if (::listen(listenFd_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    // close() may change errno, so its text is taken first.
    const std::string why = std::strerror(errno);
    ::close(listenFd_);
    throw std::runtime_error("listen failed: " + why);
  }
  // Started last, since run() uses the descriptors set above at once.
  thread_ = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  const char byte = 'x';
  // Nobody reads this byte, so wake_[0] stays readable and the next poll() in run() or
  // readRequest() sees the stop. The join comes before the closes because the thread still uses
  // these descriptors; it also waits for a running handler to return.
  [[maybe_unused]] ssize_t n = ::write(wake_[1], &byte, 1);
  thread_.join();
  for (int fd : held_) ::close(fd);
  ::close(listenFd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

uint16_t LoopbackHttpServer::closedPort() {
  uint16_t port = 0;
  ::close(bindLoopback(port));
  return port;
}

void LoopbackHttpServer::run() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) serve(fd);
    }
  }
}

// Reads until the headers and Content-Length bytes of body are in; false when the peer goes
// away or the server is stopping.
bool LoopbackHttpServer::readRequest(int fd, Request& out) {
  std::string data;
  size_t headerEnd = std::string::npos;
  size_t bodyLength = 0;
  bool expectContinue = false;
  char buf[4096];
  for (;;) {
    // The 4 is the length of the blank-line marker. "POST /a HTTP/1.1" with the single header
    // "Content-Length: 5" puts headerEnd at 35, so the request is complete at 35 + 4 + 5 = 44
    // bytes. Without a Content-Length the headers alone complete it.
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength) break;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[1].revents) return false;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    data.append(buf, static_cast<size_t>(n));
    if (headerEnd == std::string::npos) {
      // The marker may be split between two reads, so all the data so far is searched, not just
      // the new bytes.
      headerEnd = data.find("\r\n\r\n");
      if (headerEnd == std::string::npos) continue;
      size_t lineStart = data.find("\r\n") + 2;
      const std::string requestLine = data.substr(0, lineStart - 2);
      const size_t sp1 = requestLine.find(' ');
      const size_t sp2 = requestLine.find(' ', sp1 + 1);
      out.method = requestLine.substr(0, sp1);
      out.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
      while (lineStart < headerEnd) {
        const size_t lineEnd = data.find("\r\n", lineStart);
        std::string line = data.substr(lineStart, lineEnd - lineStart);
        if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) {
          bodyLength = std::strtoul(line.c_str() + 15, nullptr, 10);
        } else if (strncasecmp(line.c_str(), "Expect:", 7) == 0 &&
                   line.find("100-continue") != std::string::npos) {
          expectContinue = true;
        }
        out.headers.push_back(std::move(line));
        lineStart = lineEnd + 2;
      }
      // libcurl holds a larger body back for a second unless it is told to go on.
      if (expectContinue && data.size() < headerEnd + 4 + bodyLength &&
          !writeAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
        return false;
    }
  }
  out.body = data.substr(headerEnd + 4, bodyLength);
  return true;
}

void LoopbackHttpServer::serve(int fd) {
  Request request;
  if (!readRequest(fd, request)) {
    ::close(fd);
    return;
  }
  {
    // Recorded before the handler runs, so even a request whose handler throws is listed. The lock
    // ends with this block, which lets the handler call requests() without a deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  Reply reply;
  // An exception that left the thread function would terminate the whole process.
  try {
    reply = handler_(request);
  } catch (const std::exception& e) {
    reply = Reply{500, std::string("handler failed: ") + e.what()};
  } catch (...) {
    reply = Reply{500, "handler failed"};
  }
  if (reply.hang) {
    held_.push_back(fd);  // never answered; closed when the server stops
    return;
  }
  const std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                           reasonPhrase(reply.status) +
                           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  writeAll(fd, head + reply.body);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace eng
