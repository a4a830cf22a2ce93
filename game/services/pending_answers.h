#pragma once
// Answers to requests a screen sent reach their handler only while the screen wants them: the
// screen wraps each handler here and cancels on exit, so an answer that arrives after the screen
// has left is dropped instead of running on a dead screen.

#include <functional>
#include <memory>

#include "engine/services/http_client.h"

class PendingAnswers {
 public:
  using Handler = std::function<void(const eng::HttpResponse* response)>;

  PendingAnswers() : token_(std::make_shared<int>(0)) {}
  ~PendingAnswers() { cancelAll(); }
  PendingAnswers(const PendingAnswers&) = delete;
  PendingAnswers& operator=(const PendingAnswers&) = delete;

  // A handler that runs `handler` unless cancelAll() (or the destructor) came first.
  Handler guard(Handler handler) {
    std::weak_ptr<int> token = token_;
    ++*token_;
    return [token, handler = std::move(handler)](const eng::HttpResponse* response) {
      std::shared_ptr<int> alive = token.lock();
      if (!alive) return;
      --*alive;
      if (handler) handler(response);
    };
  }
  // Drops every answer still to come.
  void cancelAll() { token_ = std::make_shared<int>(0); }
  // Guarded answers still to come (not cancelled).
  int outstanding() const { return *token_; }

 private:
  std::shared_ptr<int> token_;
};
