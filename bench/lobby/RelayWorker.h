// RelayWorker: one thread of simulated players of the trivial relay, each on a UDP socket of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// The load of LoadWorker without the lobby: each player greets the relay until it hears its
// partner (the relay pairs addresses as they come), then, while relaying, sends a package of
// LoadWorker::PACKAGE_SIZE bytes at the given rate stamped with its sending time, and the receiver
// measures the time through the relay. Every package sent and received is counted.
class RelayWorker {
public:
    using Clock = std::chrono::steady_clock;

    RelayWorker(int players, int relayPort, double packagesPerSecond);
    ~RelayWorker();

    bool start();
    void stop();

    std::atomic<bool> relaying{false};
    std::atomic<bool> measuring{false};

    int matched() const { return _matched; }
    long long packagesSent() const { return _sent; }
    long long packagesReceived() const { return _arrived; }
    // Read after stop().
    const std::vector<double>& relayMs() const { return _relayMs; }

private:
    struct Player {
        int socket = -1;
        bool matched = false;
        Clock::time_point nextPackage;
    };

    void _run();
    void _receive(Player& player);

    int _relayPort;
    double _packagesPerSecond;
    std::vector<Player> _players;
    int _poller = -1;
    std::thread _thread;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _matched{0};
    std::atomic<long long> _sent{0};
    std::atomic<long long> _arrived{0};
    std::vector<double> _relayMs;
};
