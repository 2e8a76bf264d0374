// MatchBoard: the state every lobby process shares (names, waiting queue, rooms, invitations) and
// the notes they pass each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lobby/LobbyPlayer.h"

namespace lobby {

// Every operation that decides who plays whom is atomic across all processes sharing the board, so
// no player is ever handed to two opponents.
class MatchBoard {
public:
    struct Invitation {
        LobbyPlayer invitee;
        int openInvitations = 0;  // the invitee's, after the change
    };

    virtual ~MatchBoard() = default;

    // False when a player of that name is online (on a process that is still alive).
    virtual bool claimName(const LobbyPlayer& player) = 0;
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

    // Hands a note to the process it names (this one included).
    virtual void post(const std::string& process, const LobbyNote& note) = 0;
    // The notes that reached this process since the last call.
    virtual std::vector<LobbyNote> collect() = 0;
    // A descriptor that becomes readable when notes arrive from elsewhere, or -1.
    virtual int noteDescriptor() const { return -1; }

    // Whether a process still announces itself; called for partners on other processes.
    virtual bool isProcessAlive(const std::string& process) = 0;
    // Called about once a second: tells the others that this process is alive.
    virtual void keepAlive() = 0;
};

}  // namespace lobby
