// HandshakeGuard: bounds the ENet handshakes listening hosts have begun that nobody completed.
#include "lobby/protocol/HandshakeGuard.h"

#include <enet/enet.h>

#include <mutex>

namespace lobby {

namespace {

// ENet's intercept carries no pointer of ours: the guards are found by their host.
std::mutex guardsMutex;
std::unordered_map<ENetHost*, HandshakeGuard*> guards;

bool _isHandshaking(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT;
}

// The key of a source: its address and port.
uint64_t _source(uint32_t address, uint16_t port) {
    return (uint64_t{address} << 16) | port;
}

}  // namespace

HandshakeGuard::HandshakeGuard(Limits limits) : _limits(limits) {}

HandshakeGuard::~HandshakeGuard() {
    // The hosts may be gone already: only the guard's entries go.
    std::lock_guard lock(guardsMutex);
    for (const Guarded& guarded : _hosts) guards.erase(guarded.host);
}

void HandshakeGuard::attach(ENetHost* host) {
    _hosts.push_back({host, std::vector<uint32_t>(host->peerCount, 0)});
    {
        std::lock_guard lock(guardsMutex);
        guards[host] = this;
    }
    host->intercept = _intercept;
}

int HandshakeGuard::_intercept(ENetHost* host, ENetEvent*) {
    HandshakeGuard* guard = nullptr;
    {
        std::lock_guard lock(guardsMutex);
        const auto found = guards.find(host);
        if (found != guards.end()) guard = found->second;
    }
    // The header: peer id with flags, the sent time when flagged, the sum when the host sums.
    const uint8_t* data = host->receivedData;
    const size_t size = host->receivedDataLength;
    if (!guard || size < 2) return 0;
    // In network order, high byte first, on any host.
    const auto field = static_cast<enet_uint16>((data[0] << 8) | data[1]);
    const int peerId = field & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID || (field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) return 0;
    const size_t headerSize =
        ((field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2) + (host->checksum ? sizeof(enet_uint32) : 0);
    if (size <= headerSize ||
        (data[headerSize] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
        return 0;
    // 1: taken care of (dropped); 0: ENet goes on with it.
    return guard->_admit(host->receivedAddress.host, host->receivedAddress.port) ? 0 : 1;
}

bool HandshakeGuard::_admit(uint32_t address, uint16_t port) {
    int& fromSource = _bySource[_source(address, port)];
    int& fromAddress = _byAddress[address];
    if (fromSource >= _limits.perSource || fromAddress >= _limits.perAddress || _total >= _limits.total)
        return false;
    // Counted at once, so that a burst within one round is bounded too, and uncounted when it
    // completes; a connect ENet takes as a resend of an open handshake, or refuses, is counted
    // only until the next count.
    ++fromSource;
    ++fromAddress;
    ++_total;
    return true;
}

void HandshakeGuard::completed(const ENetPeer* peer) {
    const auto lower = [](int& count) { count = count > 0 ? count - 1 : 0; };
    lower(_bySource[_source(peer->address.host, peer->address.port)]);
    lower(_byAddress[peer->address.host]);
    lower(_total);
}

void HandshakeGuard::expire() {
    if (_hosts.empty()) return;
    // Never 0, which marks a slot without a handshake.
    const uint32_t now = enet_time_get() | 1u;
    if (now - _lastCount < COUNT_INTERVAL_MS) return;
    _lastCount = now;
    _bySource.clear();
    _byAddress.clear();
    _total = 0;
    for (Guarded& guarded : _hosts) {
        for (size_t i = 0; i < guarded.host->peerCount; ++i) {
            ENetPeer& peer = guarded.host->peers[i];
            uint32_t& openSince = guarded.openSince[i];
            if (!_isHandshaking(peer)) {
                openSince = 0;
                continue;
            }
            if (openSince == 0) openSince = now;
            if (now - openSince > static_cast<uint32_t>(_limits.deadlineMs)) {
                // Without a word: the sender of a forged connect would not hear it, a real one
                // connects afresh.
                enet_peer_reset(&peer);
                openSince = 0;
                continue;
            }
            ++_bySource[_source(peer.address.host, peer.address.port)];
            ++_byAddress[peer.address.host];
            ++_total;
        }
    }
}

}  // namespace lobby
