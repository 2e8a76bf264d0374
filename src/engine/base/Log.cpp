// Formatting and delivery of debug log lines.
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {

// Each message is formatted before the mutex is taken, then delivered to the handler or standard
// error while it is held. setLogHandler takes the same mutex, so a handler is never replaced while
// it runs.
std::mutex _logMutex;
LogHandler _logHandler;

std::string formatLine(const char* format, va_list args) {
    va_list measure;
    // Formatting consumes a va_list, so the measuring pass needs its own copy.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return {};
    }
    // The extra byte holds the terminator: "abc" needs four bytes, and three are returned.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatLine(format, args);
    va_end(args);

    std::lock_guard lock(_logMutex);
    if (_logHandler) {
        _logHandler(line);
        return;
    }
    // One write per line keeps lines from different threads whole.
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void setLogHandler(LogHandler handler) {
    std::lock_guard lock(_logMutex);
    _logHandler = std::move(handler);
}

}  // namespace engine
