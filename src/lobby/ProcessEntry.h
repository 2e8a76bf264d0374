// ProcessEntry: one lobby process in the directory that the processes sharing Redis keep.
#pragma once

#include <optional>
#include <string>

namespace lobby {

// A lobby process as the directory lists it: where players are sent to reach it, and how full it is.
struct ProcessEntry {
    std::string id;
    std::string host;  // empty: it cannot be reached by a redirect (no address to advertise)
    int port = 0;
    int load = 0;  // players connected
    int capacity = 0;
    bool draining = false;
    long long crossProcessMatches = 0;  // matches it relayed across processes since it started

    bool hasRoom() const { return !host.empty() && !draining && load < capacity; }
    // "HOST PORT LOAD CAPACITY DRAINING CROSS" ("-" for no host).
    std::string serialize() const;
    static std::optional<ProcessEntry> parse(const std::string& id, const std::string& text);
};

}  // namespace lobby
