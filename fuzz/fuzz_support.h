#pragma once
// Shared by the fuzz targets: a quiet log, and a check that aborts (a finding) with a message.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/services/log.h"

namespace fuzz {

inline void quiet() {
  static bool done = [] {
    eng::setLogToStderr(false);
    return true;
  }();
  (void)done;
}

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

inline void check(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

}  // namespace fuzz
