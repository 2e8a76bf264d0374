// LoopInbox: work finished on other threads, handed back to the lobby's event loop to be run there.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace lobby {

// Any thread hands in a completion; the loop's thread runs them, in the order they came, in finish().
// The descriptor is readable while some wait, so the loop can sleep on it beside its sockets.
class LoopInbox {
public:
    LoopInbox();
    ~LoopInbox();
    LoopInbox(const LoopInbox&) = delete;
    LoopInbox& operator=(const LoopInbox&) = delete;

    void hand(std::function<void()> completion);
    // Runs what has come; call from the loop's thread only.
    void finish();
    int descriptor() const { return _ready; }

private:
    int _ready = -1;  // eventfd
    std::mutex _mutex;
    std::vector<std::function<void()>> _completions;
};

// Wakes whoever polls an eventfd, and takes the wake-up back.
void signalDescriptor(int descriptor);
void drainDescriptor(int descriptor);

}  // namespace lobby
