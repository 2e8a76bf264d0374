// LoopInbox: work finished on other threads, handed back to the lobby's event loop to be run there.
#include "lobby/LoopInbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace lobby {

void signalDescriptor(int descriptor) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof one);
}

void drainDescriptor(int descriptor) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(descriptor, &count, sizeof count);
}

LoopInbox::LoopInbox() : _ready(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

LoopInbox::~LoopInbox() {
    close(_ready);
}

void LoopInbox::hand(std::function<void()> completion) {
    {
        std::lock_guard lock(_mutex);
        _completions.push_back(std::move(completion));
    }
    signalDescriptor(_ready);
}

void LoopInbox::finish() {
    std::vector<std::function<void()>> completions;
    {
        // Called every round of the loop: nothing to do costs no system call.
        std::lock_guard lock(_mutex);
        if (_completions.empty()) return;
        completions.swap(_completions);
        drainDescriptor(_ready);
    }
    for (const auto& completion : completions) completion();
}

}  // namespace lobby
