// SendBudget: the bytes the lobby holds for its peers that they have not taken yet, per peer and in all.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetPacket ENetPacket;

namespace lobby {

// ENet keeps every reliable packet until the peer acknowledges it, and a peer that reads slowly
// acknowledges little: without a bound, one honest-looking partner relaying at its rate limit makes
// the lobby hold megabytes for a reader that never catches up. Each packet is counted from its
// queueing until ENet frees it (delivered and acknowledged, or dropped with its peer). What the
// game repeats is dropped while the reader's queue is over its bound; what must arrive is queued
// still, but a reader whose queue stays over the bound, goes beyond twice the bound, or would take
// the process over its total, is to be let go. A connection that is not an ENet peer (a WebSocket)
// counts the same way under its own key: its owner asks before it queues a message and reports
// what was written.
class SendBudget {
public:
    struct Limits {
        size_t perPeerBytes = 256 * 1024;
        size_t totalBytes = 32 * 1024 * 1024;
        int overForMs = 2000;
    };
    enum class Outcome { QUEUED, DROPPED, LET_GO };
    using Clock = std::chrono::steady_clock;

    explicit SendBudget(Limits limits) : _limits(limits) {}

    // One slot per peer of the host; several hosts serving one process (see HostShards) share one
    // budget, and its total.
    void attach(ENetHost* host);
    // Queues the packet on the peer's channel when the budget allows; otherwise destroys it.
    Outcome send(ENetPeer* peer, uint8_t channel, ENetPacket* packet, Clock::time_point now);
    // Whether the peer's queue has been over its bound for longer than allowed.
    bool isStuck(const ENetPeer* peer, Clock::time_point now);

    size_t queuedBytes(const ENetPeer* peer) const { return _slotOf(peer).bytes; }
    size_t totalBytes() const { return _total; }

    // The same for a connection known by its key: QUEUED when the bytes (counted from now on) may
    // be queued, DROPPED or LET_GO when not.
    Outcome queue(uint64_t key, size_t bytes, bool reliable, Clock::time_point now);
    // Its owner wrote out this much of what was queued.
    void written(uint64_t key, size_t bytes);
    bool isStuck(uint64_t key, Clock::time_point now);
    // The connection is gone, and what it had queued with it.
    void forget(uint64_t key);

private:
    struct Slot {
        SendBudget* budget = nullptr;
        size_t bytes = 0;
        Clock::time_point overSince{};
        bool over = false;
    };
    // Whether the slot may take this much more now; counts it when it may.
    Outcome _admit(Slot& slot, size_t cost, bool reliable, Clock::time_point now);
    bool _isStuck(Slot& slot, Clock::time_point now) const;
    static void _released(ENetPacket* packet);
    Slot& _slotOf(const ENetPeer* peer);
    const Slot& _slotOf(const ENetPeer* peer) const;

    struct Budgeted {
        ENetHost* host = nullptr;
        // Never resized once attached: packets point at their slot.
        std::unique_ptr<Slot[]> slots;
    };

    Limits _limits;
    std::vector<Budgeted> _hosts;
    std::unordered_map<uint64_t, Slot> _keyed;
    size_t _total = 0;
};

}  // namespace lobby
