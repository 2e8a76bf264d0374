// Matchmaker: what the lobby does for the players connected to this process.
#include "lobby/Matchmaker.h"

#include "lobby/SecureToken.h"

namespace lobby {

Matchmaker::Matchmaker(MatchBoard& board, std::string process, Send send)
    : _board(board), _process(std::move(process)), _send(std::move(send)) {}

std::optional<RefusalReason> Matchmaker::join(const std::string& playerId, const std::string& name,
                                              uint16_t level) {
    if (!LobbyMessage::isValidPlayerName(name)) return RefusalReason::NAME;
    Player player;
    player.self = LobbyPlayer{playerId, _process, name, level};
    if (!_board.claimName(player.self)) return RefusalReason::NAME_TAKEN;
    const int open = _board.openInvitations(player.self);
    _players[playerId] = player;
    _send(playerId, LobbyMessage::make(MessageKind::WELCOME, static_cast<uint16_t>(open)));
    return std::nullopt;
}

bool Matchmaker::handle(const std::string& playerId, const LobbyMessage& message) {
    const auto found = _players.find(playerId);
    if (found == _players.end()) return false;
    Player& player = found->second;
    const bool idle = player.state == State::IDLE;
    // A request may bring the player's level up to date: it rises while the client stays connected.
    if (idle && message.kind != MessageKind::RELAY && message.kind != MessageKind::CANCEL &&
        message.level > 0)
        player.self.level = message.level;
    switch (message.kind) {
        case MessageKind::QUICK_MATCH:
            if (!idle) break;
            if (const auto opponent = _board.matchOrWait(player.self)) {
                _pair(player, *opponent);
            } else {
                player.state = State::QUEUED;
                _send(playerId, LobbyMessage::make(MessageKind::WAITING));
            }
            return true;
        case MessageKind::CREATE_ROOM:
            if (!idle) break;
            for (int attempt = 0; attempt < ROOM_CODE_ATTEMPTS; ++attempt) {
                const std::string code = SecureToken::roomCode();
                if (!_board.openRoom(code, player.self)) continue;
                player.state = State::IN_ROOM;
                player.roomCode = code;
                _send(playerId, LobbyMessage::make(MessageKind::ROOM_OPENED, 0, code));
                return true;
            }
            _refuse(player, RefusalReason::FULL);
            return true;
        case MessageKind::JOIN_ROOM: {
            if (!idle) break;
            const auto owner = _board.takeRoom(message.text);
            if (!owner || owner->id == playerId) {
                if (owner) _board.openRoom(message.text, *owner);
                _refuse(player, RefusalReason::NO_ROOM);
                return ++player.wrongCodes < MAX_WRONG_CODES;
            }
            _pair(player, *owner);
            return true;
        }
        case MessageKind::INVITE: {
            if (!idle) break;
            const auto invitation = _board.invite(message.text, player.self);
            if (!invitation) {
                _refuse(player, RefusalReason::NO_PLAYER);
                return true;
            }
            player.state = State::INVITING;
            _send(playerId, LobbyMessage::make(MessageKind::WAITING));
            LobbyNote note;
            note.kind = LobbyNote::Kind::INVITED;
            note.from = player.self;
            note.number = static_cast<uint16_t>(invitation->openInvitations);
            _post(invitation->invitee, note);
            return true;
        }
        case MessageKind::ACCEPT_INVITATION:
            if (!idle) break;
            if (const auto inviter = _board.takeInvitation(player.self)) {
                _pair(player, *inviter);
            } else {
                _refuse(player, RefusalReason::NO_PLAYER);
            }
            return true;
        case MessageKind::STILL_HERE:
            return true;
        case MessageKind::CANCEL:
            // Waiting: stop waiting. Playing: end the match and stay, ready for the next one.
            if (player.state == State::PAIRED) {
                _leaveMatch(player, LeaveReason::LEFT);
            } else {
                _stopWaiting(player);
            }
            return true;
        case MessageKind::RELAY: {
            if (player.state != State::PAIRED) {
                _refuse(player, RefusalReason::BUSY);
                return true;
            }
            LobbyNote note;
            note.kind = LobbyNote::Kind::RELAY;
            note.from = player.self;
            note.number = message.number;
            note.data = message.data;
            _post(*player.partner, std::move(note));
            return true;
        }
        default:
            // Only the lobby says the other kinds; a player saying them is not a Pyravel client.
            return false;
    }
    _refuse(player, RefusalReason::BUSY);
    return true;
}

void Matchmaker::leave(const std::string& playerId, LeaveReason reason) {
    const auto found = _players.find(playerId);
    if (found == _players.end()) return;
    Player& player = found->second;
    _stopWaiting(player);
    if (player.state == State::PAIRED) _leaveMatch(player, reason);
    _board.releaseName(player.self);
    _players.erase(found);
}

void Matchmaker::poll() {
    for (const LobbyNote& note : _board.collect()) _deliver(note);
    const auto now = std::chrono::steady_clock::now();
    if (now >= _nextLivenessCheck) {
        _nextLivenessCheck = now + LIVENESS_INTERVAL;
        _board.keepAlive();
        _checkRemotePartners();
        _retryQueued();
    }
}

void Matchmaker::_retryQueued() {
    for (auto& [id, player] : _players) {
        if (player.state != State::QUEUED) continue;
        if (const auto opponent = _board.matchOrWait(player.self, true)) _pair(player, *opponent);
    }
}

void Matchmaker::_stopWaiting(Player& player) {
    switch (player.state) {
        case State::QUEUED:
            _board.stopWaiting(player.self);
            break;
        case State::IN_ROOM:
            _board.closeRoom(player.roomCode, player.self);
            break;
        case State::INVITING:
            if (const auto invitation = _board.withdrawInvitation(player.self)) {
                LobbyNote note;
                note.kind = LobbyNote::Kind::INVITED;
                note.from = player.self;
                note.number = static_cast<uint16_t>(invitation->openInvitations);
                _post(invitation->invitee, note);
            }
            break;
        case State::IDLE:
        case State::PAIRED:
            return;
    }
    player.state = State::IDLE;
    player.roomCode.clear();
}

void Matchmaker::_pair(Player& player, const LobbyPlayer& opponent) {
    player.state = State::PAIRED;
    player.partner = opponent;
    player.roomCode.clear();
    _send(player.self.id, LobbyMessage::make(MessageKind::MATCHED, 1, opponent.name, opponent.level));
    LobbyNote note;
    note.kind = LobbyNote::Kind::MATCHED;
    note.from = player.self;
    _post(opponent, note);
}

void Matchmaker::_refuse(const Player& player, RefusalReason reason) {
    _send(player.self.id, LobbyMessage::make(MessageKind::REFUSED, static_cast<uint16_t>(reason)));
}

void Matchmaker::_post(const LobbyPlayer& to, LobbyNote note) {
    note.target = to.id;
    _board.post(to.process, note);
}

void Matchmaker::_deliver(const LobbyNote& note) {
    const auto found = _players.find(note.target);
    if (found == _players.end()) {
        // The opponent the board handed out has left since: tell the other side at once.
        if (note.kind == LobbyNote::Kind::MATCHED) {
            LobbyNote left;
            left.kind = LobbyNote::Kind::LEFT;
            left.from = LobbyPlayer{note.target, _process, note.from.name, 0};
            left.number = static_cast<uint16_t>(LeaveReason::LEFT);
            _post(note.from, left);
        }
        return;
    }
    Player& player = found->second;
    const bool fromPartner = player.state == State::PAIRED && player.partner->id == note.from.id;
    switch (note.kind) {
        case LobbyNote::Kind::MATCHED:
            // The board took this player off the queue, out of a room or from an invitation.
            player.state = State::PAIRED;
            player.partner = note.from;
            player.roomCode.clear();
            _send(player.self.id,
                  LobbyMessage::make(MessageKind::MATCHED, 0, note.from.name, note.from.level));
            break;
        case LobbyNote::Kind::RELAY:
            if (fromPartner)
                _send(player.self.id,
                      LobbyMessage::relay(note.data, note.number != LobbyMessage::RELAY_SEQUENCED));
            break;
        case LobbyNote::Kind::LEFT:
            if (fromPartner) _endMatch(player, static_cast<LeaveReason>(note.number));
            break;
        case LobbyNote::Kind::INVITED:
            _send(player.self.id, LobbyMessage::make(MessageKind::INVITED, note.number,
                                                     note.number > 0 ? note.from.name : ""));
            break;
    }
}

void Matchmaker::_leaveMatch(Player& player, LeaveReason reason) {
    LobbyNote note;
    note.kind = LobbyNote::Kind::LEFT;
    note.from = player.self;
    note.number = static_cast<uint16_t>(reason);
    _post(*player.partner, note);
    player.state = State::IDLE;
    player.partner.reset();
}

void Matchmaker::_endMatch(Player& player, LeaveReason reason) {
    player.state = State::IDLE;
    player.partner.reset();
    _send(player.self.id, LobbyMessage::make(MessageKind::PARTNER_LEFT, static_cast<uint16_t>(reason)));
}

void Matchmaker::_checkRemotePartners() {
    std::unordered_map<std::string, bool> alive;
    for (auto& [id, player] : _players) {
        if (player.state != State::PAIRED || player.partner->process == _process) continue;
        const std::string& process = player.partner->process;
        auto known = alive.find(process);
        if (known == alive.end()) known = alive.emplace(process, _board.isProcessAlive(process)).first;
        if (!known->second) _endMatch(player, LeaveReason::ABORTED);
    }
}

}  // namespace lobby
