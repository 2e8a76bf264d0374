// WebSocketGate: the lobby's WebSocket listener, for players whose browser cannot speak UDP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace lobby {

// The gate runs its own thread: it accepts TCP connections, takes their HTTP upgrade, reads whole
// binary messages and writes what the lobby sends, one message per WebSocket message. The lobby's
// loop, the only one to touch the matchmaker, takes what arrived (take(), when descriptor() is
// readable) and hands sends and closes back (send(), close()), each connection known by its socket
// id. What a browser sends costs bounded work before the loop sees it: handshakes not completed are
// bounded per address and in all and let go at a deadline, the request's header and each message
// have a largest size, a connection has a bounded number of messages waiting for the loop (then it
// is not read from until the loop has taken them), and the kernel holds little for a slow reader,
// so what waits for one is the lobby's to count (SendBudget).
//
// Any Origin may upgrade: a player's connection carries no cookie or other authority of the page
// it came from, so another site's page can do nothing through it that it could not do directly.
// Plain ws:// only: TLS (wss://) is the reverse proxy's in front of the lobby.
class WebSocketGate {
public:
    struct Limits {
        int handshakesPerAddress = 32;
        int handshakesInAll = 256;
        int handshakeDeadlineMs = 3000;
        size_t headerBytes = 8192;
        size_t messageBytes = 0;  // the largest message (LobbyMessage::MAX_SIZE)
        size_t connections = 0;   // open at once, handshakes aside
        // A connection that sends nothing, not even an answer to the gate's pings (one a second), is
        // lost after this.
        int peerTimeoutMs = 5000;
    };
    struct Arrival {
        enum class Kind { CONNECTED, MESSAGE, MALFORMED, CLOSED };
        Kind kind = Kind::MESSAGE;
        uint64_t socket = 0;
        std::vector<uint8_t> bytes;  // MESSAGE
        std::string address;         // CONNECTED: the client's IPv4 address
        bool closedCleanly = false;  // CLOSED: the client said goodbye (a close frame)
    };
    struct Taken {
        std::vector<Arrival> arrivals;
        // Bytes written out to the kernel since the last take, by socket.
        std::unordered_map<uint64_t, size_t> written;
    };
    // Normal end, a broken rule, and (4000 + LobbyClient::READS_TOO_SLOWLY) a reader let go.
    static constexpr uint16_t CLOSE_NORMAL = 1000;
    static constexpr uint16_t CLOSE_VIOLATION = 1008;
    static constexpr uint16_t CLOSE_READS_TOO_SLOWLY = 4002;
    // What a message costs the send budget beside its bytes (the frame, the queue's entry), roughly.
    static constexpr size_t MESSAGE_OVERHEAD = 64;

    explicit WebSocketGate(Limits limits);
    ~WebSocketGate();
    WebSocketGate(const WebSocketGate&) = delete;
    WebSocketGate& operator=(const WebSocketGate&) = delete;

    // Listens on the TCP port (0: any free one) and starts the gate's thread; false when it cannot.
    bool open(const std::string& bindAddress, int port);
    int port() const;
    // Readable while arrivals wait.
    int descriptor() const;
    Taken take();
    // Queues one message for the socket (nothing once it is gone).
    void send(uint64_t socket, std::vector<uint8_t> bytes);
    // Ends the connection with this code once what was queued is written; a reader let go for
    // reading too slowly loses what was queued.
    void close(uint64_t socket, uint16_t code);

    // What the gate's thread and the loop share (WebSocketGate.cpp).
    struct State;

private:
    std::unique_ptr<State> _state;
};

}  // namespace lobby
