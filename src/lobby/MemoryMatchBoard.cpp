// MemoryMatchBoard: the shared state of a lobby that runs as one process.
#include "lobby/MemoryMatchBoard.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace lobby {

// Keeps names, the level queue, rooms, invitations and notes in containers in memory, so a call is
// answered at once. A player enters the queue through matchOrWait and leaves it when _take picks
// it for someone else or stopWaiting removes it; _queue and _queued must change together. Rooms
// and invitations disappear as they are taken, and notes pile up in post until collect empties
// them. Nothing here locks, so calls must not overlap.
MemoryMatchBoard::MemoryMatchBoard(std::string process, Clock clock)
    : _process(std::move(process)), _clock(std::move(clock)) {}

int64_t MemoryMatchBoard::_steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A name that is already held passes on only when the caller gives the present holder's id in
// replacing; an empty replacing never takes over.
bool MemoryMatchBoard::claimName(const LobbyPlayer& player, const std::string& replacing) {
    const auto [entry, claimed] = _names.emplace(player.name, player);
    if (claimed) return true;
    if (replacing.empty() || entry->second.id != replacing) return false;
    entry->second = player;
    return true;
}

// The id check matters after a takeover: when the earlier holder releases late, the name stays
// with the new one.
void MemoryMatchBoard::releaseName(const LobbyPlayer& player) {
    const auto found = _names.find(player.name);
    if (found != _names.end() && found->second.id == player.id) _names.erase(found);
    _invitations.erase(player.id);
}

// retry must agree with the queue: a first request from a queued player, or a retry from one no
// longer queued, changes nothing and returns nothing.
std::optional<LobbyPlayer> MemoryMatchBoard::matchOrWait(const LobbyPlayer& player, bool retry) {
    const auto queued = _queued.find(player.id);
    if (retry != (queued != _queued.end())) return std::nullopt;
    QueueKey key{player.level, _arrivals};
    int64_t since = _clock();
    if (retry) {
        key = queued->second;
        since = _queue.at(key).since;
        // The player's own entry has to go before _take looks, or the player could be matched with
        // itself.
        _queue.erase(key);
        _queued.erase(queued);
    } else {
        ++_arrivals;
    }
    if (auto opponent = _take(player, since)) return opponent;
    // A retry goes back under its old key and start time, so it keeps its place and its wait keeps
    // growing.
    _queue.emplace(key, Waiting{player, since});
    _queued[player.id] = key;
    return std::nullopt;
}

std::optional<LobbyPlayer> MemoryMatchBoard::_take(const LobbyPlayer& player, int64_t since) {
    const int64_t now = _clock();
    // The longest-waiting entry of the nearest level above (or at) and of the nearest level below.
    std::vector<std::map<QueueKey, Waiting>::iterator> candidates;
    const auto above = _queue.lower_bound({player.level, 0});
    if (above != _queue.end()) candidates.push_back(above);
    // Someone at the player's own level makes a look below needless. Otherwise, for level 10 with
    // (7,2), (7,5) and (12,4) waiting, above is (12,4), the entry before it is (7,5), and the
    // search from (7,0) finds (7,2), the earliest of that level.
    if (above != _queue.begin() && (above == _queue.end() || above->first.first != player.level))
        candidates.push_back(_queue.lower_bound({std::prev(above)->first.first, 0}));
    const auto distance = [&](const auto& entry) {
        return std::abs(int(entry->first.first) - int(player.level));
    };
    std::sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
        return distance(a) != distance(b) ? distance(a) < distance(b) : a->first.second < b->first.second;
    });
    for (const auto& candidate : candidates) {
        // The longer of the two waits sets the reach: at 10000, with starts of 9000 and 4000, it
        // is 6000 ms. A farther candidate who waited longer can thus pass where the nearer one did
        // not.
        const int64_t longestWait = now - std::min(since, candidate->second.since);
        if (distance(candidate) > levelReach(longestWait)) continue;
        // Copied first, because erasing the candidate destroys the entry it lives in.
        LobbyPlayer opponent = candidate->second.player;
        _queued.erase(opponent.id);
        _queue.erase(candidate);
        return opponent;
    }
    return std::nullopt;
}

void MemoryMatchBoard::stopWaiting(const LobbyPlayer& player) {
    const auto found = _queued.find(player.id);
    if (found == _queued.end()) return;
    _queue.erase(found->second);
    _queued.erase(found);
}

// False when the code is in use; the room already there keeps its owner.
bool MemoryMatchBoard::openRoom(const std::string& code, const LobbyPlayer& owner) {
    return _rooms.emplace(code, owner).second;
}

// Taking removes the room, so a code brings one player to its owner and then finds nothing.
std::optional<LobbyPlayer> MemoryMatchBoard::takeRoom(const std::string& code) {
    const auto found = _rooms.find(code);
    if (found == _rooms.end()) return std::nullopt;
    LobbyPlayer owner = found->second;
    _rooms.erase(found);
    return owner;
}

// The code may meanwhile belong to another owner's room, which must stay open.
void MemoryMatchBoard::closeRoom(const std::string& code, const LobbyPlayer& owner) {
    const auto found = _rooms.find(code);
    if (found != _rooms.end() && found->second.id == owner.id) _rooms.erase(found);
}

// Nothing comes back for a name nobody holds or for the inviter's own name. The count returned
// includes the new invitation.
std::optional<MatchBoard::Invitation> MemoryMatchBoard::invite(const std::string& inviteeName,
                                                               const LobbyPlayer& inviter) {
    const auto found = _names.find(inviteeName);
    if (found == _names.end() || found->second.id == inviter.id) return std::nullopt;
    auto& open = _invitations[found->second.id];
    open.push_back(inviter);
    _inviting[inviter.id] = found->second;
    return Invitation{found->second, static_cast<int>(open.size())};
}

// The oldest invitation goes first, and its inviter then has nothing left to withdraw.
std::optional<LobbyPlayer> MemoryMatchBoard::takeInvitation(const LobbyPlayer& invitee) {
    const auto found = _invitations.find(invitee.id);
    if (found == _invitations.end() || found->second.empty()) return std::nullopt;
    LobbyPlayer inviter = found->second.front();
    found->second.pop_front();
    _inviting.erase(inviter.id);
    return inviter;
}

std::optional<MatchBoard::Invitation> MemoryMatchBoard::withdrawInvitation(const LobbyPlayer& inviter) {
    const auto found = _inviting.find(inviter.id);
    if (found == _inviting.end()) return std::nullopt;
    const LobbyPlayer invitee = found->second;
    _inviting.erase(found);
    auto& open = _invitations[invitee.id];
    std::erase_if(open, [&](const LobbyPlayer& entry) { return entry.id == inviter.id; });
    return Invitation{invitee, static_cast<int>(open.size())};
}

int MemoryMatchBoard::openInvitations(const LobbyPlayer& invitee) {
    const auto found = _invitations.find(invitee.id);
    return found == _invitations.end() ? 0 : static_cast<int>(found->second.size());
}

// Notes for another process id are dropped, since this board has no other process to reach.
void MemoryMatchBoard::post(const std::string& process, const LobbyNote& note) {
    if (process == _process) _notes.push_back(note);
}

// Leaves an empty list behind, so a note is handed out once.
std::vector<LobbyNote> MemoryMatchBoard::collect() {
    return std::exchange(_notes, {});
}

std::vector<ProcessEntry> MemoryMatchBoard::heartbeat(const ProcessEntry& self) {
    return {self};
}

}  // namespace lobby
