// PostgresServer: Debian's PostgreSQL in a temporary folder on a free loopback port, started and stopped by
// the test.
#pragma once

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryDirectory.h"

// initdb makes a fresh cluster (trust for the loopback only, durable writes as in production);
// the server listens on 127.0.0.1 alone, its socket in the same folder. As root (CI), both run as
// the postgres user that Debian's package creates. kill() ends the server with SIGKILL, as a crash
// would; start() brings it back on the same folder and port. pause() stops the server and every
// process it started (SIGSTOP), as a database that hangs: connections stay open and nothing answers.
class PostgresServer {
public:
    static constexpr auto READY_WITHIN = std::chrono::seconds(60);

    PostgresServer() {
        _bin = _findBin();
        if (_bin.empty()) return;
        if (geteuid() == 0) {
            const passwd* user = getpwnam("postgres");
            if (!user) return;
            _user = ChildProcess::User{user->pw_uid, user->pw_gid};
            std::filesystem::permissions(_folder.path(), std::filesystem::perms::owner_all);
            if (chown(_folder.path().c_str(), user->pw_uid, user->pw_gid) != 0) return;
        }
        ChildProcess initdb({_bin + "/initdb", "-D", _data(), "-U", "pyravel", "--auth=trust", "-E", "UTF8",
                             "--locale=C", "--no-instructions"},
                            _user);
        if (initdb.stop(0) != 0) return;
        _port = _freePort();
        start();
    }
    ~PostgresServer() {
        resume();
        if (_process) _process->stop(SIGINT);
    }

    // Starts the server on its folder and port; true once it accepts connections.
    bool start() {
        const auto deadline = std::chrono::steady_clock::now() + READY_WITHIN;
        while (std::chrono::steady_clock::now() < deadline) {
            _process = std::make_unique<ChildProcess>(
                std::vector<std::string>{_bin + "/postgres", "-D", _data(), "-p", std::to_string(_port), "-c",
                                         "listen_addresses=127.0.0.1", "-c",
                                         "unix_socket_directories=" + _folder.path().string(), "-c",
                                         "log_min_messages=warning"},
                _user);
            // After a kill the old server's processes need a moment to go; until then a new one
            // refuses the folder and ends, and is started again.
            while (std::chrono::steady_clock::now() < deadline) {
                if (PQping(_conninfo().c_str()) == PQPING_OK) return true;
                if (_process->hasEnded()) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return false;
    }
    void kill() {
        if (_process) _process->stop(SIGKILL);
    }
    // The server first, so that it starts no more processes, then the backends it has.
    void pause() {
        if (!_process) return;
        _paused = {_process->pid()};
        ::kill(_process->pid(), SIGSTOP);
        const std::vector<pid_t> children = _childrenOf(_process->pid());
        _paused.insert(_paused.end(), children.begin(), children.end());
        for (const pid_t child : children) ::kill(child, SIGSTOP);
    }
    void resume() {
        for (const pid_t pid : _paused) ::kill(pid, SIGCONT);
        _paused.clear();
    }
    bool isRunning() const { return _process && PQping(_conninfo().c_str()) == PQPING_OK; }
    std::string url() const {
        return "postgresql://pyravel@127.0.0.1:" + std::to_string(_port) + "/postgres";
    }

private:
    std::string _data() const { return (_folder.path() / "data").string(); }
    std::string _conninfo() const { return url() + "?connect_timeout=2"; }

    static std::string _findBin() {
        std::string newest;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
            const std::string bin = (entry.path() / "bin").string();
            if (std::filesystem::exists(bin + "/postgres")) newest = std::max(newest, bin);
        }
        return newest;
    }
    static std::vector<pid_t> _childrenOf(pid_t parent) {
        std::vector<pid_t> children;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // "pid (name) state ppid ...": the name may hold anything, so read after its last ')'.
            std::istringstream rest(line.substr(line.rfind(')') + 1));
            char state = 0;
            pid_t ppid = 0;
            if (rest >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
        }
        return children;
    }
    // A port the system had free a moment ago.
    static int _freePort() {
        const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        close(socketFd);
        return port;
    }

    TemporaryDirectory _folder;
    std::string _bin;
    std::optional<ChildProcess::User> _user;
    std::unique_ptr<ChildProcess> _process;
    int _port = 0;
    std::vector<pid_t> _paused;
};
