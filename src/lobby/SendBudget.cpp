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

SendBudget::Outcome SendBudget::send(ENetPeer* peer, uint8_t channel, ENetPacket* packet,
                                     Clock::time_point now) {
    Slot& slot = _slotOf(peer);
    const size_t cost = _cost(packet);
    const bool reliable = (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
    const bool overPeer = slot.bytes + cost > _limits.perPeerBytes;
    const bool overTotal = _total + cost > _limits.totalBytes;
    if (overPeer && !slot.over) slot.overSince = now;
    slot.over = overPeer;
    if (!reliable && (overPeer || overTotal)) {
        // The next update repairs what this one would have carried.
        enet_packet_destroy(packet);
        return Outcome::DROPPED;
    }
    if (reliable && (overTotal || slot.bytes + cost > 2 * _limits.perPeerBytes)) {
        enet_packet_destroy(packet);
        return Outcome::LET_GO;
    }
    slot.bytes += cost;
    _total += cost;
    packet->userData = &slot;
    packet->freeCallback = _released;
    if (enet_peer_send(peer, channel, packet) < 0) enet_packet_destroy(packet);
    return Outcome::QUEUED;
}

bool SendBudget::isStuck(const ENetPeer* peer, Clock::time_point now) {
    Slot& slot = _slotOf(peer);
    // Caught up: the next time over the bound starts a new count.
    if (slot.bytes <= _limits.perPeerBytes) slot.over = false;
    return slot.over && now - slot.overSince > std::chrono::milliseconds(_limits.overForMs);
}

}  // namespace lobby
