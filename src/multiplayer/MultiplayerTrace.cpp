// MultiplayerTrace: the trace file and its line format.
#include "multiplayer/MultiplayerTrace.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "engine/base/Log.h"

namespace {

// Keeps one process-wide trace file, where a null handle means that tracing is off and write
// returns before it formats anything. Opening closes the previous file first and empties the
// target, and hash shortens bytes to a fixed width for use in the details.
std::FILE* _file = nullptr;

}  // namespace

bool MultiplayerTrace::open(const std::string& path) {
    close();
    _file = std::fopen(path.c_str(), "w");
    if (!_file) engine::log("MultiplayerTrace: cannot write %s", path.c_str());
    return _file != nullptr;
}

void MultiplayerTrace::close() {
    if (_file) std::fclose(_file);
    _file = nullptr;
}

bool MultiplayerTrace::isOpen() {
    return _file != nullptr;
}

void MultiplayerTrace::write(const std::string& event, const std::string& details) {
    if (!_file) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const long long milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    std::fprintf(_file, "%lld %s%s%s\n", milliseconds, event.c_str(), details.empty() ? "" : " ",
                 details.c_str());
    std::fflush(_file);
}

std::string MultiplayerTrace::hash(std::string_view bytes) {
    // FNV-1a.
    uint64_t value = 1469598103934665603ull;
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte such as 0xFF would be sign-extended
        // and give different digits on different machines.
        value ^= static_cast<unsigned char>(c);
        value *= 1099511628211ull;
    }
    // Sixteen digits and the terminating null.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}
