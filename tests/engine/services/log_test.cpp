/*
 * Checks that a logged line reaches the added sinks without a newline, and stderr with one unless
 * it is muted. The tests that read lines back declare a capture before they log.
 */
#include "engine/services/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/log_capture.h"

namespace {

TEST(LogTest, FormatsPrintfStyleIntoOneLine) {
  testsupport::LogCapture logs;
  eng::log("%s completed", "POST");
  eng::log("response code: %d", 404);
  eng::log("%s", std::string(5000, 'x').c_str());  // longer than any fixed buffer
  const auto lines = logs.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "POST completed");
  EXPECT_EQ(lines[1], "response code: 404");
  EXPECT_EQ(lines[2], std::string(5000, 'x'));
}

TEST(LogTest, LogLineKeepsUtf8Bytes) {
  testsupport::LogCapture logs;
  eng::logLine("网络异常！");
  ASSERT_EQ(logs.lines().size(), 1u);
  EXPECT_EQ(logs.lines()[0], "网络异常！");
}

TEST(LogTest, RemovedSinkSeesNoMoreLines) {
  testsupport::LogCapture outer;
  std::vector<std::string> seen;
  // The sink holds a reference to seen, so it must be removed before seen goes out of scope.
  const int id = eng::addLogSink([&](const std::string& l) { seen.push_back(l); });
  eng::log("one");
  eng::removeLogSink(id);
  eng::log("two");
  EXPECT_EQ(seen, std::vector<std::string>{"one"});
  EXPECT_EQ(outer.lines().size(), 2u);
}

TEST(LogTest, StderrCanBeMuted) {
  // Put back at the end; the checks between are EXPECTs, so a failed one does not skip that.
  const bool before = eng::logToStderr();
  eng::setLogToStderr(false);
  testing::internal::CaptureStderr();
  eng::log("quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  eng::setLogToStderr(true);
  testing::internal::CaptureStderr();
  eng::log("loud %d", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud 1\n");
  eng::setLogToStderr(before);
}

TEST(LogTest, LinesFromSeveralThreadsAllArrive) {
  testsupport::LogCapture logs;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) eng::log("thread %d line %d", t, i);
    });
  }
  // Joining first makes the count final: 4 threads with 100 lines each. Their order is not
  // checked, as threads interleave.
  for (auto& th : threads) th.join();
  EXPECT_EQ(logs.lines().size(), 400u);
}

}  // namespace
