// EnetLobbyConnection: the desktop's connection to the match service, an ENet LobbyClient on a thread.
#include "host/desktop/EnetLobbyConnection.h"

#include "engine/base/Log.h"
#include "lobby/protocol/LobbyClient.h"

namespace desktop {

using lobby::LobbyMessage;

namespace {

constexpr int RECEIVE_WAIT_MS = 5;

}  // namespace

EnetLobbyConnection::EnetLobbyConnection(LobbyConnectionListener& listener) : _listener(listener) {}

EnetLobbyConnection::~EnetLobbyConnection() {
    close();
}

LobbyConnector EnetLobbyConnection::connector() {
    return [](LobbyConnectionListener& listener) { return std::make_unique<EnetLobbyConnection>(listener); };
}

void EnetLobbyConnection::open(const std::string& host, int port) {
    if (_onNetworkThread()) {
        // From a report: the network thread goes there once the report returns.
        _next = std::pair{host, port};
        return;
    }
    close();
    {
        std::lock_guard lock(_mutex);
        _outgoing.clear();
    }
    _closing = false;
    _next.reset();
    _thread = std::thread(&EnetLobbyConnection::_run, this, host, port);
}

bool EnetLobbyConnection::send(const LobbyMessage& message) {
    if (_onNetworkThread()) return _client && _client->send(message);
    if (message.encode().empty()) return false;
    std::lock_guard lock(_mutex);
    if (_outgoing.size() >= MAX_QUEUED) return false;
    _outgoing.push_back(message);
    return true;
}

void EnetLobbyConnection::close() {
    _closing = true;
    if (_onNetworkThread() || !_thread.joinable()) return;
    _thread.join();
}

void EnetLobbyConnection::_run(std::string host, int port) {
    _networkThread = std::this_thread::get_id();
    lobby::LobbyClient client;
    while (!_closing) {
        // Closing while the lobby has not answered yet gives up at once: the game's thread waits for it.
        if (!client.connect(host, port, CONNECT_TIMEOUT_MS, &_closing)) {
            if (!_closing)
                engine::log("EnetLobbyConnection: the lobby at %s:%d does not answer", host.c_str(), port);
            break;
        }
        _client = &client;
        _listener.connectionOpened();
        _serve(client);
        _client = nullptr;
        if (!_next) break;
        std::tie(host, port) = *_next;
        _next.reset();
        client.disconnect();
    }
    if (!_closing) _listener.connectionClosed();
    // What the game queued last goes out before the goodbye: a side that has just lost sends
    // "battleLost" once and may quit at once.
    _sendQueued(client);
    client.disconnect();
}

void EnetLobbyConnection::_serve(lobby::LobbyClient& client) {
    while (!_closing && !_next && client.isConnected()) {
        _sendQueued(client);
        _listener.connectionTick();
        // The tick may have closed the connection or named another lobby: nothing more is reported here.
        if (_closing || _next) break;
        if (const auto message = client.receive(RECEIVE_WAIT_MS)) _listener.messageArrived(*message);
    }
}

void EnetLobbyConnection::_sendQueued(lobby::LobbyClient& client) {
    std::deque<LobbyMessage> messages;
    {
        std::lock_guard lock(_mutex);
        messages.swap(_outgoing);
    }
    for (const LobbyMessage& message : messages) client.send(message);
}

}  // namespace desktop
