// LobbyClient: one player's ENet connection to the match service, driven by its owner's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lobby/protocol/LobbyMessage.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace lobby {

// ENet's global start-up, done once per process by whoever needs it first.
bool initialiseEnet();

// Nothing here runs by itself: the owner calls receive() often enough to keep the connection alive
// (ENet resends and answers pings only inside it). Every incoming packet is checked as a
// LobbyMessage; anything malformed is dropped.
class LobbyClient {
public:
    // How long the lobby may stay silent before the connection counts as lost.
    static constexpr int PEER_TIMEOUT_MS = 3000;
    // The word a goodbye carries, so the lobby tells a player who left from one who timed out.
    static constexpr uint32_t GOODBYE = 1;

    LobbyClient() = default;
    ~LobbyClient();
    LobbyClient(const LobbyClient&) = delete;
    LobbyClient& operator=(const LobbyClient&) = delete;

    // Connects to host:port (a name or an IPv4 address); false when no answer came within timeoutMs.
    bool connect(const std::string& host, int port, int timeoutMs);
    // Queues a message (sent at the next receive or flush); false when not connected or invalid. A
    // RELAY goes out with this moment's clockStamp() as its number.
    bool send(const LobbyMessage& message);
    // This process's steady clock in milliseconds, wrapping at 16 bits.
    static uint16_t clockStamp();
    // Queues any bytes at all, for tests that play a hostile client.
    bool sendRaw(const std::vector<uint8_t>& bytes);
    void flush();
    // The next message, waiting up to timeoutMs; nothing on time-out or once the connection ended.
    std::optional<LobbyMessage> receive(int timeoutMs);
    // Says goodbye once what was queued has arrived, and waits briefly for the lobby to confirm.
    void disconnect();
    // Ends at once without a word: the lobby notices only when the connection times out.
    void abandon();

    bool isConnected() const { return _peer != nullptr; }

private:
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
};

}  // namespace lobby
