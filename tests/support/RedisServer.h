// RedisServer: Debian's redis-server on a random loopback port, started and stopped by the test.
#pragma once

#include <chrono>
#include <memory>
#include <random>
#include <string>

#include "support/ChildProcess.h"
#include "support/TemporaryDirectory.h"

// Nothing is saved: no snapshots, no append-only file, its working folder is a temporary one.
// Other tests may hold a port, so a few random ones are tried.
class RedisServer {
public:
    static constexpr const char* PROGRAM = "/usr/bin/redis-server";
    static constexpr int ATTEMPTS = 8;

    RedisServer() {
        std::random_device seed;
        std::uniform_int_distribution<int> ports(20000, 59999);
        for (int attempt = 0; attempt < ATTEMPTS && !_process; ++attempt) _start(ports(seed));
    }

    // Killed at once (SIGKILL), as a crash would end it: everything it held is gone.
    void kill() {
        if (_process) _process->stop(SIGKILL);
        _process.reset();
    }
    // A new, empty one on the same port, as after a crash and a restart; false when it did not start.
    bool restart() {
        kill();
        return _start(_port);
    }

    bool isRunning() const { return _process != nullptr; }
    int port() const { return _port; }
    pid_t pid() const { return _process ? _process->pid() : -1; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(_port); }

private:
    bool _start(int port) {
        auto process = std::make_unique<ChildProcess>(std::vector<std::string>{
            PROGRAM, "--bind", "127.0.0.1", "--port", std::to_string(port), "--save", "", "--appendonly",
            "no", "--dir", _folder.path().string(), "--logfile", ""});
        while (const auto line = process->readLine(std::chrono::seconds(5))) {
            if (line->find("Ready to accept connections") != std::string::npos) {
                _process = std::move(process);
                _port = port;
                return true;
            }
        }
        return false;
    }

    TemporaryDirectory _folder;
    std::unique_ptr<ChildProcess> _process;
    int _port = 0;
};
