// LobbyClient: one player's ENet connection to the match service, driven by its owner's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lobby/protocol/LobbyMessage.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetPacket ENetPacket;

namespace lobby {

// ENet's global start-up, done once per process by whoever needs it first.
bool initialiseEnet();
// Every ENet host of the game and the lobby sums its packets: ENet mixes the random id of the
// connection into the sum, so a sender off the path cannot forge a packet (a disconnect, say)
// that a peer would take. Both ends must do it, or neither understands the other.
void checksumPackets(ENetHost* host);

// Lost packets are the network's (or a busy machine's), not a sign of sending too much: ENet would
// otherwise answer a rising round trip by dropping unreliable packets itself.
void keepUnreliablePackets(ENetPeer* peer);

// Channel 0 carries what must arrive, once and in order; channel 1 the relayed messages the game
// repeats, unreliable and in order. A peer that opened one channel only gets everything on channel 0.
constexpr size_t LOBBY_CHANNELS = 2;
// Queues the message for the peer on its channel; false when it is invalid or ENet refuses it.
bool sendOnPeer(ENetPeer* peer, const LobbyMessage& message);
// The ENet packet for the message (nullptr when it is invalid), and its channel on that peer.
struct LobbyPacket {
    ENetPacket* packet = nullptr;
    uint8_t channel = 0;
};
LobbyPacket lobbyPacket(const ENetPeer* peer, const LobbyMessage& message);

// Nothing here runs by itself: the owner calls receive() often enough to keep the connection alive
// (ENet resends and answers pings only inside it). Every incoming packet is checked as a
// LobbyMessage; anything malformed is dropped.
class LobbyClient {
public:
    // How long the lobby may stay silent before the connection counts as lost.
    static constexpr int PEER_TIMEOUT_MS = 3000;
    // The word a goodbye carries, so the lobby tells a player who left from one who timed out.
    static constexpr uint32_t GOODBYE = 1;
    // The word the lobby's disconnect carries when it lets a player go whose unread messages kept
    // piling up.
    static constexpr uint32_t READS_TOO_SLOWLY = 2;

    LobbyClient() = default;
    ~LobbyClient();
    LobbyClient(const LobbyClient&) = delete;
    LobbyClient& operator=(const LobbyClient&) = delete;

    // Connects to host:port (a name or an IPv4 address); false when no answer came within timeoutMs,
    // or once giveUp is set (checked every few milliseconds).
    bool connect(const std::string& host, int port, int timeoutMs, const std::atomic<bool>* giveUp = nullptr);
    // Queues a message (sent at the next receive or flush); false when not connected or invalid. A
    // RELAY goes out with this moment's clockStamp() as its level.
    bool send(const LobbyMessage& message);
    // This process's steady clock in milliseconds, wrapping at 16 bits.
    static uint16_t clockStamp();
    // Queues any bytes at all, for tests that play a hostile client.
    bool sendRaw(const std::vector<uint8_t>& bytes);
    void flush();
    // The next message, waiting up to timeoutMs; nothing on time-out or once the connection ended.
    std::optional<LobbyMessage> receive(int timeoutMs);
    // Whether the message receive() returned last came on ENet's reliable delivery.
    bool lastArrivedReliably() const { return _lastReliable; }
    // Says goodbye once what was queued has arrived, and waits briefly for the lobby to confirm.
    void disconnect();
    // Ends at once without a word: the lobby notices only when the connection times out.
    void abandon();

    bool isConnected() const { return _peer != nullptr; }
    // The ENet objects, for tests that forge datagrams from this player's own address.
    ENetHost* enetHost() const { return _host; }
    ENetPeer* enetPeer() const { return _peer; }

private:
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
    bool _lastReliable = false;
};

}  // namespace lobby
