// SendBudget: the bytes the lobby holds for its peers that they have not taken yet, per peer and in all.
#include "lobby/SendBudget.h"

#include <enet/enet.h>

#include <algorithm>
#include <utility>

namespace lobby {

namespace {

// What ENet keeps beside a packet's bytes (the packet, its command, list links), roughly.
constexpr size_t PACKET_OVERHEAD = 128;

size_t _cost(const ENetPacket* packet) {
    return packet->dataLength + PACKET_OVERHEAD;
}

}  // namespace

void SendBudget::attach(ENetHost* host) {
    Budgeted budgeted{host, std::make_unique<Slot[]>(host->peerCount)};
    for (size_t i = 0; i < host->peerCount; ++i) budgeted.slots[i].budget = this;
    _hosts.push_back(std::move(budgeted));
}

SendBudget::Slot& SendBudget::_slotOf(const ENetPeer* peer) {
    return const_cast<Slot&>(std::as_const(*this)._slotOf(peer));
}

const SendBudget::Slot& SendBudget::_slotOf(const ENetPeer* peer) const {
    // A handful of hosts at most: a walk is the quickest look-up.
    const auto budgeted = std::find_if(_hosts.begin(), _hosts.end(), [&](const Budgeted& candidate) {
        return candidate.host == peer->host;
    });
    return budgeted->slots[static_cast<size_t>(peer - budgeted->host->peers)];
}

void SendBudget::_released(ENetPacket* packet) {
    Slot& slot = *static_cast<Slot*>(packet->userData);
    const size_t cost = _cost(packet);
    slot.bytes -= cost;
    slot.budget->_total -= cost;
}

SendBudget::Outcome SendBudget::_admit(Slot& slot, size_t cost, bool reliable, Clock::time_point now) {
    const bool overPeer = slot.bytes + cost > _limits.perPeerBytes;
    const bool overTotal = _total + cost > _limits.totalBytes;
    if (overPeer && !slot.over) slot.overSince = now;
    slot.over = overPeer;
    // The next update repairs what this one would have carried.
    if (!reliable && (overPeer || overTotal)) return Outcome::DROPPED;
    if (reliable && (overTotal || slot.bytes + cost > 2 * _limits.perPeerBytes)) return Outcome::LET_GO;
    slot.bytes += cost;
    _total += cost;
    return Outcome::QUEUED;
}

SendBudget::Outcome SendBudget::send(ENetPeer* peer, uint8_t channel, ENetPacket* packet,
                                     Clock::time_point now) {
    Slot& slot = _slotOf(peer);
    const Outcome outcome =
        _admit(slot, _cost(packet), (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0, now);
    if (outcome != Outcome::QUEUED) {
        enet_packet_destroy(packet);
        return outcome;
    }
    packet->userData = &slot;
    packet->freeCallback = _released;
    if (enet_peer_send(peer, channel, packet) < 0) enet_packet_destroy(packet);
    return Outcome::QUEUED;
}

bool SendBudget::_isStuck(Slot& slot, Clock::time_point now) const {
    // Caught up: the next time over the bound starts a new count.
    if (slot.bytes <= _limits.perPeerBytes) slot.over = false;
    return slot.over && now - slot.overSince > std::chrono::milliseconds(_limits.overForMs);
}

bool SendBudget::isStuck(const ENetPeer* peer, Clock::time_point now) {
    return _isStuck(_slotOf(peer), now);
}

SendBudget::Outcome SendBudget::queue(uint64_t key, size_t bytes, bool reliable, Clock::time_point now) {
    return _admit(_keyed[key], bytes, reliable, now);
}

void SendBudget::written(uint64_t key, size_t bytes) {
    const auto found = _keyed.find(key);
    if (found == _keyed.end()) return;
    const size_t taken = std::min(bytes, found->second.bytes);
    found->second.bytes -= taken;
    _total -= taken;
}

bool SendBudget::isStuck(uint64_t key, Clock::time_point now) {
    const auto found = _keyed.find(key);
    return found != _keyed.end() && _isStuck(found->second, now);
}

void SendBudget::forget(uint64_t key) {
    const auto found = _keyed.find(key);
    if (found == _keyed.end()) return;
    _total -= found->second.bytes;
    _keyed.erase(found);
}

}  // namespace lobby
