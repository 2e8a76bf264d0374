// Matchmaker: what the lobby does for the players connected to this process.
#include "lobby/Matchmaker.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/base/Log.h"
#include "lobby/PlayerName.h"
#include "lobby/SecureToken.h"

namespace lobby {

using Failure = BoardWorker::Failure;

namespace {

// Copies the ticket's bytes unchanged, zero bytes included, so that _tickets and _arrivals can be
// searched by the same key whether the bytes came from a client or in a note.
std::string _ticketKey(const std::vector<uint8_t>& ticket) {
    return std::string(ticket.begin(), ticket.end());
}

// Makes the one-time ticket that _meet gives to both a redirected player and the opponent's
// process; the two are brought together there by equal bytes.
std::vector<uint8_t> _newTicket() {
    // The id's 32 hexadecimal digits make 16 bytes nobody can guess.
    const std::string id = SecureToken::id();
    std::vector<uint8_t> ticket;
    // Two digits make one byte: "a7" becomes 167. The bound i + 1 leaves out a lone last digit,
    // which would make no whole byte.
    for (size_t i = 0; i + 1 < id.size(); i += 2)
        ticket.push_back(static_cast<uint8_t>(std::stoi(id.substr(i, 2), nullptr, 16)));
    return ticket;
}

}  // namespace

Matchmaker::Matchmaker(BoardWorker& worker, ProcessEntry self, Send send, Drop drop)
    : _worker(worker), _self(std::move(self)), _send(std::move(send)), _drop(std::move(drop)) {
    // Until the first heartbeat is answered the directory holds this process alone, so
    // placeWithRoom finds nobody and an opponent elsewhere is met by relaying.
    _directory.push_back(_self);
    // The callback keeps this, so the worker must hand over no notes once the Matchmaker is gone.
    _worker.onNotes([this](std::vector<LobbyNote> notes) {
        for (const LobbyNote& note : notes) _deliver(note);
    });
}

// The pointer holds only until that player is erased. Completions therefore keep the id and look
// the player up again instead of keeping a pointer.
Matchmaker::Player* Matchmaker::_find(const std::string& playerId) {
    const auto found = _players.find(playerId);
    return found == _players.end() ? nullptr : &found->second;
}

// First step in the completion of a request that put the player in ASKING. Returns the player if
// it still wants the answer; nullptr when it has left, is in another state or has cancelled, and
// then the caller must undo what the board did for it.
Matchmaker::Player* Matchmaker::_settle(const std::string& playerId) {
    Player* player = _find(playerId);
    if (!player || player->state != State::ASKING) return nullptr;
    if (player->cancelled) {
        // The cancellation is used up here, so the player's next request does not inherit it.
        player->cancelled = false;
        player->state = State::IDLE;
        return nullptr;
    }
    return player;
}

// While this is false, join() takes no newcomers; _mayAsk applies the same test to the players
// already here.
bool Matchmaker::isServing() const {
    return !_boardDown && !_isBehind();
}

// Either sign is enough: too many jobs waiting, or a single one waiting too long. A value equal to
// its limit still passes.
bool Matchmaker::_isBehind() const {
    return _worker.backlog() > MAX_BACKLOG || _worker.oldestWait() > MAX_BOARD_WAIT;
}

// Only a board that does not answer changes things for the whole process; a refused operation
// concerns just the request that made it.
void Matchmaker::_noteFailure(Failure failure) {
    if (failure == Failure::UNAVAILABLE) _boardLost();
}

// Must be asked before the player enters ASKING: on false it has already been refused and simply
// stays IDLE.
bool Matchmaker::_mayAsk(Player& player) {
    const bool behind = _isBehind();
    // Logs only when the condition changes, not for each request that meets it.
    if (behind != _wasBehind) {
        _wasBehind = behind;
        engine::log(behind ? "pyravel-lobby: the shared state falls behind; new requests are refused as busy"
                           : "pyravel-lobby: the shared state keeps up again");
    }
    if (!_boardDown && !behind) return true;
    _refuse(player, RefusalReason::UNAVAILABLE);
    return false;
}

// Returning nothing means the join is under way, not that it succeeded: WELCOME or a late refusal
// comes from the completion in _claim. A reason returned here leaves no entry behind.
std::optional<RefusalReason> Matchmaker::join(const std::string& playerId, const std::string& name,
                                              uint16_t level, const std::vector<uint8_t>& ticket,
                                              const std::string& address, Gate gate) {
    if (const auto refusal = PlayerName::refusal(name)) return refusal;
    if (!isServing()) return RefusalReason::UNAVAILABLE;
    Player player;
    player.self = LobbyPlayer{playerId, _self.id, name, level};
    player.address = address;
    player.gate = gate;
    // Entered before the board is asked, since _claim reads the player back by its id.
    _players[playerId] = player;
    if (ticket.empty()) {
        _claim(playerId, {}, std::nullopt);
        return std::nullopt;
    }
    // The redirected player and the note announcing it travel separately, so either may be first.
    // If the note was, the ticket is known and the claim starts; otherwise the player waits in
    // _arrivals until _handover finds it or TICKET_WAIT runs out.
    const std::string key = _ticketKey(ticket);
    if (_tickets.count(key)) {
        _admit(playerId, key);
    } else {
        _arrivals[key] = Arrival{playerId, Clock::now() + TICKET_WAIT};
    }
    return std::nullopt;
}

// The key must be in _tickets. The entry is copied and then erased, so a ticket admits one player
// once.
void Matchmaker::_admit(const std::string& playerId, const std::string& key) {
    const auto found = _tickets.find(key);
    Ticket ticket = found->second;
    _tickets.erase(found);
    // The name is still held under the id the player had on its former process; naming that id as
    // the one replaced lets the claim succeed.
    _claim(playerId, ticket.mover.id, ticket);
}

// Asks the board for the name and finishes the join, with or without a ticket. From here on a
// ticket lives only in the completion, so each failing path must hand its waiting host back.
void Matchmaker::_claim(const std::string& playerId, const std::string& replacing,
                        std::optional<Ticket> ticket) {
    const LobbyPlayer self = _players.at(playerId).self;
    _worker.run<int>(
        [self, replacing](MatchBoard& board) {
            // One number carries both answers: -1 for a name that is taken, otherwise the count of
            // open invitations, where 0 is still a welcome.
            return board.claimName(self, replacing) ? board.openInvitations(self) : -1;
        },
        [this, self, ticket](const BoardWorker::Outcome<int>& outcome) {
            Player* player = _find(self.id);
            // The player left during the claim. leave() releases no name for one still JOINING, so
            // a name just won is released here.
            if (!player) {
                if (outcome.ok() && outcome.value >= 0)
                    _worker.run<bool>([self](MatchBoard& board) { return board.releaseName(self), true; },
                                      [](const auto&) {});
                // Only the id and the process matter to _handBack; with this process's id it finds
                // the host among its own players.
                if (ticket) _handBack(LobbyPlayer{ticket->hostId, _self.id, "", 0});
                return;
            }
            if (!outcome.ok() || outcome.value < 0) {
                _noteFailure(outcome.failure);
                if (ticket) _handBack(LobbyPlayer{ticket->hostId, _self.id, "", 0});
                const RefusalReason reason =
                    outcome.ok() ? RefusalReason::NAME_TAKEN : RefusalReason::UNAVAILABLE;
                _refuse(*player, reason);
                // After this the player pointer is dead, so the refusal goes out before it and the
                // drop uses the copied id.
                _players.erase(self.id);
                _drop(self.id, "was refused");
                return;
            }
            player->state = State::IDLE;
            // Sent before _welcomed, so the client hears WELCOME ahead of the MATCHED or REFUSED
            // that may follow at once.
            _send(self.id, LobbyMessage::make(MessageKind::WELCOME, static_cast<uint16_t>(outcome.value)));
            _welcomed(*player, ticket);
        });
}

// Completes a move between processes: a player that came with a ticket is paired with the host
// reserved for it, or is given what is left of its original request.
void Matchmaker::_welcomed(Player& player, std::optional<Ticket> ticket) {
    if (!ticket) return;
    Player* host = _find(ticket->hostId);
    if (host && host->state == State::RESERVED) {
        host->ticket.clear();
        return _pairHere(*host, player);
    }
    // The one who waited went meanwhile: a quick match goes on here; a room or an invitation is gone.
    if (ticket->asked == MessageKind::QUICK_MATCH) {
        // The completion of _matchOrWait settles the player by ASKING; left IDLE, it would be
        // taken for one that no longer wants an opponent.
        player.state = State::ASKING;
        player.asked = MessageKind::QUICK_MATCH;
        return _matchOrWait(player, false);
    }
    _refuse(player,
            ticket->asked == MessageKind::JOIN_ROOM ? RefusalReason::NO_ROOM : RefusalReason::NO_PLAYER);
}

// False means an unknown player or a kind no client may send. A proper request at the wrong moment
// returns true and is answered with REFUSED.
bool Matchmaker::handle(const std::string& playerId, const LobbyMessage& message) {
    Player* found = _find(playerId);
    if (!found) return false;
    Player& player = *found;
    // Read before the switch changes the state. In the update below, a level of 0 leaves the
    // stored level as it is.
    const bool idle = player.state == State::IDLE;
    // A request may bring the player's level up to date: it rises while the client stays connected.
    if (idle && message.kind != MessageKind::RELAY && message.kind != MessageKind::CANCEL &&
        message.level > 0)
        player.self.level = message.level;
    switch (message.kind) {
        case MessageKind::QUICK_MATCH:
        case MessageKind::CREATE_ROOM:
        case MessageKind::JOIN_ROOM:
        case MessageKind::INVITE:
        case MessageKind::ACCEPT_INVITATION:
            // One request at a time: a player that is waiting, asking or playing falls through to
            // the BUSY refusal at the end.
            if (!idle) break;
            if (!_mayAsk(player)) return true;
            // A player that was redirected but asks here again is staying, so leave() must release
            // its name once more.
            player.movedAway = false;
            // Both are set before the board is asked: _settle checks the state, and _meet and
            // _waitAgain later go by what was asked.
            player.state = State::ASKING;
            player.asked = message.kind;
            if (message.kind == MessageKind::QUICK_MATCH) _matchOrWait(player, false);
            if (message.kind == MessageKind::CREATE_ROOM) _openRoom(player, 0);
            if (message.kind == MessageKind::JOIN_ROOM) _joinRoom(player, message.text);
            if (message.kind == MessageKind::INVITE) _invite(player, message.text, true);
            if (message.kind == MessageKind::ACCEPT_INVITATION) _acceptInvitation(player);
            return true;
        case MessageKind::STILL_HERE:
            return true;
        case MessageKind::CANCEL:
            // Waiting: stop waiting. Playing: end the match and stay, ready for the next one.
            if (player.state == State::PAIRED) {
                _leaveMatch(player, LeaveReason::LEFT);
            } else if (player.state == State::ASKING) {
                // The board's job cannot be called back, so the wish is only noted. The player
                // stays ASKING, and new requests get BUSY, until the answer comes; _settle then
                // makes it IDLE and the completion undoes the result.
                player.cancelled = true;
            } else {
                _stopWaiting(player);
            }
            return true;
        case MessageKind::RELAY: {
            // A package may still be on its way when the partner's leaving has ended the match, so
            // this is refused without returning false.
            if (player.state != State::PAIRED) {
                _refuse(player, RefusalReason::BUSY);
                return true;
            }
            LobbyNote note;
            note.kind = LobbyNote::Kind::RELAY;
            note.from = player.self;
            // Passed on unchanged, because _deliver compares it with RELAY_SEQUENCED on the
            // partner's side.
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

// Serves two callers: a first search, made in ASKING, always ends in a match, a refusal or the
// queue; a retry, made in QUEUED, changes nothing unless it finds an opponent.
void Matchmaker::_matchOrWait(Player& player, bool retry) {
    // A copy, so that both the job and its completion have what they need even if the player is
    // gone by then.
    const LobbyPlayer self = player.self;
    _worker.run<std::optional<LobbyPlayer>>(
        [self, retry](MatchBoard& board) { return board.matchOrWait(self, retry); },
        [this, self, retry](const BoardWorker::Outcome<std::optional<LobbyPlayer>>& outcome) {
            Player* player = _find(self.id);
            const bool stillThere =
                player && (retry ? player->state == State::QUEUED : _settle(self.id) != nullptr);
            if (!stillThere) {
                if (!outcome.ok()) return;
                // The board has already taken this opponent off its queue for a player who no
                // longer wants one; without handing it back it would wait unseen.
                if (outcome.value) return _handBack(*outcome.value);
                // With no opponent found, the board may have queued this player, who must not be
                // handed to anyone now.
                _worker.run<bool>([self](MatchBoard& board) { return board.stopWaiting(self), true; },
                                  [](const auto&) {});
                return;
            }
            if (!outcome.ok()) {
                // The player is still ASKING here, so _boardLost passes over it and the refusal
                // below is its only one.
                _noteFailure(outcome.failure);
                // A queued player is simply tried again after a later heartbeat; if the board is
                // gone, _boardLost has already refused it.
                if (retry) return;
                player->state = State::IDLE;
                return _refuse(*player, RefusalReason::UNAVAILABLE);
            }
            if (outcome.value) return _meet(*player, *outcome.value);
            if (retry) return;
            player->state = State::QUEUED;
            _send(self.id, LobbyMessage::make(MessageKind::WAITING));
        });
}

// Opens a room under a fresh code, or, with reopen set, under the code the owner already had.
void Matchmaker::_openRoom(Player& player, int attempt, const std::string& reopen) {
    const LobbyPlayer self = player.self;
    const std::string code = reopen.empty() ? SecureToken::roomCode() : reopen;
    _worker.run<bool>(
        [self, code](MatchBoard& board) { return board.openRoom(code, self); },
        [this, self, code, attempt, reopen](const BoardWorker::Outcome<bool>& outcome) {
            Player* player = _settle(self.id);
            if (!player) {
                // The room opened for someone who has cancelled or left; it is closed again, or a
                // joiner would be given an owner who is not there.
                if (outcome.ok() && outcome.value)
                    _worker.run<bool>(
                        [self, code](MatchBoard& board) { return board.closeRoom(code, self), true; },
                        [](const auto&) {});
                return;
            }
            if (!outcome.ok()) {
                _noteFailure(outcome.failure);
                player->state = State::IDLE;
                return _refuse(*player, RefusalReason::UNAVAILABLE);
            }
            if (!outcome.value) {
                // Attempts count from 0, so a limit of 3 would allow attempts 0, 1 and 2. The
                // player stays ASKING between them, so a cancel still works. A reopened room gets
                // no other code, since its owner was told the old one.
                if (reopen.empty() && attempt + 1 < ROOM_CODE_ATTEMPTS)
                    return _openRoom(*player, attempt + 1);
                player->state = State::IDLE;
                return _refuse(*player, reopen.empty() ? RefusalReason::FULL : RefusalReason::UNAVAILABLE);
            }
            player->state = State::IN_ROOM;
            // Kept for _stopWaiting, which closes the room by it, and for _waitAgain, which opens
            // it again.
            player->roomCode = code;
            if (reopen.empty()) _send(self.id, LobbyMessage::make(MessageKind::ROOM_OPENED, 0, code));
        });
}

// Takes the room's owner off the board and meets them. NO_ROOM answers a wrong code, the player's
// own room and an address past its limit alike.
void Matchmaker::_joinRoom(Player& player, const std::string& code) {
    const LobbyPlayer self = player.self;
    const std::string address = player.address;
    // One job, so that a code is counted as wrong in the same breath it is found wrong: a count
    // the board could not take refuses the request (a guesser gets no uncounted tries).
    _worker.run<std::optional<LobbyPlayer>>(
        [self, code, address](MatchBoard& board) -> std::optional<LobbyPlayer> {
            // An address that guessed too often learns nothing more, not even of a right code.
            if (board.wrongRoomCodes(address, 0) >= MatchBoard::MAX_WRONG_CODES_PER_ADDRESS)
                return std::nullopt;
            std::optional<LobbyPlayer> owner = board.takeRoom(code);
            // Taking a room closes it, so of two players sending the same code only one gets the
            // owner.
            if (owner && owner->id != self.id) return owner;
            // Its own room is none to join: it stays open.
            if (owner) board.openRoom(code, *owner);
            board.wrongRoomCodes(address, 1);
            return std::nullopt;
        },
        [this, self](const BoardWorker::Outcome<std::optional<LobbyPlayer>>& outcome) {
            Player* player = _settle(self.id);
            if (!player) {
                // The joiner went while the room was being taken: handing the owner back opens the
                // room again under its old code.
                if (outcome.ok() && outcome.value) _handBack(*outcome.value);
                return;
            }
            if (!outcome.ok()) {
                _noteFailure(outcome.failure);
                player->state = State::IDLE;
                return _refuse(*player, RefusalReason::UNAVAILABLE);
            }
            if (!outcome.value) {
                player->state = State::IDLE;
                _refuse(*player, RefusalReason::NO_ROOM);
                // This count belongs to the one player, beside the board's count for the address.
                // The refusal is sent first, then reaching MAX_WRONG_CODES drops the player.
                if (++player->wrongCodes >= MAX_WRONG_CODES) _drop(self.id, "guessed room codes");
                return;
            }
            _meet(*player, *outcome.value);
        });
}

// Used for a new invitation and, with announce false, to renew one after a handover failed; the
// client was told WAITING the first time.
void Matchmaker::_invite(Player& player, const std::string& name, bool announce) {
    const LobbyPlayer self = player.self;
    // Remembered so that _waitAgain can invite the same player again.
    player.inviteeName = name;
    _worker.run<std::optional<MatchBoard::Invitation>>(
        [self, name](MatchBoard& board) { return board.invite(name, self); },
        [this, self, announce](const BoardWorker::Outcome<std::optional<MatchBoard::Invitation>>& outcome) {
            Player* player = _settle(self.id);
            if (!player) {
                // Withdrawn without a word to the invitee, who is told only by _invited further
                // down.
                if (outcome.ok() && outcome.value)
                    _worker.run<bool>(
                        [self](MatchBoard& board) { return board.withdrawInvitation(self), true; },
                        [](const auto&) {});
                return;
            }
            // IDLE first, so both refusals below leave the player free to ask again; only an open
            // invitation moves it on to INVITING.
            player->state = State::IDLE;
            if (!outcome.ok()) {
                _noteFailure(outcome.failure);
                return _refuse(*player, RefusalReason::UNAVAILABLE);
            }
            if (!outcome.value) return _refuse(*player, RefusalReason::NO_PLAYER);
            player->state = State::INVITING;
            if (announce) _send(self.id, LobbyMessage::make(MessageKind::WAITING));
            _invited(outcome.value->invitee, self, outcome.value->openInvitations);
        });
}

// The client names no inviter: the board picks the one who has waited longest, and the invitation
// is used up by that.
void Matchmaker::_acceptInvitation(Player& player) {
    const LobbyPlayer self = player.self;
    _worker.run<std::optional<LobbyPlayer>>(
        [self](MatchBoard& board) { return board.takeInvitation(self); },
        [this, self](const BoardWorker::Outcome<std::optional<LobbyPlayer>>& outcome) {
            Player* player = _settle(self.id);
            if (!player) {
                // The inviter's invitation is already off the board; handed back, it is made anew.
                if (outcome.ok() && outcome.value) _handBack(*outcome.value);
                return;
            }
            // Two cases in one: an answer without an inviter gives NO_PLAYER, no answer gives
            // UNAVAILABLE.
            if (!outcome.ok() || !outcome.value) {
                _noteFailure(outcome.failure);
                player->state = State::IDLE;
                return _refuse(*player, outcome.ok() ? RefusalReason::NO_PLAYER : RefusalReason::UNAVAILABLE);
            }
            _meet(*player, *outcome.value);
        });
}

// Brings a player together with the opponent the board has just taken off its lists: paired here,
// sent to the opponent's process, or relayed across processes. The opponent is no longer on the
// board, so each way out must tell its process or find it gone.
void Matchmaker::_meet(Player& mover, const LobbyPlayer& opponent) {
    if (opponent.process == _self.id) {
        Player* waited = _find(opponent.id);
        // The board's answer took time, and the opponent may have cancelled, left or been paired
        // since; only the three waiting states count.
        const bool waiting = waited && (waited->state == State::QUEUED || waited->state == State::IN_ROOM ||
                                        waited->state == State::INVITING);
        if (waiting) return _pairHere(*waited, mover);
        // The one the board handed out has just gone: a quick match looks again, the rest is gone.
        if (mover.asked == MessageKind::QUICK_MATCH) {
            mover.state = State::ASKING;
            return _matchOrWait(mover, false);
        }
        mover.state = State::IDLE;
        return _refuse(
            mover, mover.asked == MessageKind::JOIN_ROOM ? RefusalReason::NO_ROOM : RefusalReason::NO_PLAYER);
    }
    const auto place = std::find_if(_directory.begin(), _directory.end(),
                                    [&](const ProcessEntry& entry) { return entry.id == opponent.process; });
    // The room is judged by this player's gate and as of the last answered heartbeat.
    if (place != _directory.end() && place->hasRoomFor(mover.gate)) {
        // The match will live on the opponent's process: this player goes there with a ticket.
        const std::vector<uint8_t> ticket = _newTicket();
        LobbyNote note;
        note.kind = LobbyNote::Kind::HANDOVER;
        note.from = mover.self;
        // Tells the other process what the player wanted, so that _welcomed can search on or
        // choose the right refusal if the host is gone.
        note.number = static_cast<uint16_t>(mover.asked);
        note.data = ticket;
        _post(opponent, note);
        mover.state = State::IDLE;
        // Makes leave() keep the name when this client disconnects; the other process takes it
        // over, or releases it if the player never arrives.
        mover.movedAway = true;
        LobbyMessage redirect = LobbyMessage::make(
            MessageKind::REDIRECT, static_cast<uint16_t>(place->portFor(mover.gate)), place->host);
        redirect.data = ticket;
        _send(mover.self.id, redirect);
        return;
    }
    // It cannot be reached (from this player's gate): the match relays across processes.
    ++_self.crossProcessMatches;
    // Paired before the opponent's process has agreed. If the opponent stopped waiting, that
    // process answers MATCHED with LEFT, and _endMatch sets this player free.
    mover.state = State::PAIRED;
    mover.partner = opponent;
    mover.roomCode.clear();
    _send(mover.self.id, LobbyMessage::make(MessageKind::MATCHED, 1, opponent.name, opponent.level));
    LobbyNote note;
    note.kind = LobbyNote::Kind::MATCHED;
    note.from = mover.self;
    _post(opponent, note);
}

// Pairs two players of this process; no note is needed, as both are told directly. Any room of the
// one who waited was closed on the board when it was taken.
void Matchmaker::_pairHere(Player& waited, Player& came) {
    waited.state = came.state = State::PAIRED;
    waited.partner = came.self;
    came.partner = waited.self;
    waited.roomCode.clear();
    came.roomCode.clear();
    // The numbers differ on purpose: the one who waited gets 0 and the one who came gets 1, as in
    // a match across processes.
    _send(waited.self.id, LobbyMessage::make(MessageKind::MATCHED, 0, came.self.name, came.self.level));
    _send(came.self.id, LobbyMessage::make(MessageKind::MATCHED, 1, waited.self.name, waited.self.level));
}

// Undoes a taking: the board handed this player out, but nobody will play with it, so it goes back
// to waiting.
void Matchmaker::_handBack(const LobbyPlayer& player) {
    if (player.process != _self.id) {
        LobbyNote note;
        // A HANDOVER without a ticket means "wait again"; _handover tells the two apart by the
        // empty data and then reads only the target.
        note.kind = LobbyNote::Kind::HANDOVER;
        note.from = LobbyPlayer{player.id, _self.id, "-", 0};
        return _post(player, note);
    }
    Player* waiting = _find(player.id);
    // What remains is QUEUED, IN_ROOM, INVITING and RESERVED. RESERVED belongs here because the
    // host of a failed ticket comes back this way.
    if (waiting && waiting->state != State::IDLE && waiting->state != State::PAIRED &&
        waiting->state != State::ASKING && waiting->state != State::JOINING)
        _waitAgain(*waiting);
}

// The board no longer lists this player, so its original request is made again: the same room
// code, the same invitee, or a new quick match.
void Matchmaker::_waitAgain(Player& player) {
    player.ticket.clear();
    player.state = State::ASKING;
    if (player.asked == MessageKind::CREATE_ROOM && !player.roomCode.empty())
        return _openRoom(player, 0, player.roomCode);
    if (player.asked == MessageKind::INVITE) return _invite(player, player.inviteeName, false);
    player.asked = MessageKind::QUICK_MATCH;
    _matchOrWait(player, false);
}

// Takes a player out of everything it is part of. The entry is erased last, since the steps before
// still work on it.
void Matchmaker::leave(const std::string& playerId, LeaveReason reason) {
    Player* player = _find(playerId);
    if (!player) return;
    // A JOINING player's name is dealt with by the completion in _claim, and that of a player who
    // moved away belongs to its next process; neither is released here.
    const bool named = player->state != State::JOINING && !player->movedAway;
    _stopWaiting(*player);
    if (player->state == State::PAIRED) _leaveMatch(*player, reason);
    if (named) {
        const LobbyPlayer self = player->self;
        _worker.run<bool>([self](MatchBoard& board) { return board.releaseName(self), true; },
                          [](const auto&) {});
    }
    _players.erase(playerId);
}

// Withdraws whatever the player is waiting for. JOINING, IDLE, ASKING and PAIRED return untouched:
// an open request is ended through the cancelled flag and a match through _leaveMatch.
void Matchmaker::_stopWaiting(Player& player) {
    const LobbyPlayer self = player.self;
    // Copied because roomCode is cleared below, while the job still needs the code.
    const std::string code = player.roomCode;
    switch (player.state) {
        case State::QUEUED:
            _worker.run<bool>([self](MatchBoard& board) { return board.stopWaiting(self), true; },
                              [](const auto&) {});
            break;
        case State::IN_ROOM:
            _worker.run<bool>([self, code](MatchBoard& board) { return board.closeRoom(code, self), true; },
                              [](const auto&) {});
            break;
        case State::INVITING:
            // Unlike the other two this one needs the answer, as the invitee must hear its new
            // count. It uses the copied inviter, so it works even when that player is gone.
            _worker.run<std::optional<MatchBoard::Invitation>>(
                [self](MatchBoard& board) { return board.withdrawInvitation(self); },
                [this, self](const BoardWorker::Outcome<std::optional<MatchBoard::Invitation>>& outcome) {
                    if (outcome.ok() && outcome.value)
                        _invited(outcome.value->invitee, self, outcome.value->openInvitations);
                });
            break;
        case State::RESERVED:
            // Its opponent is on the way: it finds nobody waiting when it comes.
            break;
        case State::JOINING:
        case State::IDLE:
        case State::ASKING:
        case State::PAIRED:
            return;
    }
    // Set without waiting for the board, so the player may ask for something new at once.
    player.state = State::IDLE;
    player.roomCode.clear();
    player.ticket.clear();
}

// Only sends the reason; the state is the caller's to set.
void Matchmaker::_refuse(const Player& player, RefusalReason reason) {
    _send(player.self.id, LobbyMessage::make(MessageKind::REFUSED, static_cast<uint16_t>(reason)));
}

// Tells the invitee its count after a change either way: when its only inviter withdraws, the
// number is 0 and _deliver sends an empty name.
void Matchmaker::_invited(const LobbyPlayer& invitee, const LobbyPlayer& inviter, int openInvitations) {
    LobbyNote note;
    note.kind = LobbyNote::Kind::INVITED;
    note.from = inviter;
    note.number = static_cast<uint16_t>(openInvitations);
    _post(invitee, note);
}

// Within this process the note takes effect before the call returns, so callers bring their own
// player's state up to date first.
void Matchmaker::_post(const LobbyPlayer& to, LobbyNote note) {
    note.target = to.id;
    // Notes between players of this process need no round trip.
    if (to.process == _self.id) return _deliver(note);
    const std::string process = to.process;
    _worker.run<bool>([process, note](MatchBoard& board) { return board.post(process, note), true; },
                      [](const auto&) {});
}

void Matchmaker::_deliver(const LobbyNote& note) {
    // Handled before the target is looked up, since a ticket must be kept even when the host has
    // gone.
    if (note.kind == LobbyNote::Kind::HANDOVER) return _handover(note);
    Player* player = _find(note.target);
    const bool waiting = player && (player->state == State::QUEUED || player->state == State::IN_ROOM ||
                                    player->state == State::INVITING);
    // The sender already counts itself as paired, so silence would leave it in a match with
    // nobody.
    if (note.kind == LobbyNote::Kind::MATCHED && !waiting) {
        // The opponent the board handed out has left (or stopped waiting) since: tell the other side.
        LobbyNote left;
        left.kind = LobbyNote::Kind::LEFT;
        // Carries the id of the player asked for, because the receiver accepts LEFT only from its
        // partner's id.
        left.from = LobbyPlayer{note.target, _self.id, note.from.name, 0};
        left.number = static_cast<uint16_t>(LeaveReason::LEFT);
        return _post(note.from, left);
    }
    if (!player) return;
    // Notes may arrive late: a package or a LEFT from a former partner must not touch the next
    // match. The state is tested first, as partner is set only while PAIRED.
    const bool fromPartner = player->state == State::PAIRED && player->partner->id == note.from.id;
    switch (note.kind) {
        case LobbyNote::Kind::MATCHED:
            // The board took this player off the queue, out of a room or from an invitation, for a
            // player on a process this one cannot send it to.
            player->state = State::PAIRED;
            player->partner = note.from;
            player->roomCode.clear();
            _send(player->self.id,
                  LobbyMessage::make(MessageKind::MATCHED, 0, note.from.name, note.from.level));
            break;
        case LobbyNote::Kind::RELAY:
            if (fromPartner)
                _send(player->self.id,
                      LobbyMessage::relay(note.data, note.number != LobbyMessage::RELAY_SEQUENCED));
            break;
        case LobbyNote::Kind::LEFT:
            if (fromPartner) _endMatch(*player, static_cast<LeaveReason>(note.number));
            break;
        case LobbyNote::Kind::INVITED:
            _send(player->self.id, LobbyMessage::make(MessageKind::INVITED, note.number,
                                                      note.number > 0 ? note.from.name : ""));
            break;
        case LobbyNote::Kind::HANDOVER:
            break;
    }
}

// Takes a note about a player waiting here: without data it goes back to waiting, with a ticket an
// opponent is on its way to it.
void Matchmaker::_handover(const LobbyNote& note) {
    Player* host = _find(note.target);
    const bool waiting = host && (host->state == State::QUEUED || host->state == State::IN_ROOM ||
                                  host->state == State::INVITING);
    if (note.data.empty()) {
        if (waiting) _waitAgain(*host);
        return;
    }
    const std::string key = _ticketKey(note.data);
    const auto asked = static_cast<MessageKind>(note.number);
    // Stored even if the host no longer waits: the player still comes, _welcomed settles its
    // request, and if it never comes _expireTickets frees its name.
    _tickets[key] = Ticket{note.target, note.from, asked, Clock::now() + HANDOVER_TIMEOUT};
    if (waiting) {
        // Out of the waiting states, so neither another match nor _retryQueued can take the host
        // while its opponent travels.
        host->state = State::RESERVED;
        host->ticket = key;
    }
    const auto arrived = _arrivals.find(key);
    if (arrived == _arrivals.end()) return;
    const std::string playerId = arrived->second.playerId;
    _arrivals.erase(arrived);
    // If the early arrival has left again, the ticket stays until its deadline, when the host goes
    // back to waiting.
    if (_find(playerId)) _admit(playerId, key);
}

// Ends the match from the side that leaves, and needs a PAIRED player. The partner learns of it
// through a note.
void Matchmaker::_leaveMatch(Player& player, LeaveReason reason) {
    LobbyNote note;
    note.kind = LobbyNote::Kind::LEFT;
    note.from = player.self;
    note.number = static_cast<uint16_t>(reason);
    // Copied before the reset, as the note still has to be addressed to it.
    const LobbyPlayer partner = *player.partner;
    player.state = State::IDLE;
    player.partner.reset();
    _post(partner, note);
}

// Ends the match for the side left behind: only this player is told, and no note goes back.
void Matchmaker::_endMatch(Player& player, LeaveReason reason) {
    player.state = State::IDLE;
    player.partner.reset();
    _send(player.self.id, LobbyMessage::make(MessageKind::PARTNER_LEFT, static_cast<uint16_t>(reason)));
}

// Changes only this process's own entry; other processes see it after the next heartbeat, as they
// do the load.
void Matchmaker::setAddress(const std::string& host, int port, int webSocketPort) {
    _self.host = host;
    _self.port = port;
    _self.webSocketPort = webSocketPort;
}

void Matchmaker::setLoad(int load, bool draining) {
    _self.load = load;
    _self.draining = draining;
}

// The least loaded other process that can take a player through this gate, as of the last
// heartbeat. On a tie the first listed stays: loads 40, 25, 25 give the second entry.
std::optional<ProcessEntry> Matchmaker::placeWithRoom(Gate gate) const {
    std::optional<ProcessEntry> best;
    for (const ProcessEntry& entry : _directory) {
        if (entry.id == _self.id || !entry.hasRoomFor(gate)) continue;
        if (!best || entry.load < best->load) best = entry;
    }
    return best;
}

// Called every round: finished board work is run each time, the rest at most once per
// HEARTBEAT_INTERVAL.
void Matchmaker::poll() {
    _worker.finish();
    const Clock::time_point now = Clock::now();
    if (now < _nextHeartbeat) return;
    _nextHeartbeat = now + HEARTBEAT_INTERVAL;
    // Comes before the check for a pending heartbeat, so deadlines are kept even while the board
    // is slow to answer.
    _expireTickets();
    // One heartbeat at a time, so a slow board is not given more and more of them; queue retries
    // pause with it.
    if (_heartbeatPending) return;
    _heartbeat();
    if (!_boardDown) _retryQueued();
}

// Also the way back from an outage: heartbeats go on while the board is down, and the first one
// answered leads to _boardBack.
void Matchmaker::_heartbeat() {
    _heartbeatPending = true;
    using Beat = std::pair<std::vector<ProcessEntry>, int>;
    const ProcessEntry self = _self;
    _worker.run<Beat>(
        [self](MatchBoard& board) {
            // The braces evaluate left to right, so the epoch is read after the heartbeat and
            // includes a reconnection made during it.
            return Beat{board.heartbeat(self), board.connectionEpoch()};
        },
        [this](const BoardWorker::Outcome<Beat>& outcome) {
            _heartbeatPending = false;
            if (!outcome.ok()) {
                if (outcome.failure == Failure::UNAVAILABLE) return _boardLost();
                engine::log("pyravel-lobby: Redis refused this process's heartbeat");
                return;
            }
            _directory = outcome.value.first;
            // A negative _epoch means none is known yet, so the first answer is no restart. Later
            // any difference is one, say 2 before and 3 now, even if no request failed in between.
            const bool restarted = _epoch >= 0 && outcome.value.second != _epoch;
            _epoch = outcome.value.second;
            if (_boardDown || restarted) _boardBack(restarted);
            _checkRemotePartners();
        });
}

// Lets go of everyone who depends on the board; matches within this process need none and
// continue. Repeated failures return at once, so players are refused one time per outage.
void Matchmaker::_boardLost() {
    if (_boardDown) return;
    _boardDown = true;
    engine::log(
        "pyravel-lobby: Redis does not answer; the matches on this process play on, new requests "
        "are refused as busy");
    for (auto& [id, player] : _players) {
        switch (player.state) {
            case State::QUEUED:
            case State::IN_ROOM:
            case State::INVITING:
            case State::RESERVED:
                // Noted before the room code is cleared: the board may still list this player, and
                // _boardBack clears that away later.
                _leftOnBoard.emplace_back(player.self, player.state == State::IN_ROOM ? player.roomCode : "");
                player.state = State::IDLE;
                player.roomCode.clear();
                player.ticket.clear();
                _refuse(player, RefusalReason::UNAVAILABLE);
                break;
            case State::PAIRED:
                // Packages for another process pass through the board, so such a match cannot go
                // on.
                if (player.partner->process != _self.id) _endMatch(player, LeaveReason::ABORTED);
                break;
            // ASKING and JOINING players are answered by the completions of their own requests.
            default:
                break;
        }
    }
    // The hosts these tickets were kept for have just been set IDLE.
    _tickets.clear();
}

void Matchmaker::_boardBack(bool restarted) {
    _boardDown = false;
    engine::log(restarted ? "pyravel-lobby: Redis answers again; this process's players are announced anew"
                          : "pyravel-lobby: Redis answers again");
    // The list is emptied before the loop runs, so entries added by another loss meanwhile are
    // kept for the next return.
    for (const auto& left : std::exchange(_leftOnBoard, {})) {
        const LobbyPlayer self = left.first;
        const std::string code = left.second;
        _worker.run<bool>(
            [self, code](MatchBoard& board) {
                // The entry does not say what the player was waiting for, so the queue and the
                // invitation are both cleared, and the room if there was a code.
                board.stopWaiting(self);
                if (!code.empty()) board.closeRoom(code, self);
                board.withdrawInvitation(self);
                return true;
            },
            [](const auto&) {});
    }
    if (!restarted) return;
    // What Redis held about these players may be gone with it.
    for (const auto& [id, player] : _players) {
        if (player.state == State::JOINING) continue;
        const LobbyPlayer self = player.self;
        // Naming the player's own id as the one replaced lets the claim succeed even if the old
        // entry has survived.
        _worker.run<bool>([self](MatchBoard& board) { return board.claimName(self, self.id); },
                          [](const auto&) {});
    }
}

// A process missing from the directory can no longer send LEFT, so matches with its players are
// ended from this side.
void Matchmaker::_checkRemotePartners() {
    std::unordered_set<std::string> live;
    for (const ProcessEntry& entry : _directory) live.insert(entry.id);
    for (auto& [id, player] : _players) {
        if (player.state == State::PAIRED && player.partner->process != _self.id &&
            !live.count(player.partner->process))
            _endMatch(player, LeaveReason::ABORTED);
    }
}

// Ends both halves of a move that never met: tickets whose player did not come, and players whose
// ticket was never announced.
void Matchmaker::_expireTickets() {
    const Clock::time_point now = Clock::now();
    for (auto ticket = _tickets.begin(); ticket != _tickets.end();) {
        if (ticket->second.deadline > now) {
            ++ticket;
            continue;
        }
        Player* host = _find(ticket->second.hostId);
        // The key is compared because the host may be reserved under a different ticket by now,
        // and that one still runs.
        if (host && host->state == State::RESERVED && host->ticket == ticket->first) _waitAgain(*host);
        // The mover never came: its name, left to it by the process it was on, is free again.
        const LobbyPlayer mover = ticket->second.mover;
        _worker.run<bool>([mover](MatchBoard& board) { return board.releaseName(mover), true; },
                          [](const auto&) {});
        ticket = _tickets.erase(ticket);
    }
    // Collected first and handled afterwards, so that the send and drop callbacks run with no
    // iterator into _arrivals open.
    std::vector<std::string> late;
    for (auto arrival = _arrivals.begin(); arrival != _arrivals.end();) {
        if (arrival->second.deadline > now) {
            ++arrival;
            continue;
        }
        late.push_back(arrival->second.playerId);
        arrival = _arrivals.erase(arrival);
    }
    for (const std::string& playerId : late) {
        Player* player = _find(playerId);
        if (!player) continue;
        _refuse(*player, RefusalReason::UNAVAILABLE);
        // No name has to be released: _claim never ran for a player still waiting for its ticket.
        _players.erase(playerId);
        _drop(playerId, "came with a ticket nobody gave");
    }
}

// Waiting widens the reach, so a search that found nobody may succeed later: after 25,000 ms
// levelReach gives 3 + 2 = 5 levels. The players keep their places in the queue.
void Matchmaker::_retryQueued() {
    for (auto& [id, player] : _players) {
        if (player.state == State::QUEUED) _matchOrWait(player, true);
    }
}

}  // namespace lobby
