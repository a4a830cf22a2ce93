/*
 * Registers a sink with the engine log on construction and removes it on destruction; each line
 * passes through the sink into one vector, which the readers copy or search. A mutex guards that
 * vector, so lines can be logged on one thread while another reads them.
 */
#pragma once
// Collects the engine log lines written while it lives, with stderr muted.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/log.h"

namespace testsupport {

class LogCapture {
 public:
  LogCapture() : wasToStderr_(eng::logToStderr()) {
    eng::setLogToStderr(false);
    id_ = eng::addLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() {
    // The sink goes first, because it writes to members that are about to be destroyed.
    eng::removeLogSink(id_);
    eng::setLogToStderr(wasToStderr_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  // True when some line holds every one of the given pieces.
  bool contains(std::initializer_list<std::string> pieces) const {
    // The pieces may stand in any order within the line; an empty capture gives false.
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) {
      return std::all_of(pieces.begin(), pieces.end(),
                         [&](const std::string& p) { return line.find(p) != std::string::npos; });
    });
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int id_ = 0;
  bool wasToStderr_ = true;
};

}  // namespace testsupport
