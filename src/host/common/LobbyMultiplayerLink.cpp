// LobbyMultiplayerLink: the two-player connection through the match service (pyravel-lobby).
#include "host/common/LobbyMultiplayerLink.h"

#include <chrono>
#include <string_view>

#include "engine/base/Log.h"
#include "host/common/MessageFrame.h"
#include "util/Base64.h"

using lobby::LobbyMessage;
using lobby::MessageKind;

namespace {

// Speaks the lobby's protocol over one connection, keeping an atomic state and reporting events to
// the sink. Once the connection opens the hello goes out, and WELCOME makes the link READY;
// request() moves it to SEARCHING or ROOM_OPEN, and MATCHED to CONNECTED, where send() and RELAY
// carry the game's messages. The host's calls and the connection's reports may run on different
// threads, so contested changes use exchange or compare-exchange, and the side that ends a search
// or match reports it. The room code, opponent and failure are read and written under the mutex.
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

// A steady clock, so that changing the system's time does not disturb the interval in
// connectionTick(). Only differences between its values mean anything.
int64_t _nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LobbyMultiplayerLink::LobbyMultiplayerLink(HostEventSink sink, std::string playerName,
                                           const LobbyConnector& connector)
    : _sink(std::move(sink)), _playerName(std::move(playerName)), _connection(connector(*this)) {}

LobbyMultiplayerLink::~LobbyMultiplayerLink() {
    stop();
}

void LobbyMultiplayerLink::open(const std::string& host, int port, int level) {
    if (_state != State::OFFLINE) return;
    // Ends the old connection's reports before the fields below are reset, so that none of them
    // can touch the new attempt.
    _connection->close();
    {
        std::lock_guard lock(_mutex);
        _failure.clear();
        _roomCode.clear();
    }
    _ticket.clear();
    _redirected = false;
    _opened = false;
    _level = level;
    // Set before the connection opens, because WELCOME only makes a link READY that is CONNECTING.
    _state = State::CONNECTING;
    _connection->open(host, port);
}

bool LobbyMultiplayerLink::request(const Request& request, int level) {
    if (_state != State::READY || !_isRequest(request.kind)) return false;
    LobbyMessage message = LobbyMessage::make(request.kind, 0, request.text, static_cast<uint16_t>(level));
    // An empty encoding marks a text the message cannot carry; nothing has changed yet, so the
    // link stays READY for another try.
    if (message.encode().empty()) return false;
    {
        std::lock_guard lock(_mutex);
        _failure.clear();
    }
    _level = level;
    // The state changes before the message goes: a quick MATCHED would otherwise find the link
    // still READY and be ignored.
    _state = request.kind == MessageKind::CREATE_ROOM ? State::ROOM_OPEN : State::SEARCHING;
    _send(message);
    return true;
}

void LobbyMultiplayerLink::leave(const std::string& reason) {
    State state = _state;
    if (state != State::SEARCHING && state != State::ROOM_OPEN && state != State::CONNECTED) return;
    // The connection's thread may have moved on meanwhile (matched, or the opponent left): act on
    // what it left.
    if (!_state.compare_exchange_strong(state, State::READY)) return leave(reason);
    _send(LobbyMessage::make(MessageKind::CANCEL));
    if (!reason.empty()) _report(reason, "");
}

void LobbyMultiplayerLink::stop() {
    // After close() no report can arrive, so the exchange below sees the final state. A second
    // stop() finds OFFLINE and reports nothing.
    _connection->close();
    _reportEnd(_state.exchange(State::OFFLINE));
}

bool LobbyMultiplayerLink::send(const std::string& name, const std::vector<uint8_t>& payload) {
    if (_state != State::CONNECTED) return false;
    std::vector<uint8_t> frame = MessageFrame::message(name, payload).encode();
    // The limit applies to the whole frame, name included, so a payload just under it can still be
    // too large.
    if (frame.empty() || frame.size() > LobbyMessage::MAX_DATA_SIZE) {
        engine::log("LobbyMultiplayerLink: message %s not sent (bad name or %zu bytes)", name.c_str(),
                    payload.size());
        return false;
    }
    // As on the direct link: what the game repeats goes unreliably, in order, and cannot hold up
    // the newer updates behind a lost one.
    _send(LobbyMessage::relay(std::move(frame), MessageFrame::isReliable(name)));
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

void LobbyMultiplayerLink::_send(const LobbyMessage& message) {
    // Any message counts as a sign of life, so STILL_HERE goes out only after a quiet spell.
    _lastSentMs = _nowMs();
    _connection->send(message);
}

void LobbyMultiplayerLink::_report(const std::string& word, const std::string& message) {
    if (_sink) _sink("mpConnected", word, message, "");
}

// Takes the state that was just replaced. READY and CONNECTING end without a word, as the game has
// no search or match to lose.
void LobbyMultiplayerLink::_reportEnd(State state) {
    if (state == State::CONNECTED) _report("disconnected", "");
    if (state == State::SEARCHING || state == State::ROOM_OPEN) _report("failure", "");
}

void LobbyMultiplayerLink::_setFailure(const std::string& why) {
    std::lock_guard lock(_mutex);
    _failure = why;
}

void LobbyMultiplayerLink::_fail(const std::string& why) {
    {
        // The reason is stored before the state changes, so a host that sees READY already finds
        // it. The connection stays open for another request.
        std::lock_guard lock(_mutex);
        _failure = why;
        _roomCode.clear();
    }
    const State state = _state.exchange(State::READY);
    if (state == State::SEARCHING || state == State::ROOM_OPEN) _report("failure", "");
}

void LobbyMultiplayerLink::connectionOpened() {
    _opened = true;
    // Also sent after a redirect, when the ticket from the REDIRECT message goes along; it is
    // cleared next, so that it is used for one hello only.
    _send(LobbyMessage::hello(_playerName, static_cast<uint16_t>(_level.load()), _ticket));
    _ticket.clear();
}

void LobbyMultiplayerLink::connectionTick() {
    if (_nowMs() - _lastSentMs > STILL_HERE_INTERVAL_MS) _send(LobbyMessage::make(MessageKind::STILL_HERE));
}

void LobbyMultiplayerLink::connectionClosed() {
    engine::log(_opened ? "LobbyMultiplayerLink: the connection to the lobby was lost"
                        : "LobbyMultiplayerLink: the lobby does not answer");
    // Stored before the state turns OFFLINE, since the host asks for the reason as soon as it sees
    // the change.
    _setFailure("unreachable");
    _reportEnd(_state.exchange(State::OFFLINE));
}

void LobbyMultiplayerLink::messageArrived(const LobbyMessage& message) {
    if (message.kind != MessageKind::REDIRECT) {
        // Any other message in between ends the row, so a later redirect is followed again.
        _redirected = false;
        _handle(message);
        return;
    }
    // Sent on once (a full lobby process, or the opponent waits on another): a second one in a row
    // means nowhere has room.
    if (_redirected) {
        _refused(static_cast<uint16_t>(lobby::RefusalReason::FULL));
        return;
    }
    _redirected = true;
    engine::log("LobbyMultiplayerLink: sent on to %s:%d", message.text.c_str(), message.number);
    _ticket = message.data;
    // The state is left as it was: a search that is sent on stays SEARCHING, and
    // connectionOpened() greets the new lobby.
    _connection->open(message.text, message.number);
}

void LobbyMultiplayerLink::_refused(uint16_t reason) {
    const std::string why = "refused:" + std::to_string(reason);
    // Refused at the hello: this name is online already (or not allowed), or the service is full or
    // busy; nothing can be asked.
    if (_state == State::CONNECTING) {
        _setFailure(why);
        _state = State::OFFLINE;
        // close() silences connectionClosed(), which would replace the reason with "unreachable".
        _connection->close();
        return;
    }
    // A refusal does not disturb a match under way.
    if (_state != State::CONNECTED) _fail(why);
}

void LobbyMultiplayerLink::_handle(const LobbyMessage& message) {
    switch (message.kind) {
        case MessageKind::WELCOME: {
            State connecting = State::CONNECTING;
            // After a redirect the link may be SEARCHING already; the exchange then fails and the
            // search goes on.
            _state.compare_exchange_strong(connecting, State::READY);
            if (_sink) _sink("mpInvited", std::to_string(message.number), "", "");
            break;
        }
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
            // A failed exchange writes the actual state into asking, which is how the second test
            // recognises an open room.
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
            _refused(message.number);
            break;
        case MessageKind::PARTNER_LEFT: {
            // Only a match under way ends: one that comes while the player searches again is the
            // last match's, crossing the player's own leaving on the line.
            State playing = State::CONNECTED;
            if (_state.compare_exchange_strong(playing, State::READY)) _report("disconnected", "");
            break;
        }
        case MessageKind::RELAY: {
            // Messages still on their way after the match has ended are dropped.
            if (_state != State::CONNECTED) break;
            const auto frame = MessageFrame::decode(message.data.data(), message.data.size());
            if (!frame || frame->kind != MessageFrame::Kind::MESSAGE) {
                engine::log("LobbyMultiplayerLink: malformed message from the opponent dropped");
                break;
            }
            // A view into the frame's payload, valid while frame lives; Base64 turns the bytes
            // into text because the sink carries strings.
            const std::string_view bytes(reinterpret_cast<const char*>(frame->payload.data()),
                                         frame->payload.size());
            if (_sink) _sink("mpReceiveMessage", frame->name, Base64::encode(bytes), "");
            break;
        }
        default:
            break;
    }
}
