// MatchBoard: the state every lobby process shares (names, waiting queue, rooms, invitations, the
// directory of live processes) and the notes they pass each other.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lobby/LobbyPlayer.h"
#include "lobby/ProcessEntry.h"

namespace lobby {

// Why a board operation did not happen: the shared state does not answer (gone, paused, or the
// connection broke), or it answered with a refusal (a write it had no memory for). Either way only
// that one operation fails; the caller refuses the request it served.
class BoardFailure : public std::runtime_error {
public:
    BoardFailure(const std::string& what, bool unavailable)
        : std::runtime_error(what), _unavailable(unavailable) {}
    bool isUnavailable() const { return _unavailable; }

private:
    bool _unavailable;
};

// Every operation that decides who plays whom is atomic across all processes sharing the board, so
// no player is ever handed to two opponents. Operations may throw BoardFailure.
class MatchBoard {
public:
    struct Invitation {
        LobbyPlayer invitee;
        int openInvitations = 0;  // the invitee's, after the change
    };

    virtual ~MatchBoard() = default;

    // False when a player of that name is online (on a process that is still alive), unless it is
    // the entry of the player id replacing (a player who moves to another process keeps its name).
    virtual bool claimName(const LobbyPlayer& player, const std::string& replacing = {}) = 0;
    // Frees the name and drops the invitations addressed to the player.
    virtual void releaseName(const LobbyPlayer& player) = 0;

    // Quick match pairs players whose levels lie within reach of each other; the reach grows with
    // the time the longer-waiting of the two has waited, so nobody waits forever for an equal.
    static constexpr int BASE_LEVEL_REACH = 3;
    static constexpr int REACH_GROWTH_MS = 10000;  // one level more per this much waiting
    static int levelReach(int64_t waitedMs) {
        return BASE_LEVEL_REACH + static_cast<int>(waitedMs / REACH_GROWTH_MS);
    }

    // Takes the best waiting opponent within reach (nearest level first, then longest waiting) off
    // the queue, or puts the player in the queue and returns nothing. With retry, a player already
    // queued looks again with its grown reach and keeps its place; one no longer queued (taken by
    // an opponent meanwhile) is left alone.
    virtual std::optional<LobbyPlayer> matchOrWait(const LobbyPlayer& player, bool retry = false) = 0;
    virtual void stopWaiting(const LobbyPlayer& player) = 0;

    // False when the code is in use.
    virtual bool openRoom(const std::string& code, const LobbyPlayer& owner) = 0;
    // The owner of the room, which is closed by this.
    virtual std::optional<LobbyPlayer> takeRoom(const std::string& code) = 0;
    virtual void closeRoom(const std::string& code, const LobbyPlayer& owner) = 0;

    // Nothing when nobody of that name is online, or it is the inviter.
    virtual std::optional<Invitation> invite(const std::string& inviteeName, const LobbyPlayer& inviter) = 0;
    // The longest-waiting inviter who still waits for this player.
    virtual std::optional<LobbyPlayer> takeInvitation(const LobbyPlayer& invitee) = 0;
    // Nothing when the inviter had no invitation open.
    virtual std::optional<Invitation> withdrawInvitation(const LobbyPlayer& inviter) = 0;
    virtual int openInvitations(const LobbyPlayer& invitee) = 0;

    // Hands a note to another process.
    virtual void post(const std::string& process, const LobbyNote& note) = 0;
    // The notes that reached this process from others since the last call.
    virtual std::vector<LobbyNote> collect() = 0;
    // A descriptor that becomes readable when notes arrive from elsewhere, or -1.
    virtual int noteDescriptor() const { return -1; }

    // Called about once a second: says this process is alive and how full it is, and returns every
    // live process (this one included). One write and one read a process, whatever their number.
    virtual std::vector<ProcessEntry> heartbeat(const ProcessEntry& self) = 0;
    // Counts the times the shared state was reached anew after it had been lost; what it held
    // about this process's players may be gone then.
    virtual int connectionEpoch() const { return 0; }
};

}  // namespace lobby
