// ProcessEntry: one lobby process in the directory that the processes sharing Redis keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lobby {

// How a player reaches a lobby process: ENet over UDP, or a WebSocket (from a browser).
enum class Gate : uint8_t { ENET, WEBSOCKET };

// A lobby process as the directory lists it: where players are sent to reach it, and how full it is.
struct ProcessEntry {
    std::string id;
    std::string host;  // empty: it cannot be reached by a redirect (no address to advertise)
    int port = 0;
    int load = 0;  // players connected
    int capacity = 0;
    bool draining = false;
    long long crossProcessMatches = 0;  // matches it relayed across processes since it started
    int webSocketPort = 0;              // 0: it has no WebSocket gate

    // The port a player coming through this gate connects to; 0: none.
    int portFor(Gate gate) const { return gate == Gate::WEBSOCKET ? webSocketPort : port; }
    bool hasRoomFor(Gate gate) const {
        return !host.empty() && !draining && load < capacity && portFor(gate) != 0;
    }
    // "HOST PORT LOAD CAPACITY DRAINING CROSS WEBSOCKET_PORT" ("-" for no host); the last field may
    // be missing (a process of the version before it, which has no WebSocket gate).
    std::string serialize() const;
    static std::optional<ProcessEntry> parse(const std::string& id, const std::string& text);
};

}  // namespace lobby
