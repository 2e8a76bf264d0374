// ServiceWorker: the game services' storage calls, made on a few threads of their own beside the lobby's
// loop.
#include "lobby/services/ServiceWorker.h"

namespace lobby {

ServiceWorker::ServiceWorker(std::vector<std::unique_ptr<ServiceStore>> stores) : _stores(std::move(stores)) {
    for (const auto& store : _stores) _threads.emplace_back(&ServiceWorker::_serve, this, std::ref(*store));
}

ServiceWorker::~ServiceWorker() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // A thread in a call comes back by that call's deadline at the latest.
    for (std::thread& thread : _threads) thread.join();
}

bool ServiceWorker::run(ServiceClock::time_point deadline, Job job, std::function<void()> late) {
    {
        std::lock_guard lock(_mutex);
        if (_jobs.size() >= MAX_BACKLOG) return false;
        _jobs.push_back({deadline, std::move(job), std::move(late)});
    }
    _wake.notify_one();
    return true;
}

void ServiceWorker::_serve(ServiceStore& store) {
    while (true) {
        Waiting waiting;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_stopping) return;
            waiting = std::move(_jobs.front());
            _jobs.pop_front();
        }
        if (ServiceClock::now() >= waiting.deadline) {
            _inbox.hand(std::move(waiting.late));
            continue;
        }
        store.setDeadline(waiting.deadline);
        _inbox.hand(waiting.job(store));
    }
}

}  // namespace lobby
