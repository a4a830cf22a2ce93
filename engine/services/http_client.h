#pragma once
// HTTP client. Requests run on a worker thread (libcurl) or on a fake transport in tests;
// answers are handed to their callbacks on the main thread, inside the frame loop, by
// dispatchFinished() (the director calls it at the start of each frame).

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

struct HttpRequest {
  enum class Method { Get, Post };
  std::string url;
  Method method = Method::Get;
  std::vector<std::string> headers;  // "Name: value" lines
  std::string body;
  std::string tag;
};

struct HttpResponse {
  HttpRequest request;
  long responseCode = 0;
  bool succeed = false;     // transport success and a 2xx code
  std::string errorBuffer;  // transport error text when it failed
  std::string data;         // body bytes, unchanged
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// Carries a request to an answer. perform() may block; it runs on the worker thread.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual HttpResponse perform(const HttpRequest& request, long connectTimeoutMs,
                               long totalTimeoutMs) = 0;
};

std::unique_ptr<HttpTransport> makeCurlTransport();

class HttpClient {
 public:
  static HttpClient& shared();

  // Replaces the transport (tests install a fake). Waits for requests in flight.
  void setTransport(std::unique_ptr<HttpTransport> transport);
  void setTimeouts(long connectTimeoutMs, long totalTimeoutMs);

  void send(HttpRequest request, HttpCallback callback);
  // Runs the callbacks of every finished request; main thread only.
  int dispatchFinished();
  // Requests sent but not yet dispatched.
  int pending() const;
  // Blocks until every request in flight has finished (not dispatched); for tests and shutdown.
  void waitIdle();
  // Drops transport, worker and queued answers.
  void shutdown();

  ~HttpClient();

 private:
  HttpClient();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A transport for unit tests: answers synchronously from a handler on the worker thread, and
// records every request it saw.
class FakeHttpTransport : public HttpTransport {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  explicit FakeHttpTransport(Handler handler);
  HttpResponse perform(const HttpRequest& request, long, long) override;
  std::vector<HttpRequest> requests() const;

 private:
  Handler handler_;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> seen_;
};

}  // namespace eng
