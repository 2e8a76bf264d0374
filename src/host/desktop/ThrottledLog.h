// ThrottledLog: one log line a second, with a count, for something a peer can repeat at will.
#pragma once

#include <chrono>
#include <string>

namespace desktop {

// A hostile or broken peer can send garbage as fast as the network carries it; a line per packet
// would flood the log. The first occurrence is logged at once, later ones are counted and logged
// together at most once a second, and flush() logs what is left when the link ends.
class ThrottledLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds INTERVAL{1};

    // what: the line's text before the count, e.g. "EnetMultiplayerLink: packets dropped".
    explicit ThrottledLog(std::string what) : _what(std::move(what)) {}

    void add(Clock::time_point now = Clock::now());
    void flush();

private:
    std::string _what;
    int _count = 0;
    bool _logged = false;
    Clock::time_point _lastLine;
};

}  // namespace desktop
