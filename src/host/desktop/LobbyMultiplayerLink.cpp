// LobbyMultiplayerLink: the two-player connection through the match service (pyravel-lobby).
#include "host/desktop/LobbyMultiplayerLink.h"

#include <chrono>
#include <string_view>

#include "engine/base/Log.h"
#include "host/desktop/HostOptions.h"
#include "host/desktop/MessageFrame.h"
#include "lobby/protocol/LobbyClient.h"
#include "util/Base64.h"

namespace desktop {

using lobby::LobbyMessage;
using lobby::MessageKind;

namespace {

// Runs the lobby connection on a thread of its own, while the game asks for matches and sends
// messages from its side. request(), leave() and send() check or change _state and put messages in
// _outgoing; _run() owns the client, sends what is queued and hands what arrives to _handle().
// _mutex guards the queue and the texts both sides read, and _state is atomic, so a change that
// depends on the old state goes through an exchange. open() comes first, request() needs READY and
// send() needs CONNECTED. The sink is called on whichever thread caused the event, often the
// network thread.
constexpr int RECEIVE_WAIT_MS = 5;

// The kinds a caller may ask for; CANCEL, RELAY and the rest are refused by request(), since the
// link sends those itself.
bool _isRequest(MessageKind kind) {
    switch (kind) {
        case MessageKind::QUICK_MATCH:
        case MessageKind::CREATE_ROOM:
        case MessageKind::JOIN_ROOM:
        case MessageKind::INVITE:
        case MessageKind::ACCEPT_INVITATION:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The name is checked before it is moved from; one that breaks the frame's rules is replaced by
// the default.
LobbyMultiplayerLink::LobbyMultiplayerLink(HostEventSink sink, std::string playerName)
    : _sink(std::move(sink)),
      _playerName(MessageFrame::isValidPlayerName(playerName) ? std::move(playerName)
                                                              : HostOptions::DEFAULT_PLAYER_NAME) {}

// The thread uses this object's members, so it must have ended before they are destroyed.
LobbyMultiplayerLink::~LobbyMultiplayerLink() {
    stop();
}

void LobbyMultiplayerLink::open(const std::string& host, int port, int level) {
    if (_state != State::OFFLINE) return;
    // OFFLINE may also mean that the thread ended by itself and was not joined yet; assigning a
    // new thread over a joinable one would terminate the program.
    stop();
    {
        std::lock_guard lock(_mutex);
        _outgoing.clear();
        _failure.clear();
        _roomCode.clear();
    }
    // Cleared before the thread starts: stop() has just set it, and the loop would end at once.
    _stopping = false;
    _state = State::CONNECTING;
    _thread = std::thread(&LobbyMultiplayerLink::_run, this, host, port, level);
}

bool LobbyMultiplayerLink::request(const Request& request, int level) {
    if (_state != State::READY || !_isRequest(request.kind)) return false;
    LobbyMessage message = LobbyMessage::make(request.kind, 0, request.text, static_cast<uint16_t>(level));
    // Encoded only as a check, so that a request that cannot be sent is refused before the state
    // changes.
    if (message.encode().empty()) return false;
    {
        std::lock_guard lock(_mutex);
        _failure.clear();
    }
    _level = level;
    // Set before the message is queued: an answer that found the link still READY would be ignored
    // as a match nobody asked for.
    _state = request.kind == MessageKind::CREATE_ROOM ? State::ROOM_OPEN : State::SEARCHING;
    _queue(message);
    return true;
}

void LobbyMultiplayerLink::leave(const std::string& reason) {
    State state = _state;
    if (state != State::SEARCHING && state != State::ROOM_OPEN && state != State::CONNECTED) return;
    // The network thread may have moved on meanwhile (matched, or the opponent left): act on what it left.
    if (!_state.compare_exchange_strong(state, State::READY)) return leave(reason);
    _queue(LobbyMessage::make(MessageKind::CANCEL));
    if (!reason.empty()) _report(reason, "");
}

// The loop sees the flag after at most one receive wait, but a connection attempt under way is
// waited for. Must not be called on the network thread, which cannot join itself.
void LobbyMultiplayerLink::stop() {
    _stopping = true;
    if (_thread.joinable()) _thread.join();
    _state = State::OFFLINE;
}

bool LobbyMultiplayerLink::send(const std::string& name, const std::vector<uint8_t>& payload) {
    if (_state != State::CONNECTED) return false;
    std::vector<uint8_t> frame = MessageFrame::message(name, payload).encode();
    // encode() returns nothing for a bad name or an oversized payload; the lobby's own limit
    // applies to the whole frame, header and name included.
    if (frame.empty() || frame.size() > LobbyMessage::MAX_DATA_SIZE) {
        engine::log("LobbyMultiplayerLink: message %s not sent (bad name or %zu bytes)", name.c_str(),
                    payload.size());
        return false;
    }
    // As on the direct link: what the game repeats goes unreliably, in order, and cannot hold up
    // the newer updates behind a lost one.
    _queue(LobbyMessage::relay(std::move(frame), MessageFrame::isReliable(name)));
    return true;
}

std::string LobbyMultiplayerLink::getRoomCode() const {
    std::lock_guard lock(_mutex);
    return _roomCode;
}

std::string LobbyMultiplayerLink::getOpponent() const {
    std::lock_guard lock(_mutex);
    return _opponent;
}

std::string LobbyMultiplayerLink::getFailure() const {
    std::lock_guard lock(_mutex);
    return _failure;
}

void LobbyMultiplayerLink::_queue(const LobbyMessage& message) {
    std::lock_guard lock(_mutex);
    // Beyond MAX_QUEUED the new message is dropped and the older ones stay, so the queue stays
    // bounded.
    if (_outgoing.size() < MAX_QUEUED) _outgoing.push_back(message);
}

void LobbyMultiplayerLink::_report(const std::string& word, const std::string& message) {
    // Callers have released _mutex by now, so the sink may use the getters, which take it.
    if (_sink) _sink("mpConnected", word, message, "");
}

// Puts the link back to READY with the reason stored first, so whoever sees the new state finds
// it. The game is told only if a search or a room was pending.
void LobbyMultiplayerLink::_fail(const std::string& why) {
    {
        std::lock_guard lock(_mutex);
        _failure = why;
        _roomCode.clear();
    }
    const State state = _state.exchange(State::READY);
    if (state == State::SEARCHING || state == State::ROOM_OPEN) _report("failure", "");
}

void LobbyMultiplayerLink::_run(std::string host, int port, int level) {
    lobby::LobbyClient client;
    if (!client.connect(host, port, CONNECT_TIMEOUT_MS)) {
        engine::log("LobbyMultiplayerLink: the lobby at %s:%d does not answer", host.c_str(), port);
        {
            std::lock_guard lock(_mutex);
            _failure = "unreachable";
        }
        // No event is sent here; the caller learns of it from the state and getFailure().
        _state = State::OFFLINE;
        return;
    }
    _level = level;
    client.send(LobbyMessage::hello(_playerName, static_cast<uint16_t>(level)));
    auto lastSent = std::chrono::steady_clock::now();
    bool redirected = false;
    // Takes the whole queue in one swap, so the lock is not held while sending and the game's
    // thread does not wait for the network.
    const auto takeQueued = [this] {
        std::deque<LobbyMessage> messages;
        std::lock_guard lock(_mutex);
        messages.swap(_outgoing);
        return messages;
    };
    while (!_stopping && client.isConnected()) {
        std::deque<LobbyMessage> messages = takeQueued();
        const auto now = std::chrono::steady_clock::now();
        // Only a quiet connection needs this: anything sent restarts the interval.
        if (messages.empty() && now - lastSent > std::chrono::milliseconds(STILL_HERE_INTERVAL_MS))
            messages.push_back(LobbyMessage::make(MessageKind::STILL_HERE));
        if (!messages.empty()) lastSent = now;
        for (const LobbyMessage& message : messages) client.send(message);
        // This wait also paces the loop; a message queued meanwhile goes out on the next round.
        const auto message = client.receive(RECEIVE_WAIT_MS);
        if (!message) continue;
        if (message->kind != MessageKind::REDIRECT) {
            redirected = false;
            _handle(*message);
            continue;
        }
        // Sent on once (a full lobby process, or the opponent waits on another): a second one in a
        // row means nowhere has room.
        if (redirected) {
            _refusedWhileConnecting(static_cast<uint16_t>(lobby::RefusalReason::FULL));
            continue;
        }
        redirected = true;
        engine::log("LobbyMultiplayerLink: sent on to %s:%d", message->text.c_str(), message->number);
        client.disconnect();
        if (!client.connect(message->text, message->number, CONNECT_TIMEOUT_MS)) break;
        // The new lobby gets the redirect's data back in the hello, with the level of the latest
        // request. _state is left alone, so a pending search stays pending.
        client.send(LobbyMessage::hello(_playerName, static_cast<uint16_t>(_level.load()), message->data));
    }
    // The old state decides which event is due. A stop() during a match passes here too and is
    // reported as "disconnected".
    const State state = _state.exchange(State::OFFLINE);
    // A refusal at the hello also sets _stopping, which keeps its own reason from being
    // overwritten here.
    if (!_stopping) {
        engine::log("LobbyMultiplayerLink: the connection to the lobby was lost");
        std::lock_guard lock(_mutex);
        _failure = "unreachable";
    }
    if (state == State::CONNECTED) _report("disconnected", "");
    if (state == State::SEARCHING || state == State::ROOM_OPEN) _report("failure", "");
    // What the game queued last goes out before the goodbye: a side that has just lost sends
    // "battleLost" once and may quit at once.
    for (const LobbyMessage& message : takeQueued()) client.send(message);
    client.disconnect();
}

void LobbyMultiplayerLink::_refusedWhileConnecting(uint16_t reason) {
    // Refused at the hello: this name is online already (or not allowed), or the service is full or
    // busy; nothing can be asked.
    if (_state == State::CONNECTING) {
        std::lock_guard lock(_mutex);
        _failure = "refused:" + std::to_string(reason);
        _stopping = true;
        return;
    }
    // A reason of 3 is stored as "refused:3". During a match a refusal is ignored and the match
    // goes on.
    if (_state != State::CONNECTED) _fail("refused:" + std::to_string(reason));
}

void LobbyMultiplayerLink::_handle(const LobbyMessage& message) {
    switch (message.kind) {
        case MessageKind::WELCOME:
            // Only from CONNECTING: the welcome after a redirect must not turn a running search
            // back to READY.
            if (_state == State::CONNECTING) _state = State::READY;
            if (_sink) _sink("mpInvited", std::to_string(message.number), "", "");
            break;
        case MessageKind::INVITED:
            if (_sink) _sink("mpInvited", std::to_string(message.number), message.text, "");
            break;
        case MessageKind::ROOM_OPENED: {
            std::lock_guard lock(_mutex);
            _roomCode = message.text;
            break;
        }
        case MessageKind::MATCHED: {
            // Only while still asking: a match that crosses the player's cancel is ended by the
            // CANCEL on its way, and the game, told "cancelled", hears nothing more of it.
            State asking = State::SEARCHING;
            // A failed exchange writes the actual state into asking, which is how the second half
            // can test for ROOM_OPEN.
            if (!_state.compare_exchange_strong(asking, State::CONNECTED) &&
                !(asking == State::ROOM_OPEN && _state.compare_exchange_strong(asking, State::CONNECTED)))
                break;
            {
                std::lock_guard lock(_mutex);
                _roomCode.clear();
                _opponent = message.text;
            }
            _report("success", message.text);
            break;
        }
        case MessageKind::REFUSED:
            _refusedWhileConnecting(message.number);
            break;
        case MessageKind::PARTNER_LEFT:
            // The link is free for a new request whatever it was doing, but only the end of a
            // match is reported.
            if (_state.exchange(State::READY) == State::CONNECTED) _report("disconnected", "");
            break;
        case MessageKind::RELAY: {
            // Messages still arriving after the player left the match are dropped.
            if (_state != State::CONNECTED) break;
            const auto frame = MessageFrame::decode(message.data.data(), message.data.size());
            if (!frame || frame->kind != MessageFrame::Kind::MESSAGE) {
                engine::log("LobbyMultiplayerLink: malformed message from the opponent dropped");
                break;
            }
            const std::string_view bytes(reinterpret_cast<const char*>(frame->payload.data()),
                                         frame->payload.size());
            // The payload may hold any bytes, zeros included, so it travels to the sink as Base64
            // text.
            if (_sink) _sink("mpReceiveMessage", frame->name, Base64::encode(bytes), "");
            break;
        }
        default:
            break;
    }
}

}  // namespace desktop
