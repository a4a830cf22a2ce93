/*
 * Drives the shared HTTP client against loopback servers and fake transports, and checks what its
 * handlers receive. A request is carried out on a worker thread, its answer waits until the
 * director runs a frame, and the handler is then called on the main thread. Tests therefore send,
 * wait for the worker to go idle, and run one frame before looking at the collected answers. The
 * client outlives each test, so timeouts, transport and size cap have to be put back.
 */
#include "engine/services/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/director.h"
#include "engine/testing/loopback_http_server.h"
#include "support/log_capture.h"

namespace {

using eng::LoopbackHttpServer;

// Answers are collected with the frame and thread they arrived on.
struct Delivery {
  eng::HttpResponse response;
  uint64_t frame = 0;
  std::thread::id thread;
};

// Sets the shared client and director to a known state around each test and collects answers in
// deliveries_.
class HttpClientTest : public testing::Test {
 protected:
  void SetUp() override {
    eng::Director::resetShared();
    client().shutdown();
    // Null selects the built-in network transport, so a fake installed by an earlier test does not
    // answer the loopback tests.
    client().setTransport(nullptr);
    client().setTimeouts(2000, 5000);
  }
  void TearDown() override {
    // Handlers made by send() capture this fixture, so unfinished answers are dropped before it is
    // destroyed.
    client().shutdown();
    client().setTimeouts(10000, 30000);
    eng::Director::resetShared();
  }
  static eng::HttpClient& client() { return eng::HttpClient::shared(); }

  void send(eng::HttpRequest request) {
    client().send(std::move(request), [this](const eng::HttpResponse& r) {
      deliveries_.push_back(
          {r, eng::Director::shared().getTotalFrames(), std::this_thread::get_id()});
    });
  }
  // Waits for the worker, then runs one frame, which hands the answers over.
  void finishAndRunFrame() {
    client().waitIdle();
    // The worker is done but no frame has run, so a delivery here would mean the handler ran too
    // early. Tests that call this repeatedly must clear deliveries_ first.
    EXPECT_TRUE(deliveries_.empty()) << "an answer arrived outside a frame";
    eng::Director::shared().mainLoop(1.0 / 60);
  }

  std::vector<Delivery> deliveries_;
};

// Builds a JSON POST; the tag travels with the request and comes back in response.request, which
// lets a handler tell answers apart.
eng::HttpRequest post(const std::string& url, std::string body, std::string tag = "") {
  eng::HttpRequest r;
  r.url = url;
  r.method = eng::HttpRequest::Method::Post;
  r.headers = {"Content-Type: application/json; charset=utf-8"};
  r.body = std::move(body);
  r.tag = std::move(tag);
  return r;
}

TEST_F(HttpClientTest, LoopbackAnswerKeepsEveryByteAndArrivesInAFrameOnTheMainThread) {
  // UTF-8 text, an emoji, a NUL and bytes that are not UTF-8 at all.
  const std::string answer = std::string("{\"名称\":\"小龙\",\"x\":\"🐉\"}\0\xff\xfe", 33);
  const std::string sent = "{\"用户\":\"龙骨\",\"q\":\"a\\\"b\"}";
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
    return LoopbackHttpServer::Reply{200, answer};
  });

  send(post(server.url("/db/findProfile"), sent, "findProfile"));
  finishAndRunFrame();

  ASSERT_EQ(deliveries_.size(), 1u);
  const Delivery& d = deliveries_[0];
  EXPECT_EQ(d.thread, std::this_thread::get_id());
  // The handler noted the frame count while it ran; equality with the count now places it in the
  // frame just run.
  EXPECT_EQ(d.frame, eng::Director::shared().getTotalFrames());
  EXPECT_TRUE(d.response.succeed);
  EXPECT_EQ(d.response.responseCode, 200);
  EXPECT_EQ(d.response.errorBuffer, "");
  // The answer is 33 bytes: 30 of JSON text, one NUL and two bytes that are not UTF-8. Text
  // handling that stopped at the NUL would return 30.
  EXPECT_EQ(d.response.data, answer);
  EXPECT_EQ(d.response.request.tag, "findProfile");

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/db/findProfile");
  EXPECT_EQ(seen[0].body, sent);
  // Other headers may be sent too, so the one that was asked for is searched for rather than
  // expected at an index.
  bool contentType = false;
  for (const auto& h : seen[0].headers)
    contentType |= h == "Content-Type: application/json; charset=utf-8";
  EXPECT_TRUE(contentType);
  EXPECT_EQ(client().pending(), 0);
}

// A server that reads one request and answers with raw bytes, then closes: for answers the
// loopback server never produces.
class RawAnswerServer {
 public:
  // The socket is bound and listening before the thread starts, so a client may connect as soon as
  // the constructor returns, even if accept has not been reached.
  explicit RawAnswerServer(std::string bytes) : bytes_(std::move(bytes)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves the port at 0, which lets the system pick a free one; getsockname
    // then writes the chosen port back into this struct.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        ::listen(fd_, 4) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("no loopback socket");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      int c = ::accept(fd_, nullptr, nullptr);
      // Reached when the destructor shuts the socket down before a client came.
      if (c < 0) return;
      std::string in;
      char buf[4096];
      // Reads up to the blank line that ends the headers, which may arrive in several pieces. A
      // request body is not waited for.
      while (in.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<size_t>(n));
      }
      // MSG_NOSIGNAL turns a write to a connection the client already closed into an error return
      // instead of a SIGPIPE that would end the test program.
      if (!bytes_.empty()) (void)!::send(c, bytes_.data(), bytes_.size(), MSG_NOSIGNAL);
      ::close(c);
    });
  }
  // The shutdown comes before the join because the thread may still be blocked in accept; joining
  // first could wait forever.
  ~RawAnswerServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/time/"; }

 private:
  std::string bytes_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

TEST_F(HttpClientTest, AnAnswerCutShortIsAFailure) {
  struct Case {
    const char* bytes;
    // Text the error must contain. An empty string is found in any text, so the Content-Length
    // case, 5 bytes of a promised 10, checks the failure but not its wording.
    const char* errorHas;
  } cases[] = {
      // Only a status line, then the close: it was handed over as a successful, empty 200.
      {"HTTP/1.1 200 OK\r\n", "truncated answer"},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", "truncated answer"},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", "truncated answer"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    deliveries_.clear();
    // A new server for each case, since one accepts a single connection.
    RawAnswerServer server(c.bytes);
    eng::HttpRequest get;
    get.url = server.url();
    send(get);
    finishAndRunFrame();
    ASSERT_EQ(deliveries_.size(), 1u);
    EXPECT_FALSE(deliveries_[0].response.succeed);
    EXPECT_NE(deliveries_[0].response.errorBuffer.find(c.errorHas), std::string::npos)
        << deliveries_[0].response.errorBuffer;
  }
  // A whole answer without a length, ended by the close, is still an answer.
  deliveries_.clear();
  // With neither a length nor chunks, the close marks the end of the body. The blank line after
  // the headers is what separates this from the truncated cases.
  RawAnswerServer whole("HTTP/1.0 200 OK\r\n\r\n1400000000");
  eng::HttpRequest get;
  get.url = whole.url();
  send(get);
  finishAndRunFrame();
  ASSERT_EQ(deliveries_.size(), 1u);
  EXPECT_TRUE(deliveries_[0].response.succeed) << deliveries_[0].response.errorBuffer;
  EXPECT_EQ(deliveries_[0].response.data, "1400000000");
}

TEST_F(HttpClientTest, AnswersOverTheSizeCapFailAsNetworkErrors) {
  // 3 << 20 is 3145728 bytes, three times the cap of 1 << 20 = 1048576 set below.
  const std::string big(3u << 20, 'x');
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request& r) {
    return LoopbackHttpServer::Reply{200, r.target == "/big" ? big : std::string(1024, 'y')};
  });
  // Without a length in advance too: the size is then only known while the body comes in.
  RawAnswerServer endless("HTTP/1.0 200 OK\r\n\r\n" + big);
  client().setMaxBodyBytes(1u << 20);
  send(post(server.url("/big"), "{}"));
  send(post(server.url("/small"), "{}"));
  eng::HttpRequest get;
  get.url = endless.url();
  send(get);
  finishAndRunFrame();
  // TearDown does not reset the cap, so it is restored here, before an assertion can leave the
  // test.
  client().setMaxBodyBytes(eng::HttpClient::kDefaultMaxBodyBytes);
  ASSERT_EQ(deliveries_.size(), 3u);
  // Answers arrive in the order sent: 0 is /big, 1 is /small and 2 is the one without a length.
  // The small one between them shows that a refused answer does not spoil the next.
  for (size_t i : {0u, 2u}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(deliveries_[i].response.succeed);
    EXPECT_EQ(deliveries_[i].response.errorBuffer, "answer body larger than 1048576 bytes");
    EXPECT_TRUE(deliveries_[i].response.data.empty());
  }
  EXPECT_TRUE(deliveries_[1].response.succeed);
  EXPECT_EQ(deliveries_[1].response.data.size(), 1024u);
}

// The fake reports success with 101 bytes against a cap of 100, so the client itself has to check
// the size and turn the answer into a failure.
TEST_F(HttpClientTest, TheSizeCapHoldsForAnyTransport) {
  client().setTransport(std::make_unique<eng::FakeHttpTransport>([](const eng::HttpRequest&) {
    eng::HttpResponse r;
    r.responseCode = 200;
    r.succeed = true;
    r.data = std::string(101, 'z');
    return r;
  }));
  client().setMaxBodyBytes(100);
  send(post("http://fake/", "{}"));
  finishAndRunFrame();
  client().setMaxBodyBytes(eng::HttpClient::kDefaultMaxBodyBytes);
  ASSERT_EQ(deliveries_.size(), 1u);
  EXPECT_FALSE(deliveries_[0].response.succeed);
  EXPECT_EQ(deliveries_[0].response.errorBuffer, "answer body larger than 100 bytes");
}

TEST_F(HttpClientTest, FailuresAreReportedAsFailures) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) {
    // The third field makes the server hold the request without answering, so the client's timeout
    // has to end it.
    if (r.target == "/hang") return LoopbackHttpServer::Reply{200, "", true};
    return LoopbackHttpServer::Reply{404, "no such path"};
  });
  const std::string refused =
      "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/time/";
  struct Case {
    std::string name, url;
    // Stays 0 when no HTTP answer came at all. A 404 also counts as a failure, but keeps its code
    // and body.
    long code;
    std::string data, errorHas;
  };
  const Case cases[] = {
      {"not found", server.url("/missing"), 404, "no such path", "HTTP response code 404"},
      {"refused", refused, 0, "", "connect"},
      {"timed out", server.url("/hang"), 0, "", "timed out"},
  };
  // The second limit drops from 5000 to 400 so that the /hang case ends soon; TearDown sets both
  // again.
  client().setTimeouts(2000, 400);
  for (const auto& c : cases) {
    deliveries_.clear();
    eng::HttpRequest r;
    r.url = c.url;
    send(r);
    finishAndRunFrame();
    ASSERT_EQ(deliveries_.size(), 1u) << c.name;
    const eng::HttpResponse& resp = deliveries_[0].response;
    EXPECT_FALSE(resp.succeed) << c.name;
    EXPECT_EQ(resp.responseCode, c.code) << c.name;
    EXPECT_EQ(resp.data, c.data) << c.name;
    EXPECT_FALSE(resp.errorBuffer.empty()) << c.name;
    EXPECT_NE(resp.errorBuffer.find(c.errorHas), std::string::npos)
        << c.name << ": " << resp.errorBuffer;
    EXPECT_EQ(deliveries_[0].thread, std::this_thread::get_id()) << c.name;
  }
}

TEST_F(HttpClientTest, FakeTransportRecordsRequestsAndAnswersInOrderNextFrameForResends) {
  // Written on the worker thread and read on the main thread, hence atomic.
  std::atomic<bool> dispatchOnWorker{false};
  auto fake = std::make_unique<eng::FakeHttpTransport>([&](const eng::HttpRequest& r) {
    // The worker may not hand answers over itself.
    if (eng::HttpClient::shared().dispatchFinished() != 0) dispatchOnWorker = true;
    eng::HttpResponse resp;
    resp.responseCode = 200;
    resp.succeed = true;
    resp.data = "answer to " + r.tag;
    return resp;
  });
  // Taken before the move, because the client owns the transport afterwards and the recorded
  // requests are read through this pointer.
  eng::FakeHttpTransport* transport = fake.get();
  client().setTransport(std::move(fake));

  testsupport::LogCapture logs;
  std::vector<std::string> order;
  for (const char* tag : {"a", "b", "c"}) {
    client().send(post("http://fake/db/x", tag, tag), [&](const eng::HttpResponse& r) {
      order.push_back(r.data);
      // A request sent from a handler is answered in a later frame.
      if (r.request.tag == "b") {
        client().send(post("http://fake/db/y", "again", "d"),
                      [&](const eng::HttpResponse& r2) { order.push_back(r2.data); });
      }
    });
  }
  client().waitIdle();
  // Idle means the worker has finished, not that answers were delivered: all three still count as
  // pending until a frame runs.
  EXPECT_EQ(client().pending(), 3);
  eng::Director::shared().mainLoop(1.0 / 60);
  // The handler for "b" has already sent "d" by now, yet its answer is not in this frame's list.
  EXPECT_EQ(order, (std::vector<std::string>{"answer to a", "answer to b", "answer to c"}));
  client().waitIdle();
  eng::Director::shared().mainLoop(1.0 / 60);
  EXPECT_EQ(order.back(), "answer to d");
  EXPECT_EQ(client().pending(), 0);

  EXPECT_FALSE(dispatchOnWorker);
  EXPECT_TRUE(logs.contains({"dispatchFinished called on the worker thread"}));
  auto seen = transport->requests();
  // The three first requests plus the one sent from the handler, which is therefore at index 3.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].body, "a");
  EXPECT_EQ(seen[3].url, "http://fake/db/y");
}

TEST_F(HttpClientTest, ShutdownDropsAnswersNotYetHandedOver) {
  client().setTransport(std::make_unique<eng::FakeHttpTransport>([](const eng::HttpRequest&) {
    eng::HttpResponse r;
    r.responseCode = 200;
    r.succeed = true;
    return r;
  }));
  int called = 0;
  client().send(post("http://fake/db/x", "{}"), [&](const eng::HttpResponse&) { ++called; });
  // Waiting first makes sure the answer exists, so shutdown is tested on a finished answer rather
  // than on a request still queued.
  client().waitIdle();
  client().shutdown();
  // A frame would normally deliver the answer; after shutdown it finds nothing to hand over.
  eng::Director::shared().mainLoop(1.0 / 60);
  EXPECT_EQ(called, 0);
  EXPECT_EQ(client().pending(), 0);
}

}  // namespace
