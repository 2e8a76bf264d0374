// ChildProcess: a program a test starts itself, reads line by line and stops (or kills) again.
#pragma once

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Started directly (no shell) with its standard output on a pipe; standard error stays the test's,
// so what the program logs shows up in the test's output. The destructor stops it with SIGTERM.
// A server that refuses to run as root (PostgreSQL) is started as the user and group given.
class ChildProcess {
public:
    using User = std::pair<uid_t, gid_t>;

    explicit ChildProcess(const std::vector<std::string>& arguments,
                          std::optional<User> runAs = std::nullopt) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            if (runAs &&
                (setgroups(0, nullptr) != 0 || setgid(runAs->second) != 0 || setuid(runAs->first) != 0))
                _exit(126);
            std::vector<char*> argv;
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        _output = pipeEnds[0];
    }
    ~ChildProcess() {
        stop(SIGTERM);
        if (_output >= 0) close(_output);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isRunning() const { return _pid > 0; }
    pid_t pid() const { return _pid; }

    // The next line of standard output, waiting at most timeout; nothing at its end or on time-out.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const size_t end = _buffered.find('\n');
            if (end != std::string::npos) {
                std::string line = _buffered.substr(0, end);
                _buffered.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd descriptor{_output, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char chunk[512];
            const ssize_t got = read(_output, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            _buffered.append(chunk, static_cast<size_t>(got));
        }
    }

    // True once the program has ended by itself (it is then reaped and never signalled).
    bool hasEnded() {
        if (_pid <= 0) return true;
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) != _pid) return false;
        _pid = -1;
        return true;
    }

    // Sends the signal and waits for the program to end; its exit status, or -1 when killed.
    int stop(int signal) {
        if (_pid <= 0) return -1;
        kill(_pid, signal);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t _pid = -1;
    int _output = -1;
    std::string _buffered;
};
