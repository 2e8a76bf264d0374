// EnetMultiplayerLink: the two-player connection between two desktop hosts over UDP (ENet).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/common/HostEvents.h"
#include "host/common/MessageFrame.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace desktop {

// One machine waits (listen) and the other connects; ENet carries the packets over UDP. Only
// "battleLost", which the game sends once, and the hello go on ENet's reliable channel; everything
// else the game repeats, so it goes unreliable (in order, stale ones dropped), where one lost
// packet cannot hold up the ones behind it on a poor connection. A network thread owns every ENet
// object, so the game's thread only queues frames and never waits for the network. Both sides first send a
// hello (protocol word and player name); only after the peer's hello is the link connected, reported as
// "mpConnected" "success" with the peer's name. Every packet is checked as a MessageFrame: a malformed one is
// dropped, so is a datagram the socket cannot read, and the connection goes on (both are logged at
// most once a second). Messages reach the game as "mpReceiveMessage" with a Base64 payload; the
// end of the link as "mpConnected" with "disconnected" (after a connection) or "failure" (none was
// made). Named apart from the game's MultiplayerLink interface: two classes of one name at global
// scope break the one-definition rule, and the linker then binds one's destructor to the other.
class EnetMultiplayerLink {
public:
    // Over a poor connection a handshake may fail half-way (one side thinks it is connected, the
    // other has given the attempt up); the connecting side then knocks again after the hello
    // timeout, as often as its connect deadline allows. The hello is resent at least every
    // MAX_RESEND_INTERVAL_MS, so over a line that loses a third of its datagrams it arrives well
    // within the timeout: a side that gave up while the other had its hello would leave that
    // other side connected to nobody.
    static constexpr int CONNECT_TIMEOUT_MS = 30000;
    static constexpr int HELLO_TIMEOUT_MS = 12000;
    // ENet doubles the wait before each resend of a reliable packet (the connect, its answer, the
    // hello) without a bound: after four losses in a row the next try would come 8 s later.
    static constexpr int MAX_RESEND_INTERVAL_MS = 1000;
    // A connect not answered in this time is made again from the start; longer than the listening
    // side keeps an unanswered connect, so that a fresh one finds its slot free.
    static constexpr int KNOCK_INTERVAL_MS = 10000;
    // ENet's own check for a peer that stopped answering, which its pings would set off by chance
    // over a lossy line; the game's time limits (seed agreement, silence in a battle) are what
    // tell a quiet peer from a gone one, so ENet only gives up on packets far older than those.
    static constexpr int PEER_TIMEOUT_MS = 120000;
    // A connect the listening side answered but that was never completed frees its slot after this
    // (a real peer over a poor line may need a few resends to complete it).
    static constexpr int CONNECT_ANSWER_TIMEOUT_MS = 8000;
    static_assert(KNOCK_INTERVAL_MS > CONNECT_ANSWER_TIMEOUT_MS);
    // The listening side takes one peer, but keeps slots for unfinished handshakes beside it:
    // strangers may hold all but one of them (one per source), never the last.
    static constexpr size_t LISTENING_SLOTS = 4;
    static constexpr size_t MAX_QUEUED_FRAMES = 256;
    // Messages the peer sent before its hello reached us, kept until it does.
    static constexpr size_t MAX_EARLY_FRAMES = 16;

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
    // reason (nothing for an empty reason). What was queued still goes out first: the network
    // thread delivers it and says goodbye after this returns.
    void stop(const std::string& reason);
    // Until the network thread of a stopped link has said its goodbye (the destructor waits too).
    void waitUntilEnded();
    // Queues a message for the peer; false when not connected or the name or size is not allowed.
    bool send(const std::string& name, const std::vector<uint8_t>& payload);

    State getState() const { return _state; }
    int getLocalPort() const { return _localPort; }

private:
    bool _start(ENetHost* host, bool listening, const std::string& peerHost, int peerPort);
    void _run(ENetHost* host, bool listening, std::string peerHost, int peerPort);
    void _report(const std::string& word, const std::string& message);
    void _deliver(const MessageFrame& frame);
    static void _limitResendIntervals(ENetHost* host);
    void _sendQueued(ENetPeer* peer);

    struct OutgoingFrame {
        std::vector<uint8_t> bytes;
        bool reliable = false;
    };

    HostEventSink _sink;
    std::string _playerName;
    std::thread _thread;
    std::atomic<State> _state{State::IDLE};
    std::atomic<bool> _stopping{false};
    std::atomic<bool> _ended{true};
    std::atomic<int> _localPort{0};
    std::mutex _outgoingMutex;
    std::deque<OutgoingFrame> _outgoing;
    std::atomic<bool> _shuttingDown{false};
};

}  // namespace desktop
