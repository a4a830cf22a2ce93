#pragma once
// HTTP client. Requests run on a worker thread (libcurl) or on a fake transport in tests;
// answers are handed to their callbacks on the main thread, inside the frame loop, by
// dispatchFinished() (the director calls it at the start of each frame).

#include <atomic>
#include <chrono>
#include <cstddef>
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
  long responseCode = 0;    // 0 when no answer came
  bool succeed = false;     // transport success and a 2xx code
  std::string errorBuffer;  // transport error text when it failed ("HTTP response code N"
                            // for an answer that is not 2xx)
  std::string data;         // body bytes, unchanged
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// Carries a request to an answer. perform() may block; it runs on the worker thread.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // A timeout of 0 means no limit.
  virtual HttpResponse perform(const HttpRequest& request, long connectTimeoutMs,
                               long totalTimeoutMs) = 0;
  // Asks a perform() in progress on another thread to give up soon (used by shutdown).
  virtual void cancel() {}

  // Longest answer body a transport should take in (0: no limit); the client sets it before
  // each perform() and fails any longer answer itself as well.
  void setMaxBodyBytes(size_t n) { maxBodyBytes_.store(n); }
  size_t maxBodyBytes() const { return maxBodyBytes_.load(); }

 private:
  std::atomic<size_t> maxBodyBytes_{0};
};

// The real transport (http and https only). Requests are never retried.
std::unique_ptr<HttpTransport> makeCurlTransport();

class HttpClient {
 public:
  static HttpClient& shared();

  // Replaces the transport (tests install a fake; nullptr: libcurl, also the default).
  // Waits for requests in flight.
  void setTransport(std::unique_ptr<HttpTransport> transport);
  // Puts `transport` in place like setTransport and hands back the one it replaces (null when
  // none was made yet), so that a test can put back what it found.
  std::shared_ptr<HttpTransport> exchangeTransport(std::shared_ptr<HttpTransport> transport);
  // Milliseconds, 0 for no limit; defaults 10000 and 30000. Applies to requests not yet started.
  void setTimeouts(long connectTimeoutMs, long totalTimeoutMs);
  // An answer whose body is longer fails as a network error ("answer body larger than N
  // bytes"), so that a hostile or broken server cannot fill the memory; 0 for no limit.
  static constexpr size_t kDefaultMaxBodyBytes = 4u << 20;
  void setMaxBodyBytes(size_t bytes);

  // Queues the request for the worker thread (started on the first send).
  void send(HttpRequest request, HttpCallback callback);
  // Runs, on the calling thread, the callbacks of the requests finished by now, in the order
  // they finished; returns how many. Main thread only: callbacks never run on the worker.
  int dispatchFinished();
  // Requests sent but not yet dispatched.
  int pending() const;
  // Blocks until every request in flight has finished (not dispatched); for tests and shutdown.
  void waitIdle();
  // Drops transport, worker and queued answers (their callbacks never run); a request in flight
  // is cancelled. The client may be used again afterwards.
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
