// HTTP client on libcurl: one worker thread, callbacks handed to the main thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/HttpClient.h"

namespace engine {

class Scheduler;

// Transfers block, so they run one after another on a worker thread; each answer goes back through a
// main-thread poster (by default the Director's scheduler) so game code never sees another thread.
class CurlHttpClient : public HttpClient {
public:
    using MainThreadPoster = std::function<void(std::function<void()>)>;

    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{20000};
    static constexpr size_t MAX_BODY_BYTES = 16 * 1024 * 1024;

    // An empty poster delivers through the scheduler the Director had when the request was sent.
    explicit CurlHttpClient(MainThreadPoster poster = {},
                            std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void send(HttpRequest request, HttpCallback callback) override;

private:
    struct Job {
        HttpRequest request;
        HttpCallback callback;
        Scheduler* scheduler = nullptr;  // retained until the answer ran (without a poster)
    };

    void _run();
    HttpResponse _perform(const HttpRequest& request);
    void _deliver(Job job, HttpResponse response);

    MainThreadPoster _poster;
    std::chrono::milliseconds _timeout;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    std::vector<Scheduler*> _undelivered;  // schedulers of jobs dropped by the worker at shutdown
    std::atomic<bool> _stopping{false};
    std::thread _worker;
};

}  // namespace engine
