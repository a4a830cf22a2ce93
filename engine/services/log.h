#pragma once
// The engine log. Lines go to stderr (unless muted) and to any installed sinks (tests read them).

#include <functional>
#include <string>

namespace eng {

// printf-style; one call is one line (no trailing newline needed). Safe from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

// Installs a sink that sees every line; returns an id for removeLogSink.
int addLogSink(std::function<void(const std::string&)> sink);
void removeLogSink(int id);
void setLogToStderr(bool on);  // on by default
bool logToStderr();

}  // namespace eng
