// ServiceWorker: the game services' storage calls, made on a few threads of their own beside the lobby's
// loop.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lobby/LoopInbox.h"
#include "lobby/services/ServiceStore.h"

namespace lobby {

// Each thread has a store of its own (a connection to PostgreSQL and one to Redis, whose clients
// serve one call at a time), so one slow request holds up only its own thread and the others go on.
// The loop hands in a job with its deadline; what the job hands back runs on the loop's thread in
// finish(). A job not begun by its deadline is not run: its late() runs on the loop in its place.
class ServiceWorker {
public:
    // Works with a thread's store; hands back what the loop is to do with the result.
    using Job = std::function<std::function<void()>(ServiceStore&)>;
    static constexpr size_t MAX_BACKLOG = 256;

    explicit ServiceWorker(std::vector<std::unique_ptr<ServiceStore>> stores);
    ~ServiceWorker();
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    // False, with nothing queued, while MAX_BACKLOG jobs wait for a thread.
    bool run(ServiceClock::time_point deadline, Job job, std::function<void()> late);
    // Runs what has come back; call from the loop's thread only.
    void finish() { _inbox.finish(); }
    // Readable while something has come back (for the loop's poll).
    int descriptor() const { return _inbox.descriptor(); }

private:
    struct Waiting {
        ServiceClock::time_point deadline;
        Job job;
        std::function<void()> late;
    };
    void _serve(ServiceStore& store);

    std::vector<std::unique_ptr<ServiceStore>> _stores;
    LoopInbox _inbox;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Waiting> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace lobby
