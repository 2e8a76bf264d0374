// MemoryMatchBoard: the shared state of a lobby that runs as one process.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>

#include "lobby/MatchBoard.h"

namespace lobby {

// Implements the board for a single process, with the containers below as its only state. Several
// of them are paired: _queue holds the waiting players in order while _queued finds a player's
// place by id, and _invitations lists the inviters per invitee while _inviting leads from an
// inviter back to the invitee. A method that changes one side has to keep the other in step.
class MemoryMatchBoard : public MatchBoard {
public:
    using Clock = std::function<int64_t()>;  // milliseconds on a steady clock

    // The clock can be replaced, which lets a caller control how long players appear to have
    // waited.
    explicit MemoryMatchBoard(std::string process, Clock clock = _steadyMilliseconds);

    bool claimName(const LobbyPlayer& player, const std::string& replacing = {}) override;
    void releaseName(const LobbyPlayer& player) override;
    std::optional<LobbyPlayer> matchOrWait(const LobbyPlayer& player, bool retry = false) override;
    void stopWaiting(const LobbyPlayer& player) override;
    bool openRoom(const std::string& code, const LobbyPlayer& owner) override;
    std::optional<LobbyPlayer> takeRoom(const std::string& code) override;
    void closeRoom(const std::string& code, const LobbyPlayer& owner) override;
    std::optional<Invitation> invite(const std::string& inviteeName, const LobbyPlayer& inviter) override;
    std::optional<LobbyPlayer> takeInvitation(const LobbyPlayer& invitee) override;
    std::optional<Invitation> withdrawInvitation(const LobbyPlayer& inviter) override;
    int openInvitations(const LobbyPlayer& invitee) override;
    void post(const std::string& process, const LobbyNote& note) override;
    std::vector<LobbyNote> collect() override;
    std::vector<ProcessEntry> heartbeat(const ProcessEntry& self) override;

private:
    // Queue order: by level, then by arrival.
    using QueueKey = std::pair<uint16_t, uint64_t>;
    struct Waiting {
        LobbyPlayer player;
        // Clock reading at the first request; retries carry it over.
        int64_t since = 0;
    };

    static int64_t _steadyMilliseconds();
    std::optional<LobbyPlayer> _take(const LobbyPlayer& player, int64_t since);

    std::string _process;
    Clock _clock;
    std::unordered_map<std::string, LobbyPlayer> _names;
    // The ordering lets lower_bound({level, 0}) find the longest-waiting player of a level.
    std::map<QueueKey, Waiting> _queue;
    std::unordered_map<std::string, QueueKey> _queued;
    // Grows with each new request and not on retries, so keys stay unique even within one level.
    uint64_t _arrivals = 0;
    std::unordered_map<std::string, LobbyPlayer> _rooms;
    std::unordered_map<std::string, std::deque<LobbyPlayer>> _invitations;  // by invitee id
    std::unordered_map<std::string, LobbyPlayer> _inviting;                 // inviter id → invitee
    std::vector<LobbyNote> _notes;
};

}  // namespace lobby
