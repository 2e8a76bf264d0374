// ManualMainThreadQueue: the bridge's main-thread queue for tests, drained when the test says so.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/PlatformBridge.h"

// Stands in for the engine scheduler's queue: host events pile up from any thread and run on the
// test's thread only in runPending, which shows that nothing is handled on the host's thread.
class ManualMainThreadQueue {
public:
    ManualMainThreadQueue() {
        PlatformBridge::setMainThreadQueue([this](std::function<void()> task) {
            std::lock_guard lock(_mutex);
            _tasks.push_back(std::move(task));
        });
    }
    ~ManualMainThreadQueue() { PlatformBridge::setMainThreadQueue(nullptr); }
    ManualMainThreadQueue(const ManualMainThreadQueue&) = delete;
    ManualMainThreadQueue& operator=(const ManualMainThreadQueue&) = delete;

    std::size_t pending() const {
        std::lock_guard lock(_mutex);
        return _tasks.size();
    }

    // Runs the queued tasks in arrival order (also those queued while running); returns how many ran.
    std::size_t runPending() {
        std::size_t count = 0;
        while (true) {
            std::function<void()> task;
            {
                std::lock_guard lock(_mutex);
                if (_tasks.empty()) return count;
                task = std::move(_tasks.front());
                _tasks.pop_front();
            }
            task();
            ++count;
        }
    }

private:
    mutable std::mutex _mutex;
    std::deque<std::function<void()>> _tasks;
};
