// EnetMultiplayerLink: the two-player connection between two desktop hosts over UDP (ENet).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/desktop/HostEvents.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace desktop {

// One machine waits (listen) and the other connects; ENet gives ordered, reliable packets over UDP
// and notices a peer that vanished. A network thread owns every ENet object, so the game's thread
// only queues frames and never waits for the network. Both sides first send a hello (protocol word
// and player name); only after the peer's hello is the link connected, reported as "mpConnected"
// "success" with the peer's name. Every packet is checked as a MessageFrame: a malformed one is
// dropped, so is a datagram the socket cannot read, and the connection goes on (both are logged at
// most once a second). Messages reach the game as "mpReceiveMessage" with a Base64 payload; the
// end of the link as "mpConnected" with "disconnected" (after a connection) or "failure" (none was
// made). Named apart from the game's MultiplayerLink interface: two classes of one name at global
// scope break the one-definition rule, and the linker then binds one's destructor to the other.
class EnetMultiplayerLink {
public:
    static constexpr int CONNECT_TIMEOUT_MS = 10000;
    static constexpr int HELLO_TIMEOUT_MS = 5000;
    // A peer that stops answering counts as gone after this long.
    static constexpr int PEER_TIMEOUT_MS = 8000;
    // A connect the listening side answered but that was never completed frees the slot after this.
    static constexpr int CONNECT_ANSWER_TIMEOUT_MS = 3000;
    static constexpr size_t MAX_QUEUED_FRAMES = 256;

    enum class State { IDLE, WAITING, CONNECTED };

    EnetMultiplayerLink(HostEventSink sink, std::string playerName);
    ~EnetMultiplayerLink();
    EnetMultiplayerLink(const EnetMultiplayerLink&) = delete;
    EnetMultiplayerLink& operator=(const EnetMultiplayerLink&) = delete;

    // Waits on the UDP port (0: any free port, see getLocalPort) for one peer. False when the port
    // cannot be opened (then "failure" is reported) or a link is already active.
    bool listen(int port);
    // Connects to host:port (a name or an IPv4 address, resolved on the network thread).
    bool connect(const std::string& host, int port);
    // Ends the link; when it was active and had not ended yet, reports "mpConnected" with the
    // reason (nothing for an empty reason).
    void stop(const std::string& reason);
    // Queues a message for the peer; false when not connected or the name or size is not allowed.
    bool send(const std::string& name, const std::vector<uint8_t>& payload);

    State getState() const { return _state; }
    int getLocalPort() const { return _localPort; }

private:
    bool _start(ENetHost* host, bool listening, const std::string& peerHost, int peerPort);
    void _run(ENetHost* host, bool listening, std::string peerHost, int peerPort);
    void _report(const std::string& word, const std::string& message);
    static void _limitUnansweredConnects(ENetHost* host, ENetPeer* peer);

    HostEventSink _sink;
    std::string _playerName;
    std::thread _thread;
    std::atomic<State> _state{State::IDLE};
    std::atomic<bool> _stopping{false};
    std::atomic<bool> _ended{true};
    std::atomic<int> _localPort{0};
    std::mutex _outgoingMutex;
    std::deque<std::vector<uint8_t>> _outgoing;
};

}  // namespace desktop
