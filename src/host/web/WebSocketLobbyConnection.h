// WebSocketLobbyConnection: the browser's connection to the match service, a WebSocket on the main loop.
#pragma once

#include <emscripten/websocket.h>

#include <string>

#include "host/common/LobbyConnection.h"

// A browser has no UDP: the lobby takes WebSockets beside ENet at ws://HOST:PORT/lobby, each binary
// message one LobbyMessage, everything reliable and in order. The browser calls back on the page's
// only thread between frames, hidden tab or not, and answers the lobby's pings by itself; the
// reports come from there. A page served over https speaks wss:// (a proxy in front of the lobby).
class WebSocketLobbyConnection : public LobbyConnection {
public:
    static constexpr const char* PATH = "/lobby";
    // What may wait in the browser for a slow line, as many messages as the desktop queues.
    static constexpr unsigned long long MAX_BUFFERED_BYTES = 256 * lobby::LobbyMessage::MAX_SIZE;
    static constexpr int TICK_MS = 1000;
    static constexpr unsigned short NORMAL_CLOSURE = 1000;

    explicit WebSocketLobbyConnection(LobbyConnectionListener& listener);
    ~WebSocketLobbyConnection() override;
    WebSocketLobbyConnection(const WebSocketLobbyConnection&) = delete;
    WebSocketLobbyConnection& operator=(const WebSocketLobbyConnection&) = delete;

    static LobbyConnector connector();
    // The lobby's WebSocket address for host and port: ws://, or wss:// when secure.
    static std::string address(const std::string& host, int port, bool secure);

    void open(const std::string& host, int port) override;
    bool send(const lobby::LobbyMessage& message) override;
    void close() override;

private:
    static EM_BOOL _onOpen(int type, const EmscriptenWebSocketOpenEvent* event, void* self);
    static EM_BOOL _onMessage(int type, const EmscriptenWebSocketMessageEvent* event, void* self);
    static EM_BOOL _onClose(int type, const EmscriptenWebSocketCloseEvent* event, void* self);
    static void _onConnectTimeout(void* self);
    static void _onTick(void* self);
    // Lets the socket and the timers go, without a word to the lobby or the listener.
    void _drop();

    LobbyConnectionListener& _listener;
    EMSCRIPTEN_WEBSOCKET_T _socket = 0;
    bool _open = false;
    long _connectTimer = 0;
    long _tickTimer = 0;
};
