// LoadFigures: what the load benchmarks read off a run: a process's CPU and memory, percentiles.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// CPU seconds (user + system) and resident memory (KiB) of a process, from /proc.
struct Usage {
    double cpuSeconds = 0;
    long residentKiB = 0;
};

inline Usage usageOf(pid_t pid) {
    Usage usage;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name (which may hold spaces) start after the last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) user = std::stoll(field);
        if (index == 15) {
            system = std::stoll(field);
            break;
        }
    }
    usage.cpuSeconds = double(user + system) / double(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) usage.residentKiB = std::stol(line.substr(6));
    }
    return usage;
}

inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * double(values.size())))];
}

// Players simulated per thread (for the lobby, per ENet host: a host walks all its peers on every
// call, so small hosts cost less for the same traffic).
constexpr int PLAYERS_PER_WORKER = 250;
constexpr int MIN_WORKERS = 4;

inline int workersFor(int players) {
    return std::max(MIN_WORKERS, (players + PLAYERS_PER_WORKER - 1) / PLAYERS_PER_WORKER);
}
