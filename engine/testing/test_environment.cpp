/*
 * Points the engine's process-wide services (file paths, settings store, log and, on request,
 * HTTP) at a fresh temporary folder and puts the earlier ones back on destruction. The constructor
 * saves what it finds before replacing it, while the HTTP transport is saved only when a fake or a
 * server is first installed. Since each environment restores what it found, nested ones must be
 * destroyed in the reverse order of their creation.
 */
#include "engine/testing/test_environment.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/services/log.h"

namespace eng {

namespace {

std::string makeTempFolder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // mkdtemp replaces the six X's in place, so the buffer must be writable and afterwards holds the
  // name of the created folder.
  std::string pattern = (base / "longgu-env-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("TestEnvironment: cannot make a temporary folder under " +
                             base.string());
  return pattern + "/";
}

// A relative name that stays below its folder.
bool staysInside(const std::string& name) {
  // The check looks at whole path components without touching the disk: "a/../b" is refused
  // although it would stay inside, while "..b" passes.
  const std::filesystem::path p(name);
  if (name.empty() || p.is_absolute()) return false;
  return std::none_of(p.begin(), p.end(), [](const auto& part) { return part == ".."; });
}

}  // namespace

TestEnvironment::TestEnvironment() : TestEnvironment(Options{}) {}

// The folder and the snapshots are made before the body changes anything shared, so a failure to
// make the folder throws with the process state untouched.
TestEnvironment::TestEnvironment(Options options)
    : dir_(makeTempFolder()), savedFiles_(FileUtils::shared()), savedLogToStderr_(logToStderr()) {
  logSink_ = addLogSink([book = logBook_](const std::string& line) {
    std::lock_guard<std::mutex> lock(book->mutex);
    book->lines.push_back(line);
  });
  if (options.muteLog) setLogToStderr(false);
  setResourcePaths(std::move(options.resourcePaths));
  FileUtils::shared().setWritablePath(dir_);
  savedStore_ = SettingsStore::exchangeShared(std::make_unique<SettingsStore>(storePath()));
}

TestEnvironment::~TestEnvironment() {
  if (httpTaken_) {
    // Answers not delivered by now are dropped with their callbacks, which may point into the
    // test; a request still waiting on the server is cancelled.
    HttpClient::shared().shutdown();
    HttpClient::shared().exchangeTransport(std::move(savedTransport_));
  }
  // The client has been shut down and has its old transport back by this point, so no request
  // still depends on the server or the fake.
  server_.reset();
  fake_.reset();
  // Ours is closed before its folder goes; the one found is put back with its pending writes.
  SettingsStore::exchangeShared(std::move(savedStore_));
  // Assigning the saved copy puts the writable path back without creating its folder.
  FileUtils::shared() = savedFiles_;
  removeLogSink(logSink_);
  setLogToStderr(savedLogToStderr_);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

bool TestEnvironment::writeFile(const std::string& name, const std::string& data) const {
  if (!staysInside(name)) {
    log("TestEnvironment: refusing to write \"%s\" outside %s", name.c_str(), dir_.c_str());
    return false;
  }
  const std::filesystem::path full = std::filesystem::path(dir_) / name;
  std::error_code ec;
  // This call also returns false when the folder already exists, so failure is read from ec
  // instead.
  std::filesystem::create_directories(full.parent_path(), ec);
  if (ec) {
    log("TestEnvironment: cannot make the folder of \"%s\": %s", name.c_str(),
        ec.message().c_str());
    return false;
  }
  return FileUtils::shared().writeStringToFile(data, full.string());
}

void TestEnvironment::setResourcePaths(std::vector<std::string> paths) {
  paths.push_back(dir_);
  FileUtils::shared().setSearchPaths(std::move(paths));
}

SettingsStore& TestEnvironment::store() const { return SettingsStore::shared(); }

void TestEnvironment::reopenStore() {
  // The old store is dropped first. With a single call the new store would be built on the same
  // file while the old one still existed.
  SettingsStore::setShared(nullptr);
  SettingsStore::setShared(std::make_unique<SettingsStore>(storePath()));
}

std::vector<std::string> TestEnvironment::logLines() const {
  std::lock_guard<std::mutex> lock(logBook_->mutex);
  // Returns a copy made under the lock, so the caller can iterate while other threads keep
  // logging.
  return logBook_->lines;
}

bool TestEnvironment::logContains(const std::string& piece) const {
  std::lock_guard<std::mutex> lock(logBook_->mutex);
  return std::any_of(logBook_->lines.begin(), logBook_->lines.end(), [&](const std::string& line) {
    return line.find(piece) != std::string::npos;
  });
}

void TestEnvironment::clearLog() {
  std::lock_guard<std::mutex> lock(logBook_->mutex);
  logBook_->lines.clear();
}

void TestEnvironment::useTransport(std::shared_ptr<HttpTransport> transport) {
  std::shared_ptr<HttpTransport> previous =
      HttpClient::shared().exchangeTransport(std::move(transport));
  // Only the first call keeps what it displaced. Later calls displace this environment's own
  // transport, and saving that would lose the one to restore.
  if (!httpTaken_) {
    savedTransport_ = std::move(previous);
    httpTaken_ = true;
  }
}

FakeHttpTransport& TestEnvironment::installFakeHttp(FakeHttpTransport::Handler handler) {
  if (!handler) {
    handler = [](const HttpRequest&) {
      HttpResponse r;
      r.responseCode = 200;
      r.succeed = true;
      return r;
    };
  }
  auto fake = std::make_shared<FakeHttpTransport>(std::move(handler));
  useTransport(fake);
  fake_ = std::move(fake);
  // An earlier server is destroyed only after the client has switched to the fake.
  server_.reset();
  return *fake_;
}

LoopbackHttpServer& TestEnvironment::startHttpServer(LoopbackHttpServer::Handler handler) {
  // The server is built before anything is replaced, so if its constructor throws, the current
  // HTTP setup stays in place.
  auto server = std::make_unique<LoopbackHttpServer>(std::move(handler));
  useTransport(makeCurlTransport());
  server_ = std::move(server);
  fake_.reset();
  return *server_;
}

void TestEnvironment::waitForHttp() { HttpClient::shared().waitIdle(); }

}  // namespace eng
