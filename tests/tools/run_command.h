#pragma once
// Runs a shell command for the command-line tests: its exit status and what it printed.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tooltest {

struct CommandRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;
};

inline CommandRun runCommand(const std::string& cmd) {
  CommandRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace tooltest
