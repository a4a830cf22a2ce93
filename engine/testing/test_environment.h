#pragma once
// What a test needs around the engine, set up while it lives and put back afterwards: a fresh
// temporary user-data folder (also the writable path and the last resource folder) holding the
// shared settings store, the resource search paths, the log lines, and HTTP answered by a fake
// transport or by a loopback server on an ephemeral port. Environments nest: each restores
// exactly what it found (search paths, writable path, the shared store object with its pending
// writes, the HTTP transport, the log's stderr switch) and removes its folder.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/file_utils.h"
#include "engine/services/http_client.h"
#include "engine/services/settings_store.h"
#include "engine/testing/loopback_http_server.h"

namespace eng {

class TestEnvironment {
 public:
  struct Options {
    // Resource folders searched before the temporary folder, in this order.
    std::vector<std::string> resourcePaths;
    // Keeps log lines off stderr while the environment lives; they are captured either way.
    bool muteLog = true;
  };

  // Throws std::runtime_error when the temporary folder cannot be made.
  TestEnvironment();
  explicit TestEnvironment(Options options);
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  // The temporary folder, with a trailing "/".
  const std::string& userDataPath() const { return dir_; }
  std::string pathOf(const std::string& name) const { return dir_ + name; }
  // Writes `data` to `name` below the temporary folder, creating its folders (a resource or
  // data file made by the test). False, with a log line, when it cannot; names that climb out
  // of the folder ("..", absolute) are refused.
  bool writeFile(const std::string& name, const std::string& data) const;

  // Search paths become `paths`, then the temporary folder.
  void setResourcePaths(std::vector<std::string> paths);

  // The shared settings store while the environment lives ("settings.sqlite" in the folder).
  SettingsStore& store() const;
  std::string storePath() const { return dir_ + "settings.sqlite"; }
  // Opens the store again from its file, as after a restart: writes not flushed are gone.
  void reopenStore();

  // Engine log lines written while the environment lives, from any thread.
  std::vector<std::string> logLines() const;
  bool logContains(const std::string& piece) const;
  void clearLog();

  // HTTP through a fake transport: every request is answered by `handler` on the client's
  // worker (by default 200 with an empty body) and recorded. Replaces any earlier fake or server
  // transport of this environment.
  FakeHttpTransport& installFakeHttp(FakeHttpTransport::Handler handler = nullptr);
  // The installed fake, or null.
  FakeHttpTransport* fakeHttp() const { return fake_.get(); }
  // HTTP through the real libcurl transport to a loopback server answering from `handler`;
  // requests go to server.url(path). Replaces any earlier fake or server of this environment.
  LoopbackHttpServer& startHttpServer(LoopbackHttpServer::Handler handler);
  LoopbackHttpServer* httpServer() const { return server_.get(); }
  // Blocks until every request in flight has its answer (not yet delivered: the next frame
  // hands it to its callback on the main thread).
  static void waitForHttp();

 private:
  void useTransport(std::shared_ptr<HttpTransport> transport);

  std::string dir_;
  // What was there before, put back at destruction.
  FileUtils savedFiles_;
  std::unique_ptr<SettingsStore> savedStore_;
  bool savedLogToStderr_ = true;
  bool httpTaken_ = false;
  std::shared_ptr<HttpTransport> savedTransport_;

  std::shared_ptr<FakeHttpTransport> fake_;
  std::unique_ptr<LoopbackHttpServer> server_;
  // Shared with the log sink: a line logged on another thread while the sink is being removed
  // lands here, never in freed memory.
  struct LogBook {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<LogBook> logBook_ = std::make_shared<LogBook>();
  int logSink_ = 0;
};

}  // namespace eng
