// ServiceWorker with a real store: jobs come back on the loop's thread in order, and a full backlog or
// a deadline passed before a job began answers at once rather than waiting.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "lobby/services/ServiceWorker.h"
#include "support/PostgresServer.h"
#include "support/RedisServer.h"

using lobby::ServiceClock;
using lobby::ServiceStore;
using lobby::ServiceWorker;

TEST(ServiceWorkerTest, PastItsBacklogOrItsDeadlineAJobIsRefusedOrAnsweredLateAndNeverRun) {
    RedisServer redis;
    PostgresServer postgres;
    ASSERT_TRUE(redis.isRunning());
    ASSERT_TRUE(postgres.isRunning());
    std::string error;
    std::vector<std::unique_ptr<ServiceStore>> stores;
    stores.push_back(
        ServiceStore::connect(postgres.url(), *lobby::RedisMatchBoard::parseUrl(redis.url()), error));
    ASSERT_TRUE(stores.back()) << error;
    ServiceWorker worker(std::move(stores));

    // The only thread is held by a slow request; what comes after waits for it.
    std::promise<void> release;
    std::atomic<bool> holding{false};
    const auto later = ServiceClock::now() + std::chrono::seconds(30);
    std::vector<std::string> finished;
    ASSERT_TRUE(worker.run(
        later,
        [&, released = release.get_future().share()](ServiceStore&) -> std::function<void()> {
            holding = true;
            released.wait();
            return [&] { finished.push_back("slow"); };
        },
        [] {}));
    const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!holding && std::chrono::steady_clock::now() < started) std::this_thread::yield();
    ASSERT_TRUE(holding);
    const auto gone = ServiceClock::now();
    for (size_t i = 0; i < ServiceWorker::MAX_BACKLOG; ++i) {
        const std::string name = std::to_string(i);
        const bool late = i % 2 == 0;
        ASSERT_TRUE(worker.run(
            late ? gone : later,
            [&finished, name](ServiceStore& store) -> std::function<void()> {
                // Ran with the request's deadline on its calls, on a store of the worker's.
                const bool reached = store.counters->setName("account", name);
                return [&finished, name, reached] { finished.push_back(reached ? "ran " + name : "failed"); };
            },
            [&finished, name] { finished.push_back("late " + name); }));
    }
    EXPECT_FALSE(worker.run(
        later, [](ServiceStore&) { return [] {}; }, [] {}))
        << "the backlog is full";
    release.set_value();

    std::vector<std::string> expected{"slow"};
    for (size_t i = 0; i < ServiceWorker::MAX_BACKLOG; ++i)
        expected.push_back((i % 2 == 0 ? "late " : "ran ") + std::to_string(i));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (finished.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{worker.descriptor(), POLLIN, 0};
        ::poll(&ready, 1, 100);
        worker.finish();
    }
    EXPECT_EQ(finished, expected);
}
