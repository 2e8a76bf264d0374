// CallPacing: how long a storage call of the game services may wait, and when a lost connection is tried
// again.
#pragma once

#include <algorithm>
#include <chrono>

namespace lobby {

using ServiceClock = std::chrono::steady_clock;

// A call waits at most its own time-out, and never past the deadline of the request it serves.
class CallDeadline {
public:
    explicit CallDeadline(ServiceClock::duration perCall) : _perCall(perCall) {}

    void setDeadline(ServiceClock::time_point deadline) { _deadline = deadline; }
    void setPerCall(ServiceClock::duration perCall) { _perCall = perCall; }
    // When the call starting now gives up.
    ServiceClock::time_point end() const { return std::min(_deadline, ServiceClock::now() + _perCall); }

private:
    ServiceClock::duration _perCall;
    ServiceClock::time_point _deadline = ServiceClock::time_point::max();
};

// After a failed connection, the next try waits a while, longer after each failure in a row, so a
// storage server that is away costs a call nothing but the answer "unavailable".
class RetryPacing {
public:
    static constexpr auto FIRST_WAIT = std::chrono::milliseconds(100);
    static constexpr auto LONGEST_WAIT = std::chrono::milliseconds(2000);

    bool mayTry() const { return ServiceClock::now() >= _next; }
    void failed() {
        _next = ServiceClock::now() + _wait;
        _wait = std::min<ServiceClock::duration>(2 * _wait, LONGEST_WAIT);
    }
    void succeeded() { _wait = FIRST_WAIT; }

private:
    ServiceClock::time_point _next{};
    ServiceClock::duration _wait = FIRST_WAIT;
};

// Milliseconds from now until end, rounded up (for poll() and socket time-outs); 0 once it has passed.
inline int millisecondsUntil(ServiceClock::time_point end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - ServiceClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

}  // namespace lobby
