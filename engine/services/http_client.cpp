/*
 * Runs HTTP requests on one worker thread and hands the answers to the thread that polls for them.
 * A sent request is queued, and the worker takes one job at a time, passes it through the
 * transport (libcurl unless another was installed) and appends the result to a finished list;
 * dispatching then runs the callbacks from that list. One mutex guards the queues, the settings
 * and the thread handle, and it is released during the blocking transfer and during callbacks.
 * Shutting down cancels the transfer, joins the worker and returns the client to its unstarted
 * state, so a later send starts afresh.
 */
#include "engine/services/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <string_view>
#include <thread>

#include "engine/services/log.h"

namespace eng {

namespace {
std::string tooLong(size_t limit) {
  return "answer body larger than " + std::to_string(limit) + " bytes";
}
}  // namespace

// ---- libcurl transport ----------------------------------------------------------------------

namespace {

// Each perform() makes and frees its own easy handle, so no connection or option carries over to
// the next request. The state shared between threads is the cancel flag and the body limit, both
// atomic.
class CurlTransport : public HttpTransport {
 public:
  CurlTransport() {
    static std::once_flag once;
    // The process-wide curl setup has to come before any handle is made, and it runs once however
    // many transports are built and on whichever thread.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  HttpResponse perform(const HttpRequest& request, long connectTimeoutMs,
                       long totalTimeoutMs) override {
    HttpResponse response;
    response.request = request;
    // cancelled_ is never reset: a cancelled transport is dropped by shutdown, so a cancel
    // that lands just before perform() starts still ends the transfer at once.
    CURL* curl = curl_easy_init();
    if (!curl) {
      response.errorBuffer = "cannot create a curl handle";
      return response;
    }
    // Stays empty when curl has no detail to give; the error branch below then falls back to the
    // generic text for the code.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals and threads do not mix
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Curl keeps raw pointers to this local and to the error buffer, so both must live until
    // curl_easy_perform returns.
    Sink sink{&response.data, maxBodyBytes()};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlTransport::onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CurlTransport::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
    // Lets curl refuse an answer whose declared length is already too long. An answer that
    // declares no length is caught by the count in onData.
    if (sink.limit > 0) {
      curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
    }
    // Curl skips the progress callback unless this is 0, and that callback is how cancel() reaches
    // a running transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CurlTransport::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    if (request.method == HttpRequest::Method::Post) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      // The explicit size lets a body with zero bytes in it go out whole. Curl does not copy the
      // body, so `request` must outlive the transfer.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }

    const CURLcode rc = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    response.responseCode = code;
    // Tested before the general error: when onData stops a transfer, curl reports a plain write
    // error, which would hide the real reason. The partial body is dropped.
    if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
      response.errorBuffer = tooLong(sink.limit);
      response.data.clear();
    } else if (rc != CURLE_OK) {
      response.errorBuffer = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    } else if (!sink.headersEnded) {
      // A status line and then a close: nothing says the answer was complete.
      response.errorBuffer = "truncated answer: the connection closed inside the headers";
    } else if (code < 200 || code > 299) {
      // Redirects are not followed, curl's default, so a 302 ends here as a failure. The body is
      // kept for the caller to read.
      response.errorBuffer = "HTTP response code " + std::to_string(code);
    } else {
      response.succeed = true;
    }
    // Curl uses the header list without copying it, so it can be freed only now that the transfer
    // is over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
  }

  void cancel() override { cancelled_ = true; }

 private:
  struct Sink {
    std::string* data;
    size_t limit;  // 0: none
    bool overflow = false;
    bool headersEnded = false;
  };
  static size_t onData(char* ptr, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Compares with the room left, so nothing can wrap around. With a limit of 10 and 8 bytes
    // stored, the room is 2: a chunk of 3 overflows and a chunk of 2 is taken.
    if (sink->limit > 0 && n > sink->limit - std::min(sink->limit, sink->data->size())) {
      sink->overflow = true;
      return 0;  // ends the transfer with a write error
    }
    sink->data->append(ptr, n);
    return n;
  }
  // Tracks whether the latest header block was completed. After a full "100 Continue" block the
  // flag is true; the next status line sets it back to false, so a close inside the second block
  // is still noticed. Returning anything but n would abort the transfer.
  static size_t onHeader(char* ptr, size_t size, size_t count, void* user) {
    const size_t n = size * count;
    auto* sink = static_cast<Sink*>(user);
    // A status line opens a header block (an interim "100 Continue" has one of its own); the
    // blank line ends it.
    if (n >= 5 && std::string_view(ptr, 5) == "HTTP/") sink->headersEnded = false;
    if ((n == 2 && ptr[0] == '\r' && ptr[1] == '\n') || (n == 1 && ptr[0] == '\n')) {
      sink->headersEnded = true;
    }
    return n;
  }
  static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes curl abort, so a cancelled request comes back through the ordinary
    // error branch of perform().
    return static_cast<CurlTransport*>(user)->cancelled_ ? 1 : 0;
  }

  std::atomic<bool> cancelled_{false};
};

}  // namespace

std::unique_ptr<HttpTransport> makeCurlTransport() { return std::make_unique<CurlTransport>(); }

// ---- fake transport -------------------------------------------------------------------------

FakeHttpTransport::FakeHttpTransport(Handler handler) : handler_(std::move(handler)) {}

HttpResponse FakeHttpTransport::perform(const HttpRequest& request, long, long) {
  {
    // The lock covers the record alone, so a handler may itself call requests() without a
    // deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(request);
  }
  HttpResponse response = handler_ ? handler_(request) : HttpResponse{};
  response.request = request;
  return response;
}

std::vector<HttpRequest> FakeHttpTransport::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

// ---- client ---------------------------------------------------------------------------------

struct HttpClient::Impl {
  struct Job {
    HttpRequest request;
    HttpCallback callback;
  };
  struct Answer {
    HttpResponse response;
    HttpCallback callback;
  };

  mutable std::mutex mutex;
  std::condition_variable workReady;
  std::condition_variable idle;
  std::deque<Job> queue;
  std::deque<Answer> finished;
  std::shared_ptr<HttpTransport> transport;
  std::thread worker;
  std::thread::id workerId;
  bool running = false;  // the worker is inside perform()
  bool stopping = false;
  int sent = 0;  // sent and not yet dispatched
  // A worker runs (or ran and was not shut down yet); written under the lock. Without one
  // nothing can have finished, so a frame checks this flag alone.
  std::atomic<bool> hasWorker{false};
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 30000;
  size_t maxBodyBytes = HttpClient::kDefaultMaxBodyBytes;

  // Caller holds the lock. Answers that are finished but not dispatched do not count as work.
  bool isIdle() const { return queue.empty() && !running; }

  void work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // The predicate covers false wake-ups and a notify that came before the wait. Stopping wins
      // over queued jobs, which are then abandoned.
      workReady.wait(lock, [&] { return stopping || !queue.empty(); });
      if (stopping) return;
      Job job = std::move(queue.front());
      queue.pop_front();
      if (!transport) transport = makeCurlTransport();
      std::shared_ptr<HttpTransport> t = transport;
      // Settings are copied under the lock, so a change made during a transfer takes effect from
      // the next job on.
      const long connectMs = connectTimeoutMs;
      const long totalMs = totalTimeoutMs;
      const size_t maxBody = maxBodyBytes;
      t->setMaxBodyBytes(maxBody);
      // Set before the lock is released; otherwise a waiter could see an empty queue and take the
      // client for idle while this job is under way.
      running = true;
      lock.unlock();

      HttpResponse response;
      // An exception leaving a thread function would end the process, so a throwing transport
      // becomes a failed answer instead.
      try {
        response = t->perform(job.request, connectMs, totalMs);
      } catch (const std::exception& e) {
        response = HttpResponse{};
        response.errorBuffer = std::string("transport error: ") + e.what();
      } catch (...) {
        response = HttpResponse{};
        response.errorBuffer = "transport error";
      }
      response.request = std::move(job.request);
      // Holds transports that ignore the limit to it as well, such as a fake one. A body of
      // exactly maxBody bytes passes.
      if (maxBody > 0 && response.data.size() > maxBody) {
        response.succeed = false;
        response.data.clear();
        response.data.shrink_to_fit();
        response.errorBuffer = tooLong(maxBody);
      }

      lock.lock();
      running = false;
      if (!stopping) finished.push_back({std::move(response), std::move(job.callback)});
      idle.notify_all();
    }
  }

  // Caller holds the lock.
  void startWorker() {
    // A joinable thread is still in service. shutdown() moves the handle away, which is what
    // allows a new start here.
    if (worker.joinable()) return;
    stopping = false;
    worker = std::thread([this] { work(); });
    // The new thread needs the caller's lock before it can take a job, so the id is in place
    // before any transport code runs on it.
    workerId = worker.get_id();
    hasWorker.store(true, std::memory_order_release);
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() { shutdown(); }

HttpClient& HttpClient::shared() {
  static HttpClient instance;
  return instance;
}

void HttpClient::setTransport(std::unique_ptr<HttpTransport> transport) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  // Must not be called from inside a transport's perform(): `running` is true there, and the wait
  // would never end.
  impl_->idle.wait(lock, [&] { return impl_->isIdle(); });
  impl_->transport = std::move(transport);
}

std::shared_ptr<HttpTransport> HttpClient::exchangeTransport(
    std::shared_ptr<HttpTransport> transport) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  impl_->idle.wait(lock, [&] { return impl_->isIdle(); });
  impl_->transport.swap(transport);
  return transport;
}

void HttpClient::setTimeouts(long connectTimeoutMs, long totalTimeoutMs) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Negative values become 0.
  impl_->connectTimeoutMs = connectTimeoutMs > 0 ? connectTimeoutMs : 0;
  impl_->totalTimeoutMs = totalTimeoutMs > 0 ? totalTimeoutMs : 0;
}

void HttpClient::setMaxBodyBytes(size_t bytes) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->maxBodyBytes = bytes;
}

void HttpClient::send(HttpRequest request, HttpCallback callback) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->queue.push_back({std::move(request), std::move(callback)});
  ++impl_->sent;
  impl_->startWorker();
  impl_->workReady.notify_one();
}

int HttpClient::dispatchFinished() {
  if (!impl_->hasWorker.load(std::memory_order_acquire)) return 0;
  size_t count;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Transport code runs on the worker, and a dispatch from there would run callbacks on the
    // wrong thread.
    if (std::this_thread::get_id() == impl_->workerId) {
      log("HttpClient: dispatchFinished called on the worker thread; ignored");
      return 0;
    }
    count = impl_->finished.size();
  }
  // Only the answers present now: a callback that sends again is answered next frame.
  int dispatched = 0;
  for (size_t i = 0; i < count; ++i) {
    Impl::Answer answer;
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      // The list can be shorter than `count` by now, for instance when a callback called
      // shutdown().
      if (impl_->finished.empty()) break;
      answer = std::move(impl_->finished.front());
      impl_->finished.pop_front();
      // Lowered before the callback runs, so pending() called inside it no longer counts this
      // answer.
      --impl_->sent;
    }
    ++dispatched;
    // Runs without the lock, so the callback may call send() or shutdown(), which take the same
    // mutex.
    if (answer.callback) answer.callback(answer.response);
  }
  return dispatched;
}

int HttpClient::pending() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->sent;
}

void HttpClient::waitIdle() {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  impl_->idle.wait(lock, [&] { return impl_->isIdle(); });
}

void HttpClient::shutdown() {
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
    impl_->queue.clear();
    if (impl_->transport) impl_->transport->cancel();
    // The handle is moved out so that the join happens without the lock; the worker needs that
    // lock to finish its loop, and joining under it would deadlock.
    worker = std::move(impl_->worker);
    impl_->workReady.notify_all();
  }
  if (worker.joinable()) worker.join();
  std::deque<Impl::Answer> dropped;
  std::shared_ptr<HttpTransport> transport;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    dropped.swap(impl_->finished);
    // The transport goes too, because its cancel may be permanent. The next job makes a curl
    // transport unless another is installed first.
    transport = std::move(impl_->transport);
    impl_->sent = 0;
    impl_->running = false;
    impl_->stopping = false;
    impl_->workerId = std::thread::id();
    impl_->hasWorker.store(false, std::memory_order_release);
    // Clearing the queue can make the client idle without a transfer ending, so threads waiting
    // for that are woken here.
    impl_->idle.notify_all();
  }
  // Callbacks and transport are destroyed outside the lock; they may hold anything.
}

}  // namespace eng
