// LobbyServer: the match service's network side, ENet hosts on one port (and a WebSocket gate) serving every
// player of this process.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lobby/BoardWorker.h"
#include "lobby/HostShards.h"
#include "lobby/Matchmaker.h"
#include "lobby/SendBudget.h"
#include "lobby/ServiceHook.h"
#include "lobby/WebSocketGate.h"
#include "lobby/protocol/HandshakeGuard.h"

typedef struct _ENetPeer ENetPeer;

namespace lobby {

struct LobbyServerLimits {
    // ENet numbers its peers in 12 bits (4,095); a few are kept to tell newcomers this process is full.
    static constexpr size_t SPARE_PEERS = 64;
    static constexpr size_t MOST_CLIENTS = 4095 - SPARE_PEERS;
    size_t maxClients = MOST_CLIENTS;
    int helloTimeoutMs = 5000;
    // A player that says nothing for this long is let go (a quiet client sends STILL_HERE from time
    // to time; a playing one sends the game's packages several times a second).
    int idleTimeoutMs = 600000;
    // ENet's own check: a client that stops answering counts as gone after this long.
    int peerTimeoutMs = 5000;
    // Token bucket per client: this many messages at once, refilled at this rate.
    double messageBurst = 60;
    double messagesPerSecond = 30;
    // Connects begun and never completed, per source, per address and in all (see HandshakeGuard).
    HandshakeGuard::Limits handshakes;
    // What may wait for a player that reads slowly (see SendBudget).
    SendBudget::Limits sendBudget;
    // ENet hosts sharing the port, each with its share of the peers (see HostShards); 0: one per
    // CLIENTS_PER_HOST clients.
    static constexpr size_t CLIENTS_PER_HOST = 256;
    size_t hosts = 0;
};

// Everything a client sends is bounded before it costs anything: ENet drops packets above the
// largest message and caps what it buffers per peer; a malformed message, an unknown request, a
// flood beyond the rate limit, a missing hello or a long silence each end that one client, and the
// others are served on. The rate limit counts a relayed message at the time its sender stamped on
// it (never later than it arrived), so messages held up on the way do not count as a flood.
//
// Browsers come through the WebSocket gate, speaking the same messages (one per WebSocket message,
// all of them reliable and in order) under the same limits; a player of either kind meets and plays
// with one of the other.
//
// A full or draining process sends a newcomer to the least loaded process with room (REDIRECT),
// or, when there is none, says FULL; a draining one ends once its last player has gone.
class LobbyServer {
public:
    static constexpr int DEFAULT_PORT = 47632;

    // boardBlocks: the board's calls wait on the network (Redis), so they run on a thread of their own.
    LobbyServer(MatchBoard& board, std::string process, LobbyServerLimits limits, bool boardBlocks = false);
    ~LobbyServer();
    LobbyServer(const LobbyServer&) = delete;
    LobbyServer& operator=(const LobbyServer&) = delete;

    // Binds the UDP port (0: any free one); false when it cannot.
    bool open(const std::string& bindAddress, int port);
    int port() const { return _port; }
    // Opens the WebSocket gate on the TCP port (0: any free one); false when it cannot.
    bool openWebSockets(const std::string& bindAddress, int port);
    int webSocketPort() const { return _gate ? _gate->port() : 0; }
    // Where other processes send players to reach this one (a port 0: the one it listens on; the
    // WebSocket port is what browsers connect to, a reverse proxy's, say); without it, none are sent here.
    void advertise(const std::string& host, int port, int webSocketPort = 0);
    // Serves until stop becomes true, or, once drain became true, until the last player has gone.
    void run(const std::atomic<bool>& stop, const std::atomic<bool>& drain);
    void run(const std::atomic<bool>& stop);
    // One round: waits up to waitMs for traffic, handles it, sends what is due.
    void step(int waitMs);

    size_t clientCount() const { return _clients.size(); }
    const HostShards& hosts() const { return _hosts; }
    // The game services answering SERVICE requests; without them such a request ends the client.
    void setServices(ServiceHook* services) { _services = services; }

private:
    using Clock = std::chrono::steady_clock;
    // Where a client is connected: an ENet peer, or a socket of the WebSocket gate.
    struct Link {
        ENetPeer* peer = nullptr;
        uint64_t socket = 0;
        bool operator==(const Link&) const = default;
        Gate gate() const { return peer ? Gate::ENET : Gate::WEBSOCKET; }
    };
    struct LinkHash {
        size_t operator()(const Link& link) const {
            return std::hash<const void*>()(link.peer) ^ std::hash<uint64_t>()(link.socket);
        }
    };
    struct Client {
        Link link;
        std::string address;
        std::string playerId;  // set at the hello
        uint64_t connection = 0;
        bool joined = false;
        bool served = false;  // used the game services: no hello needed
        Clock::time_point connectedAt;
        Clock::time_point lastHeard;
        double tokens = 0;
        Clock::time_point lastRefill;  // when, by the sender's clock, the last message counted was sent
        uint16_t lastStamp = 0;        // the sender's clock on its last relayed message
        bool stamped = false;
        bool refusedLast = false;  // the last message it was sent is a REFUSED
    };

    void _peerConnected(ENetPeer* peer);
    void _connected(Link link, std::string address);
    void _serveWebSockets();
    void _received(Link link, const uint8_t* data, size_t size);
    void _gone(Link link, LeaveReason reason);
    void _drop(Client& client, const char* why);
    void _turnAway(Link link);
    bool _takeToken(Client& client, Clock::time_point now, const uint8_t* data, size_t size);
    void _sendTo(const std::string& playerId, const LobbyMessage& message);
    void _sendToPeer(Link link, const LobbyMessage& message);
    bool _isStuck(Link link, Clock::time_point now);
    void _expireClients();
    void _letGoSlowReaders();

    LobbyServerLimits _limits;
    BoardWorker _worker;
    Matchmaker _matchmaker;
    bool _draining = false;
    HandshakeGuard _handshakes;
    SendBudget _budget;
    HostShards _hosts;
    std::vector<pollfd> _descriptors;
    std::unique_ptr<WebSocketGate> _gate;
    // Readers the budget gave up on this round, let go once the round's work is done.
    std::vector<Link> _slowReaders;
    int _port = 0;
    std::unordered_map<Link, Client, LinkHash> _clients;
    std::unordered_map<std::string, Link> _linksByPlayer;
    Clock::time_point _nextExpiry{};
    ServiceHook* _services = nullptr;
    uint64_t _nextConnection = 1;
    int _droppedSinceLog = 0;
    const char* _lastDropReason = "";
};

}  // namespace lobby
