// MultiplayerTrace: an optional diagnostic file with one line per match event, for comparing two peers.
#pragma once

#include <string>
#include <string_view>

// Two processes play one match; whether each mirror kept up with the other side can only be told
// by putting their records side by side. When opened (the desktop program's --mp-trace), every
// line is "<ms> <event> <details>": ms from the system's monotonic clock, which all processes on
// a machine share, so the lines of both peers can be merged by time. Lines are flushed at once,
// so a killed process leaves a complete record.
class MultiplayerTrace {
public:
    MultiplayerTrace() = delete;

    // Starts a new trace file; false (and logged) when it cannot be written.
    static bool open(const std::string& path);
    static void close();
    static bool isOpen();
    // Appends a line; does nothing unless open.
    static void write(const std::string& event, const std::string& details = "");
    // Sixteen hexadecimal digits that stand for the bytes in a line: stable across builds and
    // machines, so two processes' lines can be compared.
    static std::string hash(std::string_view bytes);
};
