// Matchmaker: what the lobby does for the players connected to this process.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "lobby/LobbyPlayer.h"
#include "lobby/MatchBoard.h"
#include "lobby/protocol/LobbyMessage.h"

namespace lobby {

// A player is idle after the hello, waiting (in the queue, in a room or for an invitee) after asking
// for an opponent, paired once matched. Only a paired player's RELAY messages go anywhere, and only
// to the partner; the partner's process checks the sender again before passing a message on. The
// board decides every pairing, so two processes never hand out the same player.
class Matchmaker {
public:
    using Send = std::function<void(const std::string& playerId, const LobbyMessage& message)>;
    // A player sending too many wrong room codes is guessing: the server lets it go.
    static constexpr int MAX_WRONG_CODES = 5;
    static constexpr int ROOM_CODE_ATTEMPTS = 8;
    static constexpr auto LIVENESS_INTERVAL = std::chrono::seconds(1);

    Matchmaker(MatchBoard& board, std::string process, Send send);

    const std::string& process() const { return _process; }

    // After a valid hello: nothing on success (WELCOME sent), else the reason to refuse.
    std::optional<RefusalReason> join(const std::string& playerId, const std::string& name, uint16_t level);
    // A request from a player that joined; false when the player should be disconnected.
    bool handle(const std::string& playerId, const LobbyMessage& message);
    // The player is gone; a partner learns why.
    void leave(const std::string& playerId, LeaveReason reason);
    // Delivers the notes that arrived and, about once a second, ends matches whose partner's process
    // went away and lets queued players look again.
    void poll();

    size_t playerCount() const { return _players.size(); }

private:
    enum class State { IDLE, QUEUED, IN_ROOM, INVITING, PAIRED };
    struct Player {
        LobbyPlayer self;
        State state = State::IDLE;
        std::optional<LobbyPlayer> partner;
        std::string roomCode;
        int wrongCodes = 0;
    };

    void _stopWaiting(Player& player);
    void _pair(Player& player, const LobbyPlayer& opponent);
    void _refuse(const Player& player, RefusalReason reason);
    void _deliver(const LobbyNote& note);
    void _post(const LobbyPlayer& to, LobbyNote note);
    // This player ends the match: the partner is told.
    void _leaveMatch(Player& player, LeaveReason reason);
    // The partner ended it: this player is told.
    void _endMatch(Player& player, LeaveReason reason);
    void _checkRemotePartners();
    // Reaches grow while players wait: those queued here look again.
    void _retryQueued();

    MatchBoard& _board;
    std::string _process;
    Send _send;
    std::unordered_map<std::string, Player> _players;
    std::chrono::steady_clock::time_point _nextLivenessCheck{};
};

}  // namespace lobby
