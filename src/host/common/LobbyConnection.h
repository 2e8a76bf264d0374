// LobbyConnection: one connection to the match service, whatever carries it (ENet, a WebSocket).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lobby/protocol/LobbyMessage.h"

// What a connection reports. The calls come wherever the connection runs (the desktop's network
// thread, the browser's main thread), one at a time and never after close() has returned.
class LobbyConnectionListener {
public:
    virtual ~LobbyConnectionListener() = default;
    // The lobby answers: messages may go now.
    virtual void connectionOpened() = 0;
    // One whole message, checked as a LobbyMessage (anything malformed never arrives).
    virtual void messageArrived(const lobby::LobbyMessage& message) = 0;
    // The connection never came about, was lost, or the lobby ended it: nothing more is reported
    // until the next open().
    virtual void connectionClosed() = 0;
    // Now and then while open, at least once a second: for what is due by the clock.
    virtual void connectionTick() {}
};

// The protocol (hello, requests, relays, leaving) is spoken by whoever listens; the connection only
// carries whole messages both ways, in order, and says goodbye on close so that the lobby tells a
// player who left from one who timed out. A RELAY goes out stamped with the sender's millisecond
// clock as its level, which the lobby's rate limit counts by.
class LobbyConnection {
public:
    static constexpr int CONNECT_TIMEOUT_MS = 5000;

    virtual ~LobbyConnection() = default;
    // Connects to the lobby at host:port (ending, without a word, what was open); the outcome is
    // reported as connectionOpened or connectionClosed. Also allowed from inside a report: a lobby
    // that sends the player on.
    virtual void open(const std::string& host, int port) = 0;
    // Sends the message after those sent before; false when it is invalid or nothing is open. What
    // a listener sends from inside a report goes ahead of what other threads have queued.
    virtual bool send(const lobby::LobbyMessage& message) = 0;
    // Sends what is queued, says goodbye and reports nothing more. Also allowed from inside a report
    // (the connection then ends once the report returns).
    virtual void close() = 0;
};

// Makes the host's kind of connection, reporting to the listener (which outlives it).
using LobbyConnector = std::function<std::unique_ptr<LobbyConnection>(LobbyConnectionListener& listener)>;
