/*
 * Serves HTTP connections asynchronously: a few I/O threads run the sockets and a separate pool
 * runs the service's work. Each accepted socket becomes a Session that goes through read, onRead,
 * respond and read again, kept alive by the shared pointer held in its pending handler. The
 * handlers of one session run on its own strand, so its fields need no lock, while the session
 * registry and the stop state have mutexes. A stop sets a flag that makes sessions close after
 * their current answer, then waits for the threads.
 */
#include "server/src/http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace longgu::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

class Session;

std::string_view view(beast::string_view s) { return std::string_view(s.data(), s.size()); }

struct HttpServer::Impl {
  Impl(Service& s, ServerOptions o)
      : service(s),
        options(std::move(o)),
        workers(static_cast<size_t>(std::max(1, options.workers))) {}

  Service& service;
  // Must stay declared before workers, whose size is computed from it during construction.
  ServerOptions options;
  Metrics metrics;
  asio::io_context ioc;
  tcp::acceptor acceptor{ioc};
  asio::thread_pool workers;
  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};
  std::atomic<bool> started{false};
  uint16_t port = 0;

  std::mutex sessionsMutex;
  // Weak, so that the registry never keeps a finished connection alive; ~Session removes the
  // entry.
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;

  std::mutex stopMutex;
  std::condition_variable stopped;
  bool done = false;

  void accept();
  void closeIdleSessions();
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  // The buffer is capped at one largest request plus 4096 bytes, by default 8192 + 262144 + 4096 =
  // 274432. If the peer is already gone, address_ stays "-".
  Session(tcp::socket socket, HttpServer::Impl& server)
      : stream_(std::move(socket)),
        server_(server),
        buffer_(server.options.maxHeaderBytes + server.options.maxBodyBytes + 4096) {
    boost::system::error_code ec;
    auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec) address_ = endpoint.address().to_string();
  }

  ~Session() {
    {
      std::lock_guard lock(server_.sessionsMutex);
      server_.sessions.erase(this);
    }
    server_.metrics.connectionClosed();
  }

  // Separate from the constructor because shared_from_this() and weak_from_this() work only once a
  // shared_ptr owns the object. Call it exactly once: the destructor's connectionClosed() pairs
  // with the connectionOpened() here.
  void start() {
    server_.metrics.connectionOpened();
    {
      std::lock_guard lock(server_.sessionsMutex);
      server_.sessions[this] = weak_from_this();
    }
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&Session::read, shared_from_this()));
  }

  // Closes the connection when it waits for a request (called at stop).
  void closeIfIdle() {
    // Posted to the strand, since idle_ and the socket belong to the session's own handlers and
    // the caller may be on another thread.
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->idle_) self->close();
    });
  }

 private:
  void read() {
    if (server_.stopping) return close();
    // A parser handles a single message, so each request gets a new one; buffer_ stays, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(server_.options.maxHeaderBytes);
    parser_->body_limit(server_.options.maxBodyBytes);
    // Also true while a request is only partly received, so a stop cuts such a connection too.
    idle_ = true;
    stream_.expires_after(server_.options.requestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&Session::onRead, shared_from_this()));
  }

  void onRead(beast::error_code ec, size_t) {
    idle_ = false;
    if (ec) {
      // Answer what can be answered; a time-out or a vanished client just closes.
      if (ec == http::error::header_limit) return refuse(431, "request header too large");
      if (ec == http::error::body_limit) return refuse(413, "request body too large");
      if (ec == http::error::partial_message && parser_->is_header_done())
        return refuse(400, "body shorter than its Content-Length");
      if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
          ec != http::error::end_of_stream && ec != http::error::partial_message)
        return refuse(400, "malformed HTTP request");
      return close();
    }
    started_ = Clock::now();
    auto request = std::make_shared<http::request<http::string_body>>(parser_->release());
    const bool keepAlive = request->keep_alive();
    // Answered on the I/O thread without the worker pool, so it works even when all workers are
    // busy. The text is made before respond() counts this request, so a reading does not include
    // itself.
    if (request->target() == "/metrics") {
      if (request->method() != http::verb::get)
        return respond(405, "use GET", "", false, keepAlive);
      return respond(200, server_.metrics.text(), "text/plain; version=0.0.4", false, keepAlive,
                     std::string(request->method_string()), "/metrics");
    }
    if (request->count(http::field::authorization) > 1)
      return respond(400, "more than one Authorization header", "", false, keepAlive,
                     std::string(request->method_string()), std::string(request->target()));
    // The store's work runs on the worker pool; the answer is written back on this
    // connection's strand.
    // The guard keeps the I/O threads running until the answer is written, also at stop.
    auto work = std::make_shared<asio::executor_work_guard<beast::tcp_stream::executor_type>>(
        stream_.get_executor());
    // The captured request keeps alive the text that the views given to handle() point into.
    asio::post(server_.workers, [self = shared_from_this(), request, keepAlive, work] {
      Answer a;
      // An exception escaping a pool task would end the process, so it becomes a 500; its text
      // goes to stderr and not to the client.
      try {
        a = self->server_.service.handle(view(request->method_string()), view(request->target()),
                                         view((*request)[http::field::authorization]),
                                         request->body(), self->address_);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "longgu-server: internal error: %s\n", e.what());
        a.status = 500;
        a.body = "internal error";
      }
      asio::post(self->stream_.get_executor(), [self, request, keepAlive, work, a = std::move(a)] {
        work->reset();
        self->user_ = a.user;
        self->respond(a.status, a.body, a.contentType, a.askCredentials, keepAlive,
                      std::string(request->method_string()), std::string(request->target()));
      });
    });
  }

  // For requests that never fully arrived: the duration starts now, and the connection is not
  // kept, because the start of the next request cannot be found in the stream.
  void refuse(int status, const char* reason) {
    started_ = Clock::now();
    respond(status, reason, "", false, false, "-", "-");
  }

  void respond(int status, std::string body, std::string contentType, bool askCredentials,
               bool keepAlive, std::string method = "-", std::string path = "-") {
    // Counted before the comparison, so with a limit of 3 the third answer is the one that closes.
    ++served_;
    const bool keep =
        keepAlive && !server_.stopping && served_ < server_.options.maxRequestsPerConnection;
    auto res =
        std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
    res->set(http::field::server, "longgu");
    res->set(http::field::content_type,
             contentType.empty() ? "text/plain; charset=utf-8" : contentType);
    if (askCredentials) res->set(http::field::www_authenticate, "Basic realm=\"longgu\"");
    res->body() = std::move(body);
    res->keep_alive(keep);
    res->prepare_payload();

    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    server_.metrics.request(status, seconds);
    if (server_.options.accessLog) {
      char line[600];
      std::snprintf(line, sizeof line, "%s %s %s %d %zu %.3fms %s", address_.c_str(),
                    method.c_str(), path.substr(0, 200).c_str(), status, res->body().size(),
                    seconds * 1000.0, user_.empty() ? "-" : user_.c_str());
      server_.options.accessLog(line);
    }
    // Otherwise a later answer without a user, such as /metrics, would be logged under this one.
    user_.clear();
    stream_.expires_after(server_.options.writeTimeout);
    // The handler holds res because the write reads from it until it completes.
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res, keep](beast::error_code ec, size_t) {
                        if (ec || !keep) return self->close();
                        self->read();
                      });
  }

  void close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.socket().close(ec);
  }

  beast::tcp_stream stream_;
  HttpServer::Impl& server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string address_ = "-";
  std::string user_;
  Clock::time_point started_ = Clock::now();
  int served_ = 0;
  bool idle_ = true;
};

// Accepts one connection and then calls itself for the next. Each socket gets a strand of its own,
// which lets several I/O threads serve connections while the handlers of one connection never
// overlap.
void HttpServer::Impl::accept() {
  acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (stopping || !acceptor.is_open()) return;
      // Out of descriptors and the like: try again shortly rather than spin.
      auto timer = std::make_shared<asio::steady_timer>(ioc, std::chrono::milliseconds(50));
      // The handler holds the timer, as destroying it would cancel the wait.
      timer->async_wait([this, timer](beast::error_code) { accept(); });
      return;
    }
    // Earlier connections are already counted, as start() runs before the next accept. With 1024
    // allowed, a further one is closed unanswered.
    if (metrics.openConnections() >= options.maxConnections) {
      metrics.connectionRefused();
      beast::error_code ignored;
      socket.close(ignored);
    } else {
      socket.set_option(tcp::no_delay(true), ec);
      std::make_shared<Session>(std::move(socket), *this)->start();
    }
    accept();
  });
}

void HttpServer::Impl::closeIdleSessions() {
  // Must outlive the lock below: releasing the last reference to a session runs ~Session, which
  // takes sessionsMutex itself.
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(sessionsMutex);
    for (auto& [ptr, weak] : sessions)
      if (auto s = weak.lock()) live.push_back(std::move(s));
  }
  for (auto& s : live) s->closeIfIdle();
}

HttpServer::HttpServer(Service& service, ServerOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::start() {
  Impl& s = *impl_;
  beast::error_code ec;
  auto address = asio::ip::make_address(s.options.host, ec);
  if (ec) throw std::runtime_error("not an IP address: " + s.options.host);
  tcp::endpoint endpoint(address, s.options.port);
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("cannot listen on " + s.options.host + ":" +
                             std::to_string(s.options.port) + ": " + ec.message());
  // Read back, because a requested port of 0 is replaced by a real one at bind.
  s.port = s.acceptor.local_endpoint().port();
  // Queued before the threads start, since run() returns as soon as there is no work.
  s.accept();
  s.started = true;
  for (int i = 0; i < std::max(1, s.options.ioThreads); ++i)
    s.threads.emplace_back([&s] { s.ioc.run(); });
}

uint16_t HttpServer::port() const { return impl_->port; }

Metrics& HttpServer::metrics() { return impl_->metrics; }

void HttpServer::stop() {
  Impl& s = *impl_;
  if (!s.started) return;
  // The exchange lets just one caller do the shutdown; others wait for it to finish.
  if (!s.stopping.exchange(true)) {
    asio::post(s.ioc, [&s] {
      beast::error_code ec;
      s.acceptor.close(ec);
      s.closeIdleSessions();
    });
    // Connections that stay busy past the write time-out are cut.
    auto deadline = Clock::now() + s.options.writeTimeout + s.options.requestTimeout;
    for (auto& t : s.threads) {
      while (t.joinable()) {
        if (s.ioc.stopped()) break;
        // With the default time-outs this comes after 20 seconds; stopping the context makes run()
        // return even with connections still open.
        if (Clock::now() > deadline) s.ioc.stop();
        // Requests in flight finish; their connections then close themselves.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s.closeIdleSessions();
      }
      if (t.joinable()) t.join();
    }
    s.workers.join();
    std::lock_guard lock(s.stopMutex);
    s.done = true;
    s.stopped.notify_all();
  } else {
    wait();
  }
}

void HttpServer::wait() {
  Impl& s = *impl_;
  std::unique_lock lock(s.stopMutex);
  s.stopped.wait(lock, [&] { return s.done; });
}

}  // namespace longgu::server
