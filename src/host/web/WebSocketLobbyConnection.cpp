// WebSocketLobbyConnection: the browser's connection to the match service, a WebSocket on the main loop.
#include "host/web/WebSocketLobbyConnection.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdint>
#include <vector>

#include "engine/base/Log.h"
#include "host/web/BrowserPage.h"

using lobby::LobbyMessage;
using lobby::MessageKind;

namespace {

// Carries lobby messages over one browser WebSocket and reports to the listener from browser
// callbacks. open() creates the socket and a connect timer; _onOpen replaces that timer with the
// tick timer and sets _open, which send() and _onMessage require. A lost or unanswered connection
// is dropped first and then reported, while the owner's own close() reports nothing. Callbacks and
// timers hold a raw pointer to the object, so the destructor closes it to release them.
WebSocketLobbyConnection& _self(void* self) {
    return *static_cast<WebSocketLobbyConnection*>(self);
}

// The page's clock in milliseconds, wrapping at 16 bits: a RELAY's level.
uint16_t _clockStamp() {
    // The step through 64 bits matters, since casting a double above 65535 straight to uint16_t is
    // undefined. 70000.9 becomes 70000, then 70000 - 65536 = 4464.
    return static_cast<uint16_t>(static_cast<uint64_t>(emscripten_get_now()) & 0xFFFF);
}

}  // namespace

WebSocketLobbyConnection::WebSocketLobbyConnection(LobbyConnectionListener& listener) : _listener(listener) {}

WebSocketLobbyConnection::~WebSocketLobbyConnection() {
    close();
}

LobbyConnector WebSocketLobbyConnection::connector() {
    return [](LobbyConnectionListener& listener) {
        return std::make_unique<WebSocketLobbyConnection>(listener);
    };
}

std::string WebSocketLobbyConnection::address(const std::string& host, int port, bool secure) {
    return std::string(secure ? "wss://" : "ws://") + host + ":" + std::to_string(port) + PATH;
}

void WebSocketLobbyConnection::open(const std::string& host, int port) {
    // Opening again lets an earlier connection go without a report, so one socket and one connect
    // timer exist at a time.
    _drop();
    const std::string url = address(host, port, BrowserPage::isSecure());
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    // The attributes hold only the pointer, so url has to live until emscripten_websocket_new()
    // returns.
    attributes.url = url.c_str();
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        engine::log("WebSocketLobbyConnection: no WebSocket to %s", url.c_str());
        // Told from the event loop, as every other outcome: not from inside the call.
        _connectTimer = emscripten_set_timeout(_onConnectTimeout, 0, this);
        return;
    }
    _socket = socket;
    // Setting the handlers after creation misses no event: the browser delivers them only once
    // control is back in its event loop.
    emscripten_websocket_set_onopen_callback(_socket, this, _onOpen);
    emscripten_websocket_set_onmessage_callback(_socket, this, _onMessage);
    emscripten_websocket_set_onclose_callback(_socket, this, _onClose);
    _connectTimer = emscripten_set_timeout(_onConnectTimeout, CONNECT_TIMEOUT_MS, this);
}

bool WebSocketLobbyConnection::send(const LobbyMessage& message) {
    if (!_open) return false;
    LobbyMessage stamped = message;
    // The lobby's rate limit counts a relayed message when it was sent, by this stamp.
    if (stamped.kind == MessageKind::RELAY) stamped.level = _clockStamp();
    std::vector<uint8_t> bytes = stamped.encode();
    if (bytes.empty()) return false;
    unsigned long long buffered = 0;
    // The amount counts what already waits, not this message, so the last one accepted may pass
    // the limit. If the amount cannot be read, the send is still tried.
    if (emscripten_websocket_get_buffered_amount(_socket, &buffered) == EMSCRIPTEN_RESULT_SUCCESS &&
        buffered > MAX_BUFFERED_BYTES)
        return false;
    return emscripten_websocket_send_binary(_socket, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
           EMSCRIPTEN_RESULT_SUCCESS;
}

void WebSocketLobbyConnection::close() {
    // The browser sends what was given to it before the close frame: the goodbye comes last.
    if (_socket) emscripten_websocket_close(_socket, NORMAL_CLOSURE, nullptr);
    // Deleting the socket also unhooks its handlers, so this close brings no _onClose.
    _drop();
}

void WebSocketLobbyConnection::_drop() {
    // Each handle is zeroed once released, so a repeated call finds nothing left to release.
    if (_socket) emscripten_websocket_delete(_socket);
    _socket = 0;
    _open = false;
    if (_connectTimer) emscripten_clear_timeout(_connectTimer);
    _connectTimer = 0;
    if (_tickTimer) emscripten_clear_interval(_tickTimer);
    _tickTimer = 0;
}

EM_BOOL WebSocketLobbyConnection::_onOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
    WebSocketLobbyConnection& connection = _self(self);
    emscripten_clear_timeout(connection._connectTimer);
    connection._connectTimer = 0;
    connection._open = true;
    connection._tickTimer = emscripten_set_interval(_onTick, TICK_MS, self);
    // Reported last, with _open already set, so the listener can send() from inside the call.
    connection._listener.connectionOpened();
    return EM_TRUE;
}

EM_BOOL WebSocketLobbyConnection::_onMessage(int, const EmscriptenWebSocketMessageEvent* event, void* self) {
    WebSocketLobbyConnection& connection = _self(self);
    if (!connection._open || event->isText) return EM_TRUE;
    if (const auto message = LobbyMessage::decode(event->data, event->numBytes))
        connection._listener.messageArrived(*message);
    return EM_TRUE;
}

EM_BOOL WebSocketLobbyConnection::_onClose(int, const EmscriptenWebSocketCloseEvent* event, void* self) {
    WebSocketLobbyConnection& connection = _self(self);
    engine::log("WebSocketLobbyConnection: the lobby's connection ended (code %d)", event->code);
    // Dropped before the report: a listener that calls open() from connectionClosed() would
    // otherwise lose its new socket here.
    connection._drop();
    connection._listener.connectionClosed();
    return EM_TRUE;
}

void WebSocketLobbyConnection::_onConnectTimeout(void* self) {
    WebSocketLobbyConnection& connection = _self(self);
    // This timer has fired, so its handle is forgotten before close() reaches _drop(), which would
    // clear it again.
    connection._connectTimer = 0;
    if (connection._open) return;
    engine::log("WebSocketLobbyConnection: the lobby does not answer");
    connection.close();
    connection._listener.connectionClosed();
}

void WebSocketLobbyConnection::_onTick(void* self) {
    _self(self)._listener.connectionTick();
}
