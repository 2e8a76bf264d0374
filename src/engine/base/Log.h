// The engine's debug log: one formatted line per call, to standard error or a handler.
#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style; a line feed is appended. Safe to call from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every logged line (without its line feed) instead of standard error, so that tests can
// check the exact texts; an empty handler restores standard error. The handler runs under the
// log's lock, so it must not log itself.
using LogHandler = std::function<void(const std::string& line)>;
void setLogHandler(LogHandler handler);

}  // namespace engine
