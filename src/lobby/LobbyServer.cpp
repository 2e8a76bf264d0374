// LobbyServer: the match service's network side, ENet hosts on one port (and a WebSocket gate) serving every
// player of this process.
#include "lobby/LobbyServer.h"

#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "lobby/SecureToken.h"
#include "lobby/protocol/LobbyClient.h"
#include "lobby/protocol/ServiceCall.h"

namespace lobby {

namespace {

// Carries messages between ENet peers and the matchmaker, and decides which connections may stay.
// A connection becomes a client record first and a player only once its hello is accepted; from
// then on its messages go to the matchmaker, whose answers come back through a callback that finds
// the peer by player id. Each round handles network events, then notes from other processes, then
// expiry, and flushes at the end. Dropped, expired and disconnected clients all leave through the
// same removal step, which keeps the two maps and the matchmaker in agreement.
constexpr auto EXPIRY_INTERVAL = std::chrono::milliseconds(250);
// Room for a burst of thousands of players connecting at once.
constexpr int SOCKET_BUFFER_BYTES = 4 << 20;

}  // namespace

LobbyServer::LobbyServer(MatchBoard& board, std::string process, LobbyServerLimits limits, bool boardBlocks)
    : _limits(limits),
      _worker(board, boardBlocks),
      _matchmaker(
          _worker,
          [&] {
              ProcessEntry self;
              self.id = std::move(process);
              self.capacity = static_cast<int>(limits.maxClients);
              return self;
          }(),
          [this](const std::string& playerId, const LobbyMessage& message) { _sendTo(playerId, message); },
          [this](const std::string& playerId, const char* why) {
              const auto link = _linksByPlayer.find(playerId);
              if (link == _linksByPlayer.end()) return;
              const auto client = _clients.find(link->second);
              if (client != _clients.end()) _drop(client->second, why);
          }),
      _handshakes(limits.handshakes),
      _budget(limits.sendBudget) {}

LobbyServer::~LobbyServer() {
    // Before the budget and the guard: destroying a host frees the packets the budget counts.
    _hosts.close();
}

bool LobbyServer::open(const std::string& bindAddress, int port) {
    if (!_hosts.hosts().empty() || !initialiseEnet()) return false;
    const size_t clients = _limits.maxClients;
    const size_t count = _limits.hosts > 0
                             ? _limits.hosts
                             : std::max<size_t>(1, (clients + LobbyServerLimits::CLIENTS_PER_HOST - 1) /
                                                       LobbyServerLimits::CLIENTS_PER_HOST);
    // The kernel spreads client addresses over the hosts by chance, not evenly: each has room for
    // half as many again as its share, and its part of the spare peers.
    const size_t share = (clients + count - 1) / count;
    const size_t spare = std::max<size_t>(LobbyServerLimits::SPARE_PEERS / count, 8);
    const size_t peers =
        std::min<size_t>((count == 1 ? share : share + share / 2) + spare, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    if (!_hosts.open(bindAddress, port, count, peers, LOBBY_CHANNELS)) return false;
    for (ENetHost* host : _hosts.hosts()) {
        host->maximumPacketSize = LobbyMessage::MAX_SIZE;
        checksumPackets(host);
        // At least what a client may have in flight (ENet's largest window): below that, ENet drops
        // part of an honest burst and the client's link stalls.
        host->maximumWaitingData = ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE + 4 * LobbyMessage::MAX_SIZE;
        _handshakes.attach(host);
        _budget.attach(host);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, SOCKET_BUFFER_BYTES);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, SOCKET_BUFFER_BYTES);
    }
    _port = _hosts.port();
    return true;
}

bool LobbyServer::openWebSockets(const std::string& bindAddress, int port) {
    if (_gate) return false;
    WebSocketGate::Limits limits;
    limits.handshakesPerAddress = _limits.handshakes.perAddress;
    limits.handshakesInAll = _limits.handshakes.total;
    limits.handshakeDeadlineMs = _limits.handshakes.deadlineMs;
    limits.messageBytes = LobbyMessage::MAX_SIZE;
    // As many as the clients and the spare peers that tell newcomers where to go.
    limits.connections = _limits.maxClients + LobbyServerLimits::SPARE_PEERS;
    limits.peerTimeoutMs = _limits.peerTimeoutMs;
    auto gate = std::make_unique<WebSocketGate>(limits);
    if (!gate->open(bindAddress, port)) return false;
    _gate = std::move(gate);
    return true;
}

void LobbyServer::advertise(const std::string& host, int port, int webSocketPort) {
    // Without a gate, no browser is sent here, whatever is advertised.
    const int browsersPort = !_gate ? 0 : webSocketPort == 0 ? _gate->port() : webSocketPort;
    _matchmaker.setAddress(host, port == 0 ? _port : port, browsersPort);
}

void LobbyServer::run(const std::atomic<bool>& stop) {
    const std::atomic<bool> never{false};
    run(stop, never);
}

void LobbyServer::run(const std::atomic<bool>& stop, const std::atomic<bool>& drain) {
    while (!stop) {
        if (drain && !_draining) {
            _draining = true;
            engine::log(
                "pyravel-lobby: draining: newcomers go elsewhere, and this process ends with its last "
                "player");
        }
        if (_draining && _clients.empty()) return;
        step(5);
    }
}

void LobbyServer::step(int waitMs) {
    // Wait for the players' sockets, the WebSocket gate, an answer of the shared state (or a note
    // from another process) or one of the game services.
    _descriptors.clear();
    _hosts.addDescriptors(_descriptors);
    _descriptors.push_back({_worker.descriptor(), POLLIN, 0});
    _descriptors.push_back({_gate ? _gate->descriptor() : -1, POLLIN, 0});
    _descriptors.push_back({_services ? _services->descriptor() : -1, POLLIN, 0});
    ::poll(_descriptors.data(), _descriptors.size(), waitMs);
    _hosts.service(_descriptors.data(), [this](ENetEvent& event) {
        const Link link{event.peer, 0};
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                _peerConnected(event.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                _received(link, event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                _gone(link, event.data == LobbyClient::GOODBYE ? LeaveReason::LEFT : LeaveReason::TIMED_OUT);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    });
    _serveWebSockets();
    if (_services) _services->finish();
    _matchmaker.setLoad(static_cast<int>(_clients.size()), _draining);
    _matchmaker.poll();
    _handshakes.expire();
    _expireClients();
    _letGoSlowReaders();
    _hosts.flush();
}

void LobbyServer::_peerConnected(ENetPeer* peer) {
    _handshakes.completed(peer);
    enet_peer_timeout(peer, 0, static_cast<enet_uint32>(_limits.peerTimeoutMs / 2),
                      static_cast<enet_uint32>(_limits.peerTimeoutMs));
    keepUnreliablePackets(peer);
    char address[64] = "";
    enet_address_get_host_ip(&peer->address, address, sizeof address);
    _connected(Link{peer, 0}, address);
}

void LobbyServer::_connected(Link link, std::string address) {
    const Clock::time_point now = Clock::now();
    Client client;
    client.link = link;
    client.address = std::move(address);
    client.connection = _nextConnection++;
    client.connectedAt = client.lastHeard = client.lastRefill = now;
    client.tokens = _limits.messageBurst;
    _clients[link] = client;
}

void LobbyServer::_serveWebSockets() {
    if (!_gate) return;
    WebSocketGate::Taken taken = _gate->take();
    for (const auto& [socket, bytes] : taken.written) _budget.written(socket, bytes);
    for (WebSocketGate::Arrival& arrival : taken.arrivals) {
        const Link link{nullptr, arrival.socket};
        switch (arrival.kind) {
            case WebSocketGate::Arrival::Kind::CONNECTED:
                _connected(link, std::move(arrival.address));
                break;
            case WebSocketGate::Arrival::Kind::MESSAGE:
                _received(link, arrival.bytes.data(), arrival.bytes.size());
                break;
            case WebSocketGate::Arrival::Kind::MALFORMED:
                if (const auto found = _clients.find(link); found != _clients.end())
                    _drop(found->second, "sent a malformed message");
                break;
            case WebSocketGate::Arrival::Kind::CLOSED:
                _gone(link, arrival.closedCleanly ? LeaveReason::LEFT : LeaveReason::TIMED_OUT);
                break;
        }
    }
}

void LobbyServer::_turnAway(Link link) {
    // A browser can go only where a WebSocket gate is.
    if (const auto place = _matchmaker.placeWithRoom(link.gate())) {
        _sendToPeer(link,
                    LobbyMessage::make(MessageKind::REDIRECT,
                                       static_cast<uint16_t>(place->portFor(link.gate())), place->host));
    } else {
        _sendToPeer(link,
                    LobbyMessage::make(MessageKind::REFUSED, static_cast<uint16_t>(RefusalReason::FULL)));
    }
}

void LobbyServer::_received(Link link, const uint8_t* data, size_t size) {
    const auto found = _clients.find(link);
    if (found == _clients.end()) return;
    Client& client = found->second;
    const Clock::time_point now = Clock::now();
    client.lastHeard = now;
    if (!_takeToken(client, now, data, size)) return _drop(client, "sends too fast");
    const std::optional<LobbyMessage> message = LobbyMessage::decode(data, size);
    if (!message) return _drop(client, "sent a malformed message");
    if (message->kind == MessageKind::SERVICE) {
        // A lobby without them says so, and the game keeps its services on its own computer.
        if (!_services) {
            return _sendToPeer(link, ServiceFields::answer(static_cast<ServiceCall>(message->number),
                                                           ServiceStatus::NOT_SERVED));
        }
        const bool fine = _services->handle(
            client.connection, *message,
            [this, link](const LobbyMessage& answer) { _sendToPeer(link, answer); },
            [this, link] {
                const auto misusing = _clients.find(link);
                if (misusing != _clients.end()) _drop(misusing->second, "misused the game services");
            });
        if (!fine) return _drop(client, "misused the game services");
        client.served = true;
        return;
    }
    if (!client.joined) {
        if (message->kind != MessageKind::HELLO) return _drop(client, "spoke before its hello");
        if (message->number != LobbyMessage::PROTOCOL_VERSION) {
            _sendToPeer(link, LobbyMessage::make(MessageKind::REFUSED, uint16_t(RefusalReason::VERSION)));
            return _drop(client, "speaks another version");
        }
        // Full or draining: a newcomer goes elsewhere. One with a ticket has an opponent waiting
        // here and comes in on a spare peer.
        if (message->data.empty() && (_draining || _clients.size() > _limits.maxClients)) {
            _turnAway(link);
            return _drop(client, "came to a full process");
        }
        const std::string playerId = SecureToken::id();
        _linksByPlayer[playerId] = link;
        client.playerId = playerId;
        if (const auto refusal = _matchmaker.join(playerId, message->text, message->level, message->data,
                                                  client.address, link.gate())) {
            _sendTo(playerId, LobbyMessage::make(MessageKind::REFUSED, static_cast<uint16_t>(*refusal)));
            return _drop(client, "was refused");
        }
        client.joined = true;
        return;
    }
    if (!_matchmaker.handle(client.playerId, *message)) _drop(client, "broke the protocol");
}

void LobbyServer::_gone(Link link, LeaveReason reason) {
    const auto found = _clients.find(link);
    if (found == _clients.end()) return;
    if (found->second.joined) _matchmaker.leave(found->second.playerId, reason);
    if (_services) _services->ended(found->second.connection);
    if (!link.peer) _budget.forget(link.socket);
    _linksByPlayer.erase(found->second.playerId);
    _clients.erase(found);
}

void LobbyServer::_drop(Client& client, const char* why) {
    ++_droppedSinceLog;
    _lastDropReason = why;
    const Link link = client.link;
    // Whatever was queued for it (a refusal) still goes out before the goodbye. One let go right
    // after a refusal ends as the lobby meant it (it heard why); any other broke a rule.
    if (link.peer) {
        enet_peer_disconnect_later(link.peer, 0);
        _hosts.touched(link.peer);
    } else {
        _gate->close(link.socket,
                     client.refusedLast ? WebSocketGate::CLOSE_NORMAL : WebSocketGate::CLOSE_VIOLATION);
    }
    _gone(link, LeaveReason::LEFT);
}

bool LobbyServer::_takeToken(Client& client, Clock::time_point now, const uint8_t* data, size_t size) {
    // A relayed message says when its sender sent it (milliseconds, wrapping): it counts that long
    // after the one before, but never later than now, so no clock makes room for more than the rate
    // allows. The first one may have been held up for any time: it counts as early as it can.
    Clock::time_point sent = now;
    if (size >= 5 && data[0] == static_cast<uint8_t>(MessageKind::RELAY)) {
        const auto stamp = static_cast<uint16_t>(data[3] | (data[4] << 8));
        sent = client.lastRefill;
        if (client.stamped)
            sent = std::min(
                now, client.lastRefill + std::chrono::milliseconds(uint16_t(stamp - client.lastStamp)));
        client.lastStamp = stamp;
        client.stamped = true;
    }
    sent = std::max(sent, client.lastRefill);
    const double seconds = std::chrono::duration<double>(sent - client.lastRefill).count();
    client.tokens = std::min(_limits.messageBurst, client.tokens + seconds * _limits.messagesPerSecond);
    client.lastRefill = sent;
    if (client.tokens < 1) return false;
    client.tokens -= 1;
    return true;
}

void LobbyServer::_sendTo(const std::string& playerId, const LobbyMessage& message) {
    const auto found = _linksByPlayer.find(playerId);
    if (found != _linksByPlayer.end()) _sendToPeer(found->second, message);
}

void LobbyServer::_sendToPeer(Link link, const LobbyMessage& message) {
    const auto client = _clients.find(link);
    // One gone meanwhile (a late answer of the game services) hears nothing: its ENet peer may
    // serve another client by now, and its WebSocket's budget is closed.
    if (client == _clients.end()) return;
    client->second.refusedLast = message.kind == MessageKind::REFUSED;
    SendBudget::Outcome outcome = SendBudget::Outcome::DROPPED;
    if (link.peer) {
        const LobbyPacket sent = lobbyPacket(link.peer, message);
        _hosts.touched(link.peer);
        if (sent.packet) outcome = _budget.send(link.peer, sent.channel, sent.packet, Clock::now());
    } else if (std::vector<uint8_t> bytes = message.encode(); !bytes.empty()) {
        // Everything goes reliably over a WebSocket; what the game repeats still gives way to the budget.
        outcome = _budget.queue(link.socket, bytes.size() + WebSocketGate::MESSAGE_OVERHEAD,
                                message.isReliable(), Clock::now());
        if (outcome == SendBudget::Outcome::QUEUED) _gate->send(link.socket, std::move(bytes));
    }
    if (outcome == SendBudget::Outcome::LET_GO) _slowReaders.push_back(link);
}

bool LobbyServer::_isStuck(Link link, Clock::time_point now) {
    return link.peer ? _budget.isStuck(link.peer, now) : _budget.isStuck(link.socket, now);
}

void LobbyServer::_letGoSlowReaders() {
    for (const Link link : std::exchange(_slowReaders, {})) {
        if (!_clients.count(link)) continue;
        ++_droppedSinceLog;
        _lastDropReason = "reads too slowly";
        // Its partner learns the match is over; what waits for the reader goes with it, unsent.
        _gone(link, LeaveReason::TIMED_OUT);
        if (link.peer) {
            enet_peer_disconnect_now(link.peer, LobbyClient::READS_TOO_SLOWLY);
        } else {
            _gate->close(link.socket, WebSocketGate::CLOSE_READS_TOO_SLOWLY);
        }
    }
}

void LobbyServer::_expireClients() {
    const Clock::time_point now = Clock::now();
    if (now < _nextExpiry) return;
    _nextExpiry = now + EXPIRY_INTERVAL;
    std::vector<Link> expired;
    int helloLate = 0;
    for (const auto& [link, client] : _clients) {
        const bool late = !client.joined && !client.served &&
                          now - client.connectedAt > std::chrono::milliseconds(_limits.helloTimeoutMs);
        const bool silent = now - client.lastHeard > std::chrono::milliseconds(_limits.idleTimeoutMs);
        if (late || silent) expired.push_back(link);
        if (!late && !silent && _isStuck(link, now)) _slowReaders.push_back(link);
        helloLate += late;
    }
    // One line a round, however many go: a crowd of hostile clients must not flood the log.
    if (!expired.empty()) {
        engine::log(
            "pyravel-lobby: letting %zu clients go (%d sent no hello in time, the others were silent)",
            expired.size(), helloLate);
    }
    if (_droppedSinceLog > 0) {
        engine::log("pyravel-lobby: let %d clients go (the last one %s)", _droppedSinceLog, _lastDropReason);
        _droppedSinceLog = 0;
    }
    for (const Link link : expired) {
        if (link.peer) {
            enet_peer_disconnect_later(link.peer, 0);
            _hosts.touched(link.peer);
        } else {
            _gate->close(link.socket, WebSocketGate::CLOSE_NORMAL);
        }
        _gone(link, LeaveReason::TIMED_OUT);
    }
}

}  // namespace lobby
