// ReferenceRun: the trivial relay under lobby_load's load, the reference its lobby figures are read against.
#include "ReferenceRun.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoadFigures.h"
#include "RelayWorker.h"
#include "support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

// Upper bound on the wait for pairing, after which a run with unpaired players is given up.
constexpr auto SETUP_LIMIT = std::chrono::seconds(60);
// As lobby_load: a moment for the first packages before the window, and for the last after it.
constexpr auto SETTLE = std::chrono::milliseconds(1500);

}  // namespace

std::optional<ReferenceFigures> runReference(int matches, int seconds, double packagesPerSecond) {
    ChildProcess relay({TRIVIAL_RELAY_PROGRAM});
    const auto line = relay.readLine(std::chrono::seconds(10));
    // The prefix is 13 characters long, so substr(13) starts at the port: "listening on 40123"
    // gives 40123.
    if (!line || line->rfind("listening on ", 0) != 0) return std::nullopt;
    const int port = std::stoi(line->substr(13));

    const int players = 2 * matches;
    const int workerCount = workersFor(players);
    // Declared after relay, so an early return destroys the workers, joining their threads and
    // closing their sockets, before the relay object goes.
    std::vector<std::unique_ptr<RelayWorker>> workers;
    for (int w = 0; w < workerCount; ++w) {
        // The first players % workerCount workers take one extra: 10 players on 4 workers give 3,
        // 3, 2, 2. Partners may sit in different workers, since the relay pairs by arrival, so
        // pairing is judged on the sum over all workers.
        const int share = players / workerCount + (w < players % workerCount ? 1 : 0);
        workers.push_back(std::make_unique<RelayWorker>(share, port, packagesPerSecond));
    }
    for (auto& worker : workers) {
        if (!worker->start()) return std::nullopt;
    }
    const auto count = [&](auto member) {
        long long total = 0;
        for (const auto& worker : workers) total += ((*worker).*member)();
        return total;
    };
    ReferenceFigures figures;
    const Clock::time_point setupStarted = Clock::now();
    while (count(&RelayWorker::matched) < players && Clock::now() - setupStarted < SETUP_LIMIT)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    figures.matchedPlayers = static_cast<int>(count(&RelayWorker::matched));
    if (figures.matchedPlayers < players) return std::nullopt;

    for (auto& worker : workers) worker->relaying = true;
    std::this_thread::sleep_for(SETTLE);
    // Sampled after the settling time, and again before relaying ends, so the difference leaves
    // out the cost of pairing.
    const Usage before = usageOf(relay.pid());
    for (auto& worker : workers) worker->measuring = true;
    const Clock::time_point started = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (auto& worker : workers) worker->measuring = false;
    // Measured rather than taken from seconds, because a sleep may overrun and the CPU share is
    // divided by this.
    const double window = std::chrono::duration<double>(Clock::now() - started).count();
    const Usage after = usageOf(relay.pid());
    for (auto& worker : workers) worker->relaying = false;
    std::this_thread::sleep_for(SETTLE);
    // Joins the threads, after which relayMs() can be read without a lock.
    for (auto& worker : workers) worker->stop();

    std::vector<double> latencies;
    for (const auto& worker : workers)
        latencies.insert(latencies.end(), worker->relayMs().begin(), worker->relayMs().end());
    figures.relayP50Ms = percentile(latencies, 0.5);
    figures.relayP99Ms = percentile(latencies, 0.99);
    figures.measured = latencies.size();
    // Unlike measured, these totals also take in packages relayed outside the window, during the
    // settling times.
    figures.sent = count(&RelayWorker::packagesSent);
    figures.received = count(&RelayWorker::packagesReceived);
    figures.cpuPercent = 100.0 * (after.cpuSeconds - before.cpuSeconds) / window;
    return figures;
}
