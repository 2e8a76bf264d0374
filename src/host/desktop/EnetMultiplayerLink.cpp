// EnetMultiplayerLink: the two-player connection between two desktop hosts over UDP (ENet).
#include "host/desktop/EnetMultiplayerLink.h"

#include <enet/enet.h>

#include <chrono>
#include <mutex>
#include <string_view>

#include "engine/base/Log.h"
#include "host/desktop/HostOptions.h"
#include "host/desktop/MessageFrame.h"
#include "host/desktop/ThrottledLog.h"
#include "util/Base64.h"

namespace desktop {

namespace {

constexpr int SERVICE_WAIT_MS = 5;
constexpr int DISCONNECT_WAIT_MS = 300;

using Clock = std::chrono::steady_clock;

bool _initialiseEnet() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = enet_initialize() == 0; });
    return ready;
}

void _sendFrame(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) < 0) enet_packet_destroy(packet);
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
    stop("");
}

bool EnetMultiplayerLink::listen(int port) {
    if (_state != State::IDLE || !_initialiseEnet()) return false;
    // A link that ended by itself may still be saying goodbye on the port.
    if (_thread.joinable()) _thread.join();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    // One peer: a second machine knocking while a match runs is turned away by ENet itself.
    ENetHost* host = enet_host_create(&address, 1, 1, 0, 0);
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
    if (_state != State::IDLE || !_initialiseEnet()) return false;
    if (_thread.joinable()) _thread.join();
    ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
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
    _stopping = true;
    if (_thread.joinable()) _thread.join();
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
    _outgoing.push_back(std::move(bytes));
    return true;
}

void EnetMultiplayerLink::_report(const std::string& word, const std::string& message) {
    if (_sink) _sink("mpConnected", word, message, "");
}

void EnetMultiplayerLink::_run(ENetHost* host, bool listening, std::string peerHost, int peerPort) {
    ENetPeer* peer = nullptr;
    bool helloReceived = false;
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
    if (!listening) {
        ENetAddress address{};
        address.port = static_cast<enet_uint16>(peerPort);
        if (enet_address_set_host(&address, peerHost.c_str()) != 0 ||
            !(peer = enet_host_connect(host, &address, 1, 0))) {
            engine::log("EnetMultiplayerLink: cannot reach %s", peerHost.c_str());
            finish("failure");
        }
    }
    while (!_stopping) {
        if (helloReceived && peer) {
            std::deque<std::vector<uint8_t>> frames;
            {
                std::lock_guard lock(_outgoingMutex);
                frames.swap(_outgoing);
            }
            for (const auto& frame : frames) _sendFrame(peer, frame);
        }
        _limitUnansweredConnects(host, peer);
        ENetEvent event;
        const int result = enet_host_service(host, &event, SERVICE_WAIT_MS);
        if (result < 0) {
            // The socket refused one datagram (one larger than ENet reads, for instance); that
            // says nothing about the peer, and the next call goes on with the next datagram.
            unreadable.add();
        } else if (result > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
            peer = event.peer;
            enet_peer_timeout(peer, 0, PEER_TIMEOUT_MS / 2, PEER_TIMEOUT_MS);
            _sendFrame(peer, MessageFrame::hello(_playerName).encode());
            helloDeadline = _after(HELLO_TIMEOUT_MS);
        } else if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            const std::optional<MessageFrame> frame =
                event.peer == peer ? MessageFrame::decode(event.packet->data, event.packet->dataLength)
                                   : std::nullopt;
            if (!frame) {
                dropped.add();
            } else if (frame->kind == MessageFrame::Kind::HELLO && !helloReceived) {
                helloReceived = true;
                _state = State::CONNECTED;
                _report("success", frame->name);
            } else if (frame->kind == MessageFrame::Kind::MESSAGE && helloReceived) {
                const std::string_view bytes(reinterpret_cast<const char*>(frame->payload.data()),
                                             frame->payload.size());
                if (_sink) _sink("mpReceiveMessage", frame->name, Base64::encode(bytes), "");
            } else {
                dropped.add();
            }
            enet_packet_destroy(event.packet);
        } else if (result > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer) {
            peer = nullptr;
            if (helloReceived || !listening) {
                finish(helloReceived ? "disconnected" : "failure");
            }
            helloDeadline = Clock::time_point::max();
        }
        const Clock::time_point now = Clock::now();
        if (peer && !helloReceived && now > helloDeadline) {
            // Something answered that is not a Pyravel peer.
            engine::log("EnetMultiplayerLink: the peer sent no hello");
            enet_peer_reset(peer);
            peer = nullptr;
            helloDeadline = Clock::time_point::max();
            if (!listening) finish("failure");
        }
        if (!listening && !helloReceived && now > connectDeadline) finish("failure");
    }
    if (peer) {
        // A polite goodbye, so the other side learns at once rather than after its timeout.
        enet_peer_disconnect(peer, 0);
        const Clock::time_point deadline = _after(DISCONNECT_WAIT_MS);
        ENetEvent event;
        while (Clock::now() < deadline && enet_host_service(host, &event, SERVICE_WAIT_MS) >= 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
        }
    }
    enet_host_destroy(host);
    dropped.flush();
    unreadable.flush();
    _state = State::IDLE;
}

void EnetMultiplayerLink::_limitUnansweredConnects(ENetHost* host, ENetPeer* peer) {
    // ENet keeps a slot for every connect datagram until its answer times out, 30 s by default,
    // and resets a freed slot to that default. One forged datagram would keep the only slot from
    // the real peer that long; a real peer answers within a round trip.
    for (size_t i = 0; i < host->peerCount; ++i) {
        if (&host->peers[i] != peer)
            enet_peer_timeout(&host->peers[i], 0, CONNECT_ANSWER_TIMEOUT_MS, CONNECT_ANSWER_TIMEOUT_MS);
    }
}

}  // namespace desktop
