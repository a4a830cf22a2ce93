#pragma once
// Headless frame loops wait for the network while one of these lives: the test driver and the
// headless host hold one. See HttpClient::setFrameWait.

#include <chrono>

#include "engine/services/http_client.h"

namespace eng {

class HttpFrameWait {
 public:
  // Real time a frame waits, at most, for a request sent before it. Far above a loopback answer
  // (a few milliseconds, a few hundred with a slow password hash on a loaded machine) and short
  // enough that a server that never answers delays a run by seconds only.
  static constexpr std::chrono::milliseconds kHeadlessBudget{3000};

  explicit HttpFrameWait(std::chrono::milliseconds budget = kHeadlessBudget)
      : saved_(HttpClient::shared().frameWait()) {
    HttpClient::shared().setFrameWait(budget);
  }
  ~HttpFrameWait() { HttpClient::shared().setFrameWait(saved_); }
  HttpFrameWait(const HttpFrameWait&) = delete;
  HttpFrameWait& operator=(const HttpFrameWait&) = delete;

 private:
  std::chrono::milliseconds saved_;
};

}  // namespace eng
