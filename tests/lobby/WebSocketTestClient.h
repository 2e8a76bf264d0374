// WebSocketTestClient: a browser's connection to the lobby's WebSocket gate, for tests, as LobbyClient is for
// ENet.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lobby/protocol/LobbyMessage.h"

namespace lobbytest {

// Speaks as the browser does (one binary message per LobbyMessage, RELAY stamped with the sender's
// clock; a long message in several frames), on the calling thread: nothing moves, not even the answer to the
// lobby's pings, outside connect(), receive(), flush() and disconnect(). Its kernel buffer is small, so a
// test that never reads makes the lobby hold what it sends.
class WebSocketTestClient {
public:
    WebSocketTestClient();
    // Says goodbye, as LobbyClient does.
    ~WebSocketTestClient();
    WebSocketTestClient(const WebSocketTestClient&) = delete;
    WebSocketTestClient& operator=(const WebSocketTestClient&) = delete;

    // Connects and upgrades ws://host:port/lobby; false when that failed within timeoutMs.
    bool connect(const std::string& host, int port, int timeoutMs);
    // Queue one message (sent at the next receive or flush); false when not connected or invalid.
    bool send(const lobby::LobbyMessage& message);
    bool sendRaw(const std::vector<uint8_t>& bytes);
    bool sendText(const std::string& text);
    // Writes what was queued.
    void flush();
    // The next well-formed message, waiting up to timeoutMs; nothing on time-out or once it ended.
    std::optional<lobby::LobbyMessage> receive(int timeoutMs);
    // Everything comes reliably over a WebSocket.
    bool lastArrivedReliably() const { return true; }
    // Closes with a close frame (the player leaves), waiting briefly for the lobby's answer.
    void disconnect();
    // Drops the TCP connection without a word.
    void abandon();
    bool isConnected() const;
    // The code of the lobby's close frame, or 0 when none came.
    int closeCode() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace lobbytest
