// EnetMultiplayerLink: the two-player connection between two desktop hosts over UDP (ENet).
#include "host/desktop/EnetMultiplayerLink.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string_view>
#include <utility>

#include "engine/base/Log.h"
#include "host/common/MessageFrame.h"
#include "host/desktop/HostOptions.h"
#include "host/desktop/ThrottledLog.h"
#include "lobby/protocol/HandshakeGuard.h"
#include "lobby/protocol/LobbyClient.h"
#include "util/Base64.h"

namespace desktop {

namespace {

constexpr int SERVICE_WAIT_MS = 5;
// Long enough for several resends of the last packets over a poor connection; the goodbye runs on
// the network thread, so the game does not wait for it.
constexpr int DISCONNECT_WAIT_MS = 15000;
// When the program ends, the goodbye gets this long.
constexpr int SHUTDOWN_DISCONNECT_WAIT_MS = 300;
// Channel 0 carries what must arrive, once and in order; channel 1 what the game repeats anyway.
constexpr enet_uint8 RELIABLE_CHANNEL = 0;
constexpr enet_uint8 UNRELIABLE_CHANNEL = 1;
constexpr size_t NUM_CHANNELS = 2;
// ENet gives up on a reliable packet after this many doublings of its resend time; high, so that
// only the time limits end a link over a poor connection.
constexpr enet_uint32 RESEND_LIMIT = 1024;

using Clock = std::chrono::steady_clock;

void _sendFrame(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool reliable) {
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet && enet_peer_send(peer, reliable ? RELIABLE_CHANNEL : UNRELIABLE_CHANNEL, packet) < 0)
        enet_packet_destroy(packet);
}

Clock::time_point _after(int milliseconds) {
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

}  // namespace

EnetMultiplayerLink::EnetMultiplayerLink(HostEventSink sink, std::string playerName)
    : _sink(std::move(sink)),
      _playerName(MessageFrame::isValidPlayerName(playerName) ? std::move(playerName)
                                                              : HostOptions::DEFAULT_PLAYER_NAME) {}

EnetMultiplayerLink::~EnetMultiplayerLink() {
    _shuttingDown = true;
    stop("");
    waitUntilEnded();
}

void EnetMultiplayerLink::waitUntilEnded() {
    if (_thread.joinable()) _thread.join();
}

bool EnetMultiplayerLink::listen(int port) {
    if (_state != State::IDLE || !lobby::initialiseEnet()) return false;
    // A link that ended may still be saying goodbye on the port.
    waitUntilEnded();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    ENetHost* host = enet_host_create(&address, LISTENING_SLOTS, NUM_CHANNELS, 0, 0);
    if (!host) {
        engine::log("EnetMultiplayerLink: cannot listen on UDP port %d", port);
        _report("failure", "");
        return false;
    }
    ENetAddress bound{};
    _localPort = enet_socket_get_address(host->socket, &bound) == 0 ? bound.port : port;
    return _start(host, true, "", 0);
}

bool EnetMultiplayerLink::connect(const std::string& peerHost, int port) {
    if (_state != State::IDLE || !lobby::initialiseEnet()) return false;
    waitUntilEnded();
    ENetHost* host = enet_host_create(nullptr, 1, NUM_CHANNELS, 0, 0);
    if (!host) {
        engine::log("EnetMultiplayerLink: cannot open a UDP socket");
        _report("failure", "");
        return false;
    }
    _localPort = 0;
    return _start(host, false, peerHost, port);
}

bool EnetMultiplayerLink::_start(ENetHost* host, bool listening, const std::string& peerHost, int peerPort) {
    // The peer decides what it sends; these bounds keep it from making us buffer more than a frame.
    host->maximumPacketSize = MessageFrame::MAX_FRAME_SIZE;
    host->maximumWaitingData = 8 * MessageFrame::MAX_FRAME_SIZE;
    lobby::checksumPackets(host);
    {
        std::lock_guard lock(_outgoingMutex);
        _outgoing.clear();
    }
    _stopping = false;
    _ended = false;
    _state = State::WAITING;
    _thread = std::thread(&EnetMultiplayerLink::_run, this, host, listening, peerHost, peerPort);
    return true;
}

void EnetMultiplayerLink::stop(const std::string& reason) {
    // The network thread says goodbye on its own; the next link or the destructor waits for it.
    _stopping = true;
    _state = State::IDLE;
    if (!_ended.exchange(true) && !reason.empty()) _report(reason, "");
}

bool EnetMultiplayerLink::send(const std::string& name, const std::vector<uint8_t>& payload) {
    if (_state != State::CONNECTED) return false;
    std::vector<uint8_t> bytes = MessageFrame::message(name, payload).encode();
    if (bytes.empty()) {
        engine::log("EnetMultiplayerLink: message %s not sent (bad name or %zu bytes)", name.c_str(),
                    payload.size());
        return false;
    }
    std::lock_guard lock(_outgoingMutex);
    if (_outgoing.size() >= MAX_QUEUED_FRAMES) return false;
    _outgoing.push_back({std::move(bytes), MessageFrame::isReliable(name)});
    return true;
}

void EnetMultiplayerLink::_deliver(const MessageFrame& frame) {
    const std::string_view bytes(reinterpret_cast<const char*>(frame.payload.data()), frame.payload.size());
    if (_sink) _sink("mpReceiveMessage", frame.name, Base64::encode(bytes), "");
}

void EnetMultiplayerLink::_report(const std::string& word, const std::string& message) {
    if (_sink) _sink("mpConnected", word, message, "");
}

void EnetMultiplayerLink::_sendQueued(ENetPeer* peer) {
    std::deque<OutgoingFrame> frames;
    {
        std::lock_guard lock(_outgoingMutex);
        frames.swap(_outgoing);
    }
    for (const OutgoingFrame& frame : frames) _sendFrame(peer, frame.bytes, frame.reliable);
}

void EnetMultiplayerLink::_run(ENetHost* host, bool listening, std::string peerHost, int peerPort) {
    ENetPeer* peer = nullptr;
    bool helloReceived = false;
    std::vector<MessageFrame> earlyFrames;
    // One open handshake per source, and never all slots: the last is the real peer's.
    const int strangerSlots = static_cast<int>(LISTENING_SLOTS) - 1;
    lobby::HandshakeGuard handshakes({1, strangerSlots, strangerSlots, CONNECT_ANSWER_TIMEOUT_MS});
    if (listening) handshakes.attach(host);
    ThrottledLog dropped("EnetMultiplayerLink: malformed or unexpected packets dropped");
    ThrottledLog unreadable("EnetMultiplayerLink: unreadable datagrams ignored");
    Clock::time_point connectDeadline = _after(CONNECT_TIMEOUT_MS);
    Clock::time_point helloDeadline = Clock::time_point::max();
    // Ends the thread's link with a final report (unless stop() is ending it).
    const auto finish = [&](const char* word) {
        _state = State::IDLE;
        if (!_ended.exchange(true)) _report(word, "");
        _stopping = true;
    };
    ENetAddress address{};
    // Over a poor line a handshake may fail on the way, and ENet resends its first packets ever
    // more slowly: the connecting side knocks afresh now and then until its own deadline.
    Clock::time_point knockDeadline = Clock::time_point::max();
    const auto knock = [&] {
        peer = enet_host_connect(host, &address, NUM_CHANNELS, 0);
        if (peer) enet_peer_timeout(peer, RESEND_LIMIT, PEER_TIMEOUT_MS / 2, PEER_TIMEOUT_MS);
        knockDeadline = _after(KNOCK_INTERVAL_MS);
        return peer != nullptr;
    };
    const auto mayKnockAgain = [&] {
        return !listening && !helloReceived && Clock::now() < connectDeadline && knock();
    };
    if (!listening) {
        address.port = static_cast<enet_uint16>(peerPort);
        if (enet_address_set_host(&address, peerHost.c_str()) != 0 || !knock()) {
            engine::log("EnetMultiplayerLink: cannot reach %s", peerHost.c_str());
            finish("failure");
        }
    }
    while (!_stopping) {
        if (helloReceived && peer) _sendQueued(peer);
        handshakes.expire();
        _limitResendIntervals(host);
        ENetEvent event;
        const int result = enet_host_service(host, &event, SERVICE_WAIT_MS);
        if (result < 0) {
            // The socket refused one datagram (one larger than ENet reads, for instance); that
            // says nothing about the peer, and the next call goes on with the next datagram.
            unreadable.add();
        } else if (result > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
            handshakes.completed(event.peer);
            if (peer && event.peer != peer) {
                const bool sameSource = event.peer->address.host == peer->address.host &&
                                        event.peer->address.port == peer->address.port;
                if (helloReceived || !sameSource) {
                    // One peer at a time: a second machine knocking while a match runs is turned away.
                    enet_peer_disconnect_now(event.peer, 0);
                    continue;
                }
                // The peer has given up its first connection and knocked afresh.
                enet_peer_reset(peer);
            }
            peer = event.peer;
            enet_peer_timeout(peer, RESEND_LIMIT, PEER_TIMEOUT_MS / 2, PEER_TIMEOUT_MS);
            enet_peer_ping_interval(peer, PEER_TIMEOUT_MS);
            lobby::keepUnreliablePackets(peer);
            _sendFrame(peer, MessageFrame::hello(_playerName).encode(), true);
            helloDeadline = _after(HELLO_TIMEOUT_MS);
            knockDeadline = Clock::time_point::max();
        } else if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            std::optional<MessageFrame> frame =
                event.peer == peer ? MessageFrame::decode(event.packet->data, event.packet->dataLength)
                                   : std::nullopt;
            if (!frame) {
                dropped.add();
            } else if (frame->kind == MessageFrame::Kind::HELLO && !helloReceived) {
                helloReceived = true;
                // Unless stop() has just ended the link: then it stays ended and unreported.
                State waiting = State::WAITING;
                if (_state.compare_exchange_strong(waiting, State::CONNECTED)) {
                    _report("success", frame->name);
                    for (const MessageFrame& early : std::exchange(earlyFrames, {})) _deliver(early);
                }
            } else if (frame->kind == MessageFrame::Kind::MESSAGE && helloReceived) {
                _deliver(*frame);
            } else if (frame->kind == MessageFrame::Kind::MESSAGE && earlyFrames.size() < MAX_EARLY_FRAMES) {
                // The peer sends messages only once it has our hello, so its own hello is on the way
                // (resent on the reliable channel, overtaken by these): they wait for it. Dropped,
                // they would be lost for good once the peer stops repeating them (its seed, say).
                earlyFrames.push_back(std::move(*frame));
            } else {
                dropped.add();
            }
            enet_packet_destroy(event.packet);
        } else if (result > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer) {
            engine::log("EnetMultiplayerLink: the peer left or stopped answering");
            peer = nullptr;
            helloDeadline = Clock::time_point::max();
            if (mayKnockAgain()) continue;
            if (helloReceived || !listening) {
                finish(helloReceived ? "disconnected" : "failure");
            }
        }
        const Clock::time_point now = Clock::now();
        if (peer && !helloReceived && now > helloDeadline) {
            // Something answered that is not a Pyravel peer.
            engine::log("EnetMultiplayerLink: the peer sent no hello");
            enet_peer_reset(peer);
            peer = nullptr;
            helloDeadline = Clock::time_point::max();
            if (!listening && !mayKnockAgain()) finish("failure");
        }
        if (!listening && peer && now > knockDeadline) {
            enet_peer_reset(peer);
            peer = nullptr;
            if (!mayKnockAgain()) finish("failure");
        }
        if (!listening && !helloReceived && now > connectDeadline) finish("failure");
    }
    if (peer) {
        // What the game queued last goes out before the goodbye: a side that has just lost sends
        // "battleLost" once and may leave at once. The goodbye waits behind those packets and
        // comes back only when the peer has them all, so the other side learns at once rather
        // than after its timeout.
        if (helloReceived) _sendQueued(peer);
        enet_peer_disconnect_later(peer, 0);
        const Clock::time_point deadline = _after(DISCONNECT_WAIT_MS);
        const Clock::time_point shutdownDeadline = _after(SHUTDOWN_DISCONNECT_WAIT_MS);
        ENetEvent event;
        while (Clock::now() < (_shuttingDown ? std::min(deadline, shutdownDeadline) : deadline) &&
               enet_host_service(host, &event, SERVICE_WAIT_MS) >= 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
        }
    }
    enet_host_destroy(host);
    dropped.flush();
    unreadable.flush();
    _state = State::IDLE;
}

void EnetMultiplayerLink::_limitResendIntervals(ENetHost* host) {
    // ENet looks for packets to resend only from the peer's next time-out on, which it set from
    // the doubled wait: that moves up too.
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& peer = host->peers[i];
        ENetList& sent = peer.sentReliableCommands;
        for (ENetListIterator node = enet_list_begin(&sent); node != enet_list_end(&sent);
             node = enet_list_next(node)) {
            auto* command = reinterpret_cast<ENetOutgoingCommand*>(node);
            command->roundTripTimeout =
                std::min(command->roundTripTimeout, static_cast<enet_uint32>(MAX_RESEND_INTERVAL_MS));
            const enet_uint32 due = command->sentTime + command->roundTripTimeout;
            if (static_cast<int32_t>(due - peer.nextTimeout) < 0) peer.nextTimeout = due;
        }
    }
}

}  // namespace desktop
