// HandshakeGuard: bounds the ENet handshakes listening hosts have begun that nobody completed.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetEvent ENetEvent;
typedef struct _ENetPeer ENetPeer;

namespace lobby {

// A connect datagram costs a sender nothing and makes ENet keep a peer slot and resend its answer
// for up to 30 s, so anyone can fill every slot with forged connects. The guard sees each datagram
// before ENet does (ENet's intercept): a connect from a source (address and port) or an address
// that has as many handshakes open as it may, or when the host has as many open in all, is dropped
// unanswered; a handshake open longer than its deadline is let go. A real client completes its
// handshake within a round trip or two, and starts afresh with its next connect if it was let go.
// Several hosts serving one process (see HostShards) share one guard, and its counts.
class HandshakeGuard {
public:
    struct Limits {
        int perSource = 2;
        int perAddress = 32;
        int total = 256;
        int deadlineMs = 3000;
    };

    explicit HandshakeGuard(Limits limits);
    ~HandshakeGuard();
    HandshakeGuard(const HandshakeGuard&) = delete;
    HandshakeGuard& operator=(const HandshakeGuard&) = delete;

    // Guards this host from now on, counted with the others attached; the guard must outlive the
    // hosts' use.
    void attach(ENetHost* host);
    // Lets go the handshakes past their deadline and counts the open ones again (at most every
    // COUNT_INTERVAL_MS; connects admitted in between are counted as they come); call every round.
    static constexpr uint32_t COUNT_INTERVAL_MS = 20;
    void expire();

    // The peer's handshake is complete (ENet reported it connected): it no longer counts.
    void completed(const ENetPeer* peer);

    int openHandshakes() const { return _total; }

private:
    // Whether ENet may take this connect.
    bool _admit(uint32_t address, uint16_t port);
    static int _intercept(ENetHost* host, ENetEvent* event);

    struct Guarded {
        ENetHost* host = nullptr;
        std::vector<uint32_t> openSince;  // per peer slot: when its handshake began (ms), or 0
    };

    Limits _limits;
    std::vector<Guarded> _hosts;
    std::unordered_map<uint64_t, int> _bySource;
    std::unordered_map<uint32_t, int> _byAddress;
    int _total = 0;
    uint32_t _lastCount = 0;
};

}  // namespace lobby
