/*
 * Checks which shared engine services a TestEnvironment replaces while it lives, and that it hands
 * them back afterwards: the file paths, the settings store, log output and the HTTP transport. In
 * the HTTP tests a request goes through the shared HttpClient to a fake or a loopback server, the
 * answer waits as finished work, and a later frame runs the callback on the main thread. That is
 * why waitForHttp() is followed by a check that nothing was delivered, and only then by
 * stepHttpAnswers(). The last test nests environments over services set up by hand.
 */
#include "engine/testing/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/file_utils.h"
#include "engine/services/http_client.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/testing/test_driver.h"
#include "tests/engine/services/support/temp_dir.h"

namespace {

using eng::FakeHttpTransport;
using eng::HttpRequest;
using eng::HttpResponse;
using eng::LoopbackHttpServer;
using eng::TestDriver;
using eng::TestEnvironment;

namespace fs = std::filesystem;

// An answer as its callback saw it: on which thread and in which frame.
struct Delivery {
  HttpResponse response;
  uint64_t frame = 0;
  std::thread::id thread;
};

// The callback keeps a reference to the vector, so it must live until the answer is delivered or
// dropped. There is no lock: push_back relies on callbacks running on the thread that steps the
// frames.
void sendRecorded(HttpRequest request, std::vector<Delivery>& into) {
  eng::HttpClient::shared().send(std::move(request), [&into](const HttpResponse& r) {
    into.push_back({r, eng::Director::shared().getTotalFrames(), std::this_thread::get_id()});
  });
}

HttpRequest post(const std::string& url, std::string body) {
  HttpRequest r;
  r.url = url;
  r.method = HttpRequest::Method::Post;
  r.headers = {"Content-Type: application/json; charset=utf-8"};
  r.body = std::move(body);
  r.tag = "profile";
  return r;
}

TEST(TestEnvironmentTest, EachDriverHasItsOwnStoreAndItsFolderIsRemoved) {
  std::string firstFolder;
  {
    TestDriver driver(TestDriver::Options{});
    firstFolder = driver.env().userDataPath();
    ASSERT_TRUE(fs::is_directory(firstFolder));
    EXPECT_EQ(eng::FileUtils::shared().writablePath(), firstFolder);
    EXPECT_EQ(eng::SettingsStore::shared().path(), driver.env().storePath());
    ASSERT_TRUE(driver.setStoreString("gold", "1200"));
    ASSERT_TRUE(driver.setStoreInt("energy", 37));
    // Each value is read back as the other type: the text "1200" as a number and the number 37 as
    // text.
    EXPECT_EQ(driver.storeInt("gold"), 1200);
    EXPECT_EQ(driver.storeString("energy"), "37");
    EXPECT_TRUE(fs::exists(driver.env().storePath()));
  }
  EXPECT_FALSE(fs::exists(firstFolder)) << "the temporary folder outlived its driver";

  TestDriver second(TestDriver::Options{});
  // The first driver is gone by now, so a fresh folder and store are expected; an absent integer
  // reads as 0.
  EXPECT_NE(second.env().userDataPath(), firstFolder);
  EXPECT_FALSE(second.storeHas("gold")) << "a value leaked from the previous driver's store";
  EXPECT_EQ(second.storeInt("energy"), 0);
}

TEST(TestEnvironmentTest, SettersFlushWhileRawWritesAreLostOnReopen) {
  TestDriver driver(TestDriver::Options{});
  ASSERT_TRUE(driver.setStoreBool("isHave", true));
  ASSERT_TRUE(driver.setStoreDouble("ratio", 0.25));
  ASSERT_TRUE(driver.setStoreString("name", "龙骨"));
  // This goes straight to the store and stays pending, while the driver's setters above write
  // through to disk; reopening keeps only what was on disk.
  driver.env().store().setInt("unflushed", 5);
  driver.env().reopenStore();
  EXPECT_TRUE(driver.storeBool("isHave"));
  EXPECT_DOUBLE_EQ(driver.storeDouble("ratio"), 0.25);
  EXPECT_EQ(driver.storeString("name"), "龙骨");
  EXPECT_FALSE(driver.storeHas("unflushed"));
}

TEST(TestEnvironmentTest, ResourcesAreSoughtInTheGivenFoldersFirstThenTheTemporaryFolder) {
  testsupport::TempDir given;
  fs::create_directories(given.file("Export/UI"));
  ASSERT_TRUE(eng::FileUtils::shared().writeStringToFile("given", given.file("Export/UI/a.json")));

  TestEnvironment env({{given.path()}});
  ASSERT_EQ(eng::FileUtils::shared().searchPaths(),
            (std::vector<std::string>{given.path(), env.userDataPath()}));
  // After these two writes a.json exists in both folders and b.json only in the temporary one, so
  // the first lookup shows the order and the second the fallback.
  ASSERT_TRUE(env.writeFile("Export/UI/a.json", "temporary"));
  ASSERT_TRUE(env.writeFile("Export/UI/b.json", "only here"));

  EXPECT_EQ(eng::FileUtils::shared().fullPathForFilename("Export/UI/a.json"),
            given.file("Export/UI/a.json"));
  EXPECT_EQ(eng::FileUtils::shared().getStringFromFile("Export/UI/b.json"), "only here");

  // With the given folder gone, the same name must resolve to the temporary copy, so an earlier
  // lookup result may not linger.
  env.setResourcePaths({});
  EXPECT_EQ(eng::FileUtils::shared().getStringFromFile("Export/UI/a.json"), "temporary");
}

TEST(TestEnvironmentTest, WriteFileRefusesNamesOutsideItsFolder) {
  TestEnvironment env;
  // An empty name, an absolute path, a plain climb, and a climb hidden behind a subfolder:
  // a/../../escape.json reduces to ../escape.json.
  for (const std::string name : {"", "/tmp/escape.json", "../escape.json", "a/../../escape.json"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(env.writeFile(name, "x"));
  }
  // If the path ends in a slash, the first parent_path() only strips it and the second reaches the
  // folder above, where the climbing names would have landed.
  EXPECT_FALSE(
      fs::exists(fs::path(env.userDataPath()).parent_path().parent_path() / "escape.json"));
  EXPECT_TRUE(env.logContains("refusing to write"));
}

TEST(TestEnvironmentTest, LogLinesAreCapturedFromEveryThreadAndKeptOffStderr) {
  const bool before = eng::logToStderr();
  {
    TestEnvironment env;
    EXPECT_FALSE(eng::logToStderr());
    eng::log("main %d", 1);
    // Joined before the log is read, which fixes the order of the two lines and makes sure the
    // second is there.
    std::thread([] { eng::log("worker %d", 2); }).join();
    EXPECT_EQ(env.logLines(), (std::vector<std::string>{"main 1", "worker 2"}));
    env.clearLog();
    EXPECT_FALSE(env.logContains("main"));
  }
  EXPECT_EQ(eng::logToStderr(), before);

  TestEnvironment loud({{}, /*muteLog=*/false});
  EXPECT_EQ(eng::logToStderr(), before);
}

TEST(TestEnvironmentTest, AFakeAnswersInsideAFrameOnTheMainThreadAndRecordsTheRequest) {
  TestDriver::Options options;
  options.http = [](const HttpRequest& r) {
    HttpResponse answer;
    answer.responseCode = 200;
    answer.succeed = true;
    // Echoing the body shows that the request reached the fake whole: the name and value posted
    // come back nested under echo.
    answer.data = "{\"echo\":" + r.body + "}";
    return answer;
  };
  TestDriver driver(options);
  driver.stepFrames(1);
  std::vector<Delivery> deliveries;
  sendRecorded(post("http://server.invalid/db/findProfile", "{\"姓名\":\"龙\"}"), deliveries);

  TestEnvironment::waitForHttp();
  EXPECT_TRUE(deliveries.empty()) << "an answer arrived outside a frame";
  // Taken after the wait, so the answer must arrive in exactly the next frame, number frame + 1.
  const uint64_t frame = driver.director().getTotalFrames();
  EXPECT_EQ(driver.stepHttpAnswers(), 1);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].frame, frame + 1);
  EXPECT_EQ(deliveries[0].thread, std::this_thread::get_id());
  EXPECT_EQ(deliveries[0].response.data, "{\"echo\":{\"姓名\":\"龙\"}}");
  EXPECT_EQ(deliveries[0].response.request.tag, "profile");

  ASSERT_EQ(driver.http().requests().size(), 1u);
  const HttpRequest seen = driver.http().requests()[0];
  EXPECT_EQ(seen.url, "http://server.invalid/db/findProfile");
  EXPECT_EQ(seen.method, HttpRequest::Method::Post);
  EXPECT_EQ(seen.body, "{\"姓名\":\"龙\"}");
  EXPECT_EQ(driver.stepHttpAnswers(), 0) << "nothing left to deliver";
}

TEST(TestEnvironmentTest, HttpInstallsADefaultFakeOnFirstUse) {
  TestDriver driver(TestDriver::Options{});
  EXPECT_EQ(driver.env().fakeHttp(), nullptr);
  FakeHttpTransport& fake = driver.http();
  EXPECT_EQ(&driver.http(), &fake);
  std::vector<Delivery> deliveries;
  HttpRequest get;
  get.url = "http://server.invalid/time/";
  sendRecorded(get, deliveries);
  // There is no waitForHttp() before this, so the step itself has to see the request through to
  // its answer.
  driver.stepHttpAnswers();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_TRUE(deliveries[0].response.succeed);
  EXPECT_EQ(deliveries[0].response.responseCode, 200);
  EXPECT_EQ(fake.requests().size(), 1u);
}

TEST(TestEnvironmentTest, ALoopbackServerAnswersThroughLibcurlInsideAFrameOnTheMainThread) {
  TestDriver driver(TestDriver::Options{});
  // Over 1 MiB, so that libcurl asks to continue before it sends the body.
  const std::string body =
      "{\"creatureList\":\"" + std::string(1100000, 'x') + "\",\"名\":\"龙骨\"}";
  // The double backslash sends the six characters of a JSON escape, not a zero byte. The line
  // break and the raw bytes after it show that the data comes back byte for byte.
  const std::string answer = "{\"ok\":\"数据\\u0000\"}\r\n\x01\xff";
  LoopbackHttpServer& server =
      driver.env().startHttpServer([&](const LoopbackHttpServer::Request& r) {
        if (r.target != "/db/updateProfile") return LoopbackHttpServer::Reply{404, "no such path"};
        return LoopbackHttpServer::Reply{200, answer};
      });
  EXPECT_EQ(driver.env().fakeHttp(), nullptr);
  std::vector<Delivery> deliveries;
  sendRecorded(post(server.url("/db/updateProfile"), body), deliveries);
  sendRecorded(post(server.url("/db/missing"), "{}"), deliveries);

  TestEnvironment::waitForHttp();
  EXPECT_TRUE(deliveries.empty()) << "an answer arrived outside a frame";
  const uint64_t frame = driver.director().getTotalFrames();
  EXPECT_EQ(driver.stepHttpAnswers(), 2);
  ASSERT_EQ(deliveries.size(), 2u);
  for (const Delivery& d : deliveries) {
    EXPECT_EQ(d.frame, frame + 1);
    EXPECT_EQ(d.thread, std::this_thread::get_id());
  }
  // The two answers may finish in either order, so the first is found by its URL and the other is
  // whichever element is left.
  const Delivery& ok = deliveries[0].response.request.url == server.url("/db/updateProfile")
                           ? deliveries[0]
                           : deliveries[1];
  const Delivery& missing = &ok == &deliveries[0] ? deliveries[1] : deliveries[0];
  EXPECT_TRUE(ok.response.succeed) << ok.response.errorBuffer;
  EXPECT_EQ(ok.response.data, answer);
  // An HTTP error status counts as failure even though the exchange itself completed, and the code
  // stays readable.
  EXPECT_FALSE(missing.response.succeed);
  EXPECT_EQ(missing.response.responseCode, 404);

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, body);
  EXPECT_NE(std::find(seen[0].headers.begin(), seen[0].headers.end(), "Expect: 100-continue"),
            seen[0].headers.end())
      << "the server's answer to a held-back body is not exercised";
}

// A callback may point into the test that sent it: once the environment is gone it never runs,
// whether its answer was waiting for a frame or the server had not answered yet.
TEST(TestEnvironmentTest, AnswersNotDeliveredAreDroppedWithTheEnvironment) {
  for (const bool loopback : {false, true}) {
    SCOPED_TRACE(loopback ? "loopback server that never answers" : "fake, answer not delivered");
    bool ran = false;
    {
      TestDriver driver(TestDriver::Options{});
      std::string url = "http://server.invalid/db/x";
      if (loopback) {
        url = driver.env()
                  .startHttpServer([](const LoopbackHttpServer::Request&) {
                    return LoopbackHttpServer::Reply{200, "", true};
                  })
                  .url("/db/x");
      } else {
        // Called only to put the fake in place.
        driver.http();
      }
      eng::HttpClient::shared().send(post(url, "{}"), [&ran](const HttpResponse&) { ran = true; });
      if (loopback) {
        // Waits up to 5000 sleeps of 1 ms for the request to reach the server, so that the
        // environment ends in the middle of an exchange and not before it began.
        for (int i = 0; i < 5000 && driver.env().httpServer()->requests().empty(); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(driver.env().httpServer()->requests().size(), 1u);
      } else {
        TestEnvironment::waitForHttp();
      }
      // Both cases count as pending: an exchange still open and a finished answer that no frame
      // has delivered.
      EXPECT_EQ(eng::HttpClient::shared().pending(), 1);
    }
    // The driver is gone, so a frame is run by hand to give a leftover callback its chance; the
    // director is then reset for the next round.
    eng::Director::shared().mainLoop(TestDriver::kFrame);
    EXPECT_FALSE(ran) << "a callback of a finished test ran";
    EXPECT_EQ(eng::HttpClient::shared().pending(), 0);
    eng::Director::resetShared();
  }
}

TEST(TestEnvironmentTest, ADriverWithoutAnEnvironmentSaysSo) {
  TestDriver plain;
  EXPECT_FALSE(plain.hasEnv());
  EXPECT_THROW(plain.env(), std::logic_error);
  EXPECT_THROW(plain.http(), std::logic_error);

  TestDriver::Options options;
  // Options are still applied without an environment, as the window size shows.
  options.ownEnvironment = false;
  options.window = {1366, 768};
  TestDriver unowned(options);
  EXPECT_FALSE(unowned.hasEnv());
  EXPECT_EQ(unowned.director().getWindowSizeInPixels(), (eng::Size{1366, 768}));
}

// Whatever was in place before (paths, a store with unflushed writes, a transport) comes back.
class PutBackTest : public testing::Test {
 protected:
  // The client is shut down before its transport is swapped. The outer store writes its pending
  // value and is replaced here, before outer_, which holds its file, is destroyed.
  void TearDown() override {
    eng::HttpClient::shared().shutdown();
    eng::HttpClient::shared().exchangeTransport(std::move(previousTransport_));
    if (eng::SettingsStore::hasShared()) eng::SettingsStore::shared().flush();
    eng::SettingsStore::exchangeShared(std::move(previousStore_));
    eng::FileUtils::shared() = saved_;
  }

  testsupport::TempDir outer_;
  // Copied when the fixture is built, before the test body changes any path.
  const eng::FileUtils saved_ = eng::FileUtils::shared();
  std::unique_ptr<eng::SettingsStore> previousStore_;
  std::shared_ptr<eng::HttpTransport> previousTransport_;
};

TEST_F(PutBackTest, EverythingFoundIsPutBack) {
  // A writable path whose folder is not there (as the default one before the first write): it
  // must come back without being made.
  const std::string unborn = outer_.file("not-yet/");
  eng::FileUtils::shared().setWritablePath(unborn);
  // Removed in case setting the path made the folder; when there is none, fs::remove() does
  // nothing.
  fs::remove(unborn);
  eng::FileUtils::shared().setSearchPaths({outer_.path(), "/resources/elsewhere"});
  auto outerStore = std::make_unique<eng::SettingsStore>(outer_.file("outer.sqlite"));
  eng::SettingsStore* outerStorePtr = outerStore.get();
  // Left unflushed: it is still pending at the end only if the same store object comes back
  // untouched.
  outerStore->setString("pending", "kept");
  previousStore_ = eng::SettingsStore::exchangeShared(std::move(outerStore));
  auto outerFake = std::make_shared<FakeHttpTransport>([](const HttpRequest&) {
    HttpResponse r;
    r.responseCode = 299;
    r.succeed = true;
    r.data = "outer";
    return r;
  });
  previousTransport_ = eng::HttpClient::shared().exchangeTransport(outerFake);
  const auto pathsBefore = eng::FileUtils::shared().searchPaths();

  {
    TestDriver driver(TestDriver::Options{});
    EXPECT_NE(&eng::SettingsStore::shared(), outerStorePtr);
    EXPECT_FALSE(driver.storeHas("pending"));
    driver.http();
    driver.env().startHttpServer(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply{}; });
    EXPECT_EQ(driver.env().fakeHttp(), nullptr) << "the server replaced the fake";
    {
      TestEnvironment inner;  // nested: puts back the driver's environment
      inner.installFakeHttp();
      EXPECT_NE(eng::FileUtils::shared().writablePath(), driver.env().userDataPath());
    }
    EXPECT_EQ(eng::FileUtils::shared().writablePath(), driver.env().userDataPath());
    EXPECT_EQ(eng::SettingsStore::shared().path(), driver.env().storePath());
    std::vector<Delivery> deliveries;
    sendRecorded(post(driver.env().httpServer()->url("/time/"), ""), deliveries);
    EXPECT_EQ(driver.stepHttpAnswers(), 1);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_TRUE(deliveries[0].response.succeed) << "the driver's server transport came back";
  }

  EXPECT_EQ(eng::FileUtils::shared().searchPaths(), pathsBefore);
  EXPECT_EQ(eng::FileUtils::shared().writablePath(), unborn);
  EXPECT_FALSE(fs::exists(unborn));
  // Compared by address, since a store reopened on the same file would have lost the pending
  // value.
  ASSERT_EQ(&eng::SettingsStore::shared(), outerStorePtr);
  EXPECT_EQ(eng::SettingsStore::shared().getString("pending"), "kept");
  EXPECT_EQ(eng::SettingsStore::shared().pendingCount(), 1u);

  std::vector<Delivery> deliveries;
  HttpRequest get;
  get.url = "http://server.invalid/time/";
  sendRecorded(get, deliveries);
  // No driver is left to step frames, so the test waits for the answer and runs the callback
  // itself.
  eng::HttpClient::shared().waitIdle();
  eng::HttpClient::shared().dispatchFinished();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].response.data, "outer");
  EXPECT_EQ(outerFake->requests().size(), 1u);
}

}  // namespace
