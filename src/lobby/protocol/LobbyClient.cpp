// LobbyClient: one player's ENet connection to the match service, driven by its owner's thread.
#include "lobby/protocol/LobbyClient.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace lobby {

namespace {

using Clock = std::chrono::steady_clock;

// disconnect(), and so the destructor, can hold its caller for about this long when the lobby does
// not confirm.
constexpr int DISCONNECT_WAIT_MS = 200;
// ENet resends and pings only between waits: one long wait would keep a lost connect or message
// from being sent again until it ends.
constexpr int SERVICE_SLICE_MS = 10;

// Whole milliseconds, rounded down: 0.9 ms left already counts as 0. The clamp matters because
// _slice() turns the result into an unsigned wait, where a negative number would become a very
// long one.
int _remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// With 25 ms left the successive waits are about 10, 10 and 5 ms; past the deadline it is 0, which
// makes ENet poll without waiting.
enet_uint32 _slice(Clock::time_point deadline) {
    return static_cast<enet_uint32>(std::min(_remainingMs(deadline), SERVICE_SLICE_MS));
}

}  // namespace

// The result of the first call is kept, so a failed start-up is not tried again and later callers
// get false too. Threads that arrive during the first call wait in call_once until ready is set.
bool initialiseEnet() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = enet_initialize() == 0; });
    return ready;
}

void checksumPackets(ENetHost* host) {
    host->checksum = enet_crc32;
}

// ENet lowers the share of unreliable packets it sends by the deceleration; at 0 that share stays
// where it starts, at all of them. ENet also passes this setting on to the other end of the
// connection.
void keepUnreliablePackets(ENetPeer* peer) {
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
}

// An invalid message encodes to no bytes and gives a null packet. Otherwise the caller owns the
// packet until enet_peer_send() accepts it.
LobbyPacket lobbyPacket(const ENetPeer* peer, const LobbyMessage& message) {
    const std::vector<uint8_t> bytes = message.encode();
    if (bytes.empty()) return {};
    const bool reliable = message.isReliable();
    LobbyPacket result;
    result.packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // Sending on a channel the peer did not open would be refused, so a sequenced RELAY falls back
    // to channel 0 there; it keeps its unreliable flag.
    result.channel = !reliable && peer->channelCount >= LOBBY_CHANNELS ? 1 : 0;
    return result;
}

bool sendOnPeer(ENetPeer* peer, const LobbyMessage& message) {
    const LobbyPacket sent = lobbyPacket(peer, message);
    if (!sent.packet) return false;
    // ENet takes the packet over only when it accepts it; after a refusal it is still ours to
    // destroy.
    if (enet_peer_send(peer, sent.channel, sent.packet) < 0) {
        enet_packet_destroy(sent.packet);
        return false;
    }
    return true;
}

LobbyClient::~LobbyClient() {
    disconnect();
}

// Blocks until the handshake completes or fails. An earlier connection is dropped first without a
// goodbye, along with whatever it had queued. On failure the client is left with neither host nor
// peer, so connect() can be called again.
bool LobbyClient::connect(const std::string& host, int port, int timeoutMs, const std::atomic<bool>* giveUp) {
    abandon();
    if (!initialiseEnet()) return false;
    ENetAddress address{};
    address.port = static_cast<enet_uint16>(port);
    if (enet_address_set_host(&address, host.c_str()) != 0) return false;
    _host = enet_host_create(nullptr, 1, LOBBY_CHANNELS, 0, 0);
    if (!_host) return false;
    // ENet refuses anything larger, in either direction: 6 + 32 + 4096 = 4134 bytes. This holds
    // for sendRaw() too.
    _host->maximumPacketSize = LobbyMessage::MAX_SIZE;
    // Must be set before the connect request goes out, since that datagram has to carry a checksum
    // as well.
    checksumPackets(_host);
    ENetPeer* peer = enet_host_connect(_host, &address, LOBBY_CHANNELS, 0);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ENetEvent event;
    while (peer) {
        const int result = enet_host_service(_host, &event, _slice(deadline));
        if (result > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
            // Set only now, so isConnected(), send() and receive() treat a handshake still under
            // way as no connection.
            _peer = peer;
            // The 0 keeps ENet's default limit. Unacknowledged reliable data ends the connection
            // after 3000 ms at the latest, and from 1500 ms on if the resend delay has grown past
            // that limit.
            enet_peer_timeout(_peer, 0, PEER_TIMEOUT_MS / 2, PEER_TIMEOUT_MS);
            keepUnreliablePackets(_peer);
            return true;
        }
        // Tested after the service call, so even a timeoutMs of 0 gets one poll.
        if (result < 0 || (result > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) ||
            _remainingMs(deadline) == 0 || (giveUp && *giveUp))
            break;
    }
    abandon();
    return false;
}

bool LobbyClient::send(const LobbyMessage& message) {
    if (!_peer) return false;
    if (message.kind != MessageKind::RELAY) return sendOnPeer(_peer, message);
    // The lobby's rate limit counts a relayed message when it was sent, by this stamp.
    LobbyMessage stamped = message;
    stamped.level = clockStamp();
    return sendOnPeer(_peer, stamped);
}

// The stamp starts again every 65536 ms, about 65 seconds: 70000 ms gives 4464. Two stamps can
// therefore be compared only by their 16-bit difference, not by which is larger.
uint16_t LobbyClient::clockStamp() {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    return static_cast<uint16_t>(now.count() & 0xFFFF);
}

bool LobbyClient::sendRaw(const std::vector<uint8_t>& bytes) {
    if (!_peer) return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return false;
    if (enet_peer_send(_peer, 0, packet) < 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void LobbyClient::flush() {
    if (_host) enet_host_flush(_host);
}

// A malformed packet does not end the wait; the loop goes on until a valid message, the deadline
// or the end of the connection. With a timeoutMs of 0 it still polls once.
std::optional<LobbyMessage> LobbyClient::receive(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ENetEvent event;
    while (_peer) {
        const int result = enet_host_service(_host, &event, _slice(deadline));
        if (result < 0 || (result > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)) {
            // Only the peer is forgotten here; the host stays until connect(), disconnect() or
            // abandon() destroys it.
            _peer = nullptr;
            break;
        }
        if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            std::optional<LobbyMessage> message =
                LobbyMessage::decode(event.packet->data, event.packet->dataLength);
            // The flags have to be read before the packet is destroyed.
            _lastReliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
            enet_packet_destroy(event.packet);
            if (message) return message;
        }
        if (_remainingMs(deadline) == 0) break;
    }
    return std::nullopt;
}

void LobbyClient::disconnect() {
    if (_peer) {
        // Later, not at once: the goodbye waits until the lobby has what was queued before it.
        enet_peer_disconnect_later(_peer, GOODBYE);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(DISCONNECT_WAIT_MS);
        ENetEvent event;
        // ENet sets the event type to NONE when nothing happened, so a result of 0 passes both
        // tests below and the loop goes on. Messages that arrive during the goodbye are ours to
        // destroy, and are dropped unread.
        while (_remainingMs(deadline) > 0 && enet_host_service(_host, &event, _slice(deadline)) >= 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
        }
    }
    abandon();
}

// The peer lives in the host's memory, so it is reset before the host is destroyed. Clearing both
// pointers lets this run repeatedly, as when the destructor follows an explicit disconnect().
void LobbyClient::abandon() {
    if (_peer) enet_peer_reset(_peer);
    _peer = nullptr;
    if (_host) enet_host_destroy(_host);
    _host = nullptr;
}

}  // namespace lobby
