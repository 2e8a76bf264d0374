// Matchmaker: what the lobby does for the players connected to this process.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lobby/BoardWorker.h"
#include "lobby/LobbyPlayer.h"
#include "lobby/MatchBoard.h"
#include "lobby/protocol/LobbyMessage.h"

namespace lobby {

// A player is idle after the hello, waiting (in the queue, in a room or for an invitee) after asking
// for an opponent, paired once matched. The board decides every pairing, so two processes never
// hand out the same player; its answers come back later (BoardWorker), and meanwhile the player is
// "asking". A match lives on one process: when the board pairs a player with one waiting on
// another process, the player is sent there with a ticket (REDIRECT), and the one waiting is held
// for it. Only when that process has no room (or no address) does the match relay across
// processes, and those matches are counted. Only a paired player's RELAY messages go anywhere, and
// only to the partner.
//
// When the shared state does not answer (or falls behind), matches on this process play on, new
// requests are refused as UNAVAILABLE, those waiting are told so, and matches with a partner on
// another process end as aborted; once it answers again, every player's name is claimed again.
class Matchmaker {
public:
    using Clock = std::chrono::steady_clock;
    using Send = std::function<void(const std::string& playerId, const LobbyMessage& message)>;
    // Lets a player go (the answer was sent before); never called from inside join() or handle().
    using Drop = std::function<void(const std::string& playerId, const char* why)>;
    // A player sending too many wrong room codes is guessing: the server lets it go. Its address
    // may then try no code for a while (MatchBoard::MAX_WRONG_CODES_PER_ADDRESS).
    static constexpr int MAX_WRONG_CODES = 5;
    static constexpr int ROOM_CODE_ATTEMPTS = 8;
    static constexpr auto HEARTBEAT_INTERVAL = std::chrono::seconds(1);
    // An opponent sent to this process has this long to arrive; then the one waiting looks again.
    static constexpr auto HANDOVER_TIMEOUT = std::chrono::seconds(10);
    // A player with a ticket this process has not heard of yet waits this long for the news.
    static constexpr auto TICKET_WAIT = std::chrono::seconds(2);
    // Beyond either the shared state falls behind, and new requests are refused before relaying
    // could suffer.
    static constexpr size_t MAX_BACKLOG = 4096;
    static constexpr auto MAX_BOARD_WAIT = std::chrono::milliseconds(500);

    Matchmaker(BoardWorker& worker, ProcessEntry self, Send send, Drop drop);

    const std::string& process() const { return _self.id; }
    // After a valid hello: a reason to refuse at once, or nothing (the answer follows: WELCOME, or
    // REFUSED and Drop). address: where the player connects from (its wrong room codes count there);
    // gate: how it came, and so how it can reach another process (a browser only by WebSocket).
    std::optional<RefusalReason> join(const std::string& playerId, const std::string& name, uint16_t level,
                                      const std::vector<uint8_t>& ticket, const std::string& address,
                                      Gate gate = Gate::ENET);
    // A request from a player that joined; false when the player should be disconnected.
    bool handle(const std::string& playerId, const LobbyMessage& message);
    // The player is gone; a partner learns why.
    void leave(const std::string& playerId, LeaveReason reason);
    // Runs the board's answers and, about once a second, the heartbeat and what hangs on it.
    void poll();
    // What this process tells the directory about itself (webSocketPort 0: no WebSocket gate).
    void setAddress(const std::string& host, int port, int webSocketPort);
    void setLoad(int load, bool draining);
    // The least loaded live process other than this one that takes players coming through the gate, if any.
    std::optional<ProcessEntry> placeWithRoom(Gate gate) const;
    // False while the shared state does not answer or falls behind.
    bool isServing() const;

    size_t playerCount() const { return _players.size(); }

private:
    enum class State { JOINING, IDLE, ASKING, QUEUED, IN_ROOM, INVITING, RESERVED, PAIRED };
    struct Player {
        LobbyPlayer self;
        State state = State::JOINING;
        std::optional<LobbyPlayer> partner;
        MessageKind asked = MessageKind::QUICK_MATCH;  // what a waiting player asked for
        std::string roomCode;
        std::string inviteeName;
        std::string ticket;  // RESERVED: the ticket its opponent comes with
        bool cancelled = false;
        // Sent to another process: the name goes with it there (claimed anew over this entry), so
        // this process does not free it when the player leaves.
        bool movedAway = false;
        std::string address;
        Gate gate = Gate::ENET;
        int wrongCodes = 0;
    };
    // An opponent on its way to a player of this process.
    struct Ticket {
        std::string hostId;
        LobbyPlayer mover;  // as the other process knew it
        MessageKind asked = MessageKind::QUICK_MATCH;
        Clock::time_point deadline;
    };
    struct Arrival {
        std::string playerId;
        Clock::time_point deadline;
    };

    Player* _find(const std::string& playerId);
    // The player whose request came back, or nullptr when it went or cancelled meanwhile (a
    // cancelled one is idle again), and then the caller undoes what the board did.
    Player* _settle(const std::string& playerId);
    bool _mayAsk(Player& player);
    void _matchOrWait(Player& player, bool retry);
    void _openRoom(Player& player, int attempt, const std::string& code = {});
    void _joinRoom(Player& player, const std::string& code);
    void _invite(Player& player, const std::string& name, bool announce);
    void _acceptInvitation(Player& player);
    void _claim(const std::string& playerId, const std::string& replacing, std::optional<Ticket> ticket);
    void _admit(const std::string& playerId, const std::string& ticket);
    void _welcomed(Player& player, std::optional<Ticket> ticket);
    // The board paired the mover with an opponent who waited: the match starts here, on the
    // opponent's process, or across processes when the mover cannot go there.
    void _meet(Player& mover, const LobbyPlayer& opponent);
    void _pairHere(Player& waited, Player& came);
    // The board took this player for an opponent who went meanwhile: it waits again.
    void _handBack(const LobbyPlayer& player);
    void _waitAgain(Player& player);
    void _stopWaiting(Player& player);
    void _refuse(const Player& player, RefusalReason reason);
    void _deliver(const LobbyNote& note);
    void _handover(const LobbyNote& note);
    void _post(const LobbyPlayer& to, LobbyNote note);
    void _invited(const LobbyPlayer& invitee, const LobbyPlayer& inviter, int openInvitations);
    // This player ends the match: the partner is told.
    void _leaveMatch(Player& player, LeaveReason reason);
    // The partner ended it: this player is told.
    void _endMatch(Player& player, LeaveReason reason);
    void _heartbeat();
    void _boardLost();
    void _boardBack(bool restarted);
    void _checkRemotePartners();
    void _expireTickets();
    // Reaches grow while players wait: those queued here look again.
    void _retryQueued();
    bool _isBehind() const;
    void _noteFailure(BoardWorker::Failure failure);

    BoardWorker& _worker;
    ProcessEntry _self;
    Send _send;
    Drop _drop;
    std::unordered_map<std::string, Player> _players;
    std::unordered_map<std::string, Ticket> _tickets;    // by ticket bytes
    std::unordered_map<std::string, Arrival> _arrivals;  // by ticket bytes
    std::vector<ProcessEntry> _directory;
    // Players refused while the board was away, whose entries there are cleared once it is back.
    std::vector<std::pair<LobbyPlayer, std::string>> _leftOnBoard;  // player, room code
    Clock::time_point _nextHeartbeat{};
    bool _heartbeatPending = false;
    bool _boardDown = false;
    bool _wasBehind = false;
    int _epoch = -1;
};

}  // namespace lobby
