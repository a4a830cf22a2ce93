#pragma once
// What the server answers to one request, apart from the HTTP transport: routing, the
// protocol, credentials and the store. Safe to call from several threads at once.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "server/src/auth.h"
#include "server/src/store.h"

namespace longgu::server {

// The server's clock: the system clock moved by an offset that tests set to pass days.
class ServerClock {
 public:
  double now() const;  // seconds since 1970-01-01 UTC
  void setOffset(double seconds) { offsetMs_.store(static_cast<int64_t>(seconds * 1000.0)); }
  double offset() const { return static_cast<double>(offsetMs_.load()) / 1000.0; }

 private:
  std::atomic<int64_t> offsetMs_{0};
};

struct Answer {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  std::string user;             // the authenticated user, empty when none
  bool askCredentials = false;  // 401: add WWW-Authenticate
};

class Service {
 public:
  Service(Store& store, ServerClock& clock, AuthOptions auth);

  Answer handle(std::string_view method, std::string_view path, std::string_view authorization,
                std::string_view body, const std::string& address);

  Store& store() { return store_; }

 private:
  Answer post(std::string_view collection, std::string_view operation,
              std::string_view authorization, std::string_view body, const std::string& address);

  Store& store_;
  ServerClock& clock_;
  Authenticator auth_;
};

}  // namespace longgu::server
