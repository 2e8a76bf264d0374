// LobbyMultiplayerLink: the two-player connection through the match service (pyravel-lobby).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/common/HostEvents.h"
#include "host/common/LobbyConnection.h"
#include "lobby/protocol/LobbyMessage.h"

// One connection to the lobby stays open while the player may be invited, so invitations arrive
// as "mpInvited" with the count. A request (quick match, a room, a code, an invitation by name, or
// accepting one) waits for an opponent; once matched the link reports "mpConnected" "success" with
// the opponent's name, and the game's messages travel inside the lobby's RELAY as MessageFrames,
// checked on arrival like those of the direct link. The opponent leaving reports "disconnected";
// an unreachable lobby or a refused request "failure". A lobby process may send the player on to
// another (it is full, or the opponent waits there): the link follows that once, saying hello there
// with the ticket it was given, and the request goes on. The host's connection carries the messages
// and reports on its own thread (the desktop's network thread, the browser's main thread); the
// game's thread asks and sends, and reads the state for its dialogs.
class LobbyMultiplayerLink : private LobbyConnectionListener {
public:
    // Well inside the lobby's idle time-out: a player waiting in the shop to be invited says
    // nothing else for a long time.
    static constexpr int STILL_HERE_INTERVAL_MS = 60000;

    enum class State {
        OFFLINE,     // no connection (never made, lost, or stopped)
        CONNECTING,  // waiting for the lobby's welcome
        READY,       // welcomed: may be invited, may ask for an opponent
        SEARCHING,   // asked, waiting for an opponent
        ROOM_OPEN,   // a private room waits for the friend with its code
        CONNECTED,   // matched: messages flow
    };
    struct Request {
        lobby::MessageKind kind = lobby::MessageKind::QUICK_MATCH;
        std::string text;  // JOIN_ROOM: the code; INVITE: the name
    };

    // The name must be one the lobby can take (MessageFrame::isValidPlayerName).
    LobbyMultiplayerLink(HostEventSink sink, std::string playerName, const LobbyConnector& connector);
    ~LobbyMultiplayerLink() override;
    LobbyMultiplayerLink(const LobbyMultiplayerLink&) = delete;
    LobbyMultiplayerLink& operator=(const LobbyMultiplayerLink&) = delete;

    // Connects to the lobby (when not connected yet) and says hello with the level.
    void open(const std::string& host, int port, int level);
    // Asks for an opponent; the answer comes as "mpConnected". False when the link is not ready for
    // it (offline, or already searching or playing) or the request is malformed.
    bool request(const Request& request, int level);
    // Stops searching or ends the match (the opponent is told); reports "mpConnected" with the
    // reason when a request or match was under way (nothing for an empty reason).
    void leave(const std::string& reason);
    // Closes the connection altogether.
    void stop();
    // Sends a message to the opponent; false when not connected or the name or size is not allowed.
    bool send(const std::string& name, const std::vector<uint8_t>& payload);

    State getState() const { return _state; }
    // The name the lobby knows this player by.
    const std::string& getPlayerName() const { return _playerName; }
    // The code to share while a room is open.
    std::string getRoomCode() const;
    // The opponent's name once matched.
    std::string getOpponent() const;
    // Why the last request or connection failed: "unreachable", "refused:N" (a RefusalReason), "".
    std::string getFailure() const;

private:
    void connectionOpened() override;
    void messageArrived(const lobby::LobbyMessage& message) override;
    void connectionClosed() override;
    void connectionTick() override;

    void _handle(const lobby::LobbyMessage& message);
    // A REFUSED with this reason: at the hello it ends the connection, later it fails the request.
    void _refused(uint16_t reason);
    void _send(const lobby::LobbyMessage& message);
    void _fail(const std::string& why);
    void _setFailure(const std::string& why);
    // The game hears that the match or the request under way has ended.
    void _reportEnd(State state);
    void _report(const std::string& word, const std::string& message);

    HostEventSink _sink;
    std::string _playerName;
    std::unique_ptr<LobbyConnection> _connection;
    std::atomic<State> _state{State::OFFLINE};
    std::atomic<int> _level{0};  // the latest the game told, for a hello after a redirect
    // Milliseconds on the steady clock when the lobby was last told something.
    std::atomic<int64_t> _lastSentMs{0};
    // Connection-side only: the ticket for the hello after a redirect, whether the last message was
    // one, and whether the connection ever opened.
    std::vector<uint8_t> _ticket;
    bool _redirected = false;
    bool _opened = false;
    mutable std::mutex _mutex;
    std::string _roomCode;
    std::string _opponent;
    std::string _failure;
};
