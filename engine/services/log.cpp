/*
 * Formats printf-style messages into one string and passes each line to stderr and to the
 * installed sinks. The settings and sink table live in one function-local static guarded by a
 * mutex. Writers copy what they need under the lock and do the output after releasing it, so a
 * sink removed meanwhile may still receive that line.
 */
#include "engine/services/log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace eng {
namespace {

// The worker threads (HTTP) may log too, so the sink table is guarded.
struct LogState {
  std::mutex mutex;
  std::map<int, std::function<void(const std::string&)>> sinks;
  int nextId = 1;
  bool toStderr = true;
};

LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

void logLine(const std::string& line) {
  LogState& s = state();
  std::vector<std::function<void(const std::string&)>> sinks;
  bool toStderr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    toStderr = s.toStderr;
    sinks.reserve(s.sinks.size());
    for (const auto& [id, sink] : s.sinks) sinks.push_back(sink);
  }
  if (toStderr) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
  // Called outside the lock so that a sink may log or remove itself.
  for (const auto& sink : sinks) sink(line);
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // A first pass with no buffer only measures the text. It uses up its argument list, so it runs
  // on the copy and leaves args for the real pass.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line;
  if (n > 0) {
    // One extra byte holds the terminator that vsnprintf writes; the second resize cuts it off
    // again.
    line.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(line.data(), line.size(), format, args);
    line.resize(static_cast<size_t>(n));
  }
  va_end(args);
  logLine(line);
}

int addLogSink(std::function<void(const std::string&)> sink) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Ids only grow, so the ordered map calls sinks in the order they were installed.
  const int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void removeLogSink(int id) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sinks.erase(id);
}

void setLogToStderr(bool on) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.toStderr = on;
}

bool logToStderr() {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.toStderr;
}

}  // namespace eng
