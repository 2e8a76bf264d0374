// WebSocketTestClient: a browser's connection to the lobby's WebSocket gate, for tests, as LobbyClient is for
// ENet.
#include "lobby/WebSocketTestClient.h"

#include <sys/socket.h>

// Boost 1.74's Asio uses std::exchange without including its header: <utility> comes first.
#include <utility>
//
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <functional>

#include "lobby/protocol/LobbyClient.h"

namespace lobbytest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int RECEIVE_BUFFER_BYTES = 32 * 1024;
// With this size a message of 3000 bytes goes out as frames of 1024, 1024 and 952 bytes.
constexpr size_t FRAGMENT_BYTES = 1024;
constexpr auto FLUSH_WAIT = std::chrono::seconds(3);
constexpr auto CLOSE_WAIT = std::chrono::seconds(1);

}  // namespace

// All that belongs to one connection. The handlers capture this State and run while pump() or a
// poll drives io, so no locking is needed. read() keeps one read pending and fills inbox; queue()
// fills outbox, which write() empties one message at a time. A new connection gets a new State, so
// nothing carries over from the last one.
struct WebSocketTestClient::State {
    struct Outgoing {
        std::vector<uint8_t> bytes;
        bool text = false;
    };

    // Declared before ws, which is built on it and has to be destroyed first.
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    beast::flat_buffer buffer;
    std::deque<lobby::LobbyMessage> inbox;
    std::deque<Outgoing> outbox;
    bool connected = false;
    // True while an async_write is pending; Beast allows one at a time on a stream.
    bool writing = false;
    int closeCode = 0;

    // Runs the connection's handlers until done() or the deadline.
    void pump(Clock::time_point deadline, const std::function<bool()>& done) {
        while (!done() && Clock::now() < deadline) {
            // An io_context that ran out of work stays stopped, and run_one_until would return at
            // once without this.
            io.restart();
            // Zero handlers on a stopped context means that no work is left, so done() can no
            // longer come true and waiting on would spin until the deadline. Zero without a stop
            // is the time-out, which the loop condition catches.
            if (io.run_one_until(deadline) == 0 && io.stopped()) return;
        }
    }

    void read() {
        ws.async_read(buffer, [this](error_code error, size_t) {
            if (error) {
                connected = false;
                // The code stays 0 when the connection broke without a close frame.
                closeCode = ws.reason().code;
                return;
            }
            const auto data = static_cast<const uint8_t*>(buffer.data().data());
            // Bytes that do not decode are dropped without ending the connection; the next read
            // starts all the same.
            if (auto message = lobby::LobbyMessage::decode(data, buffer.size()))
                inbox.push_back(std::move(*message));
            buffer.consume(buffer.size());
            // The pending read also lets Beast answer pings and notice a close frame, so it is
            // renewed after each message.
            read();
        });
    }

    void write() {
        if (writing || outbox.empty() || !connected) return;
        writing = true;
        ws.text(outbox.front().text);
        // The buffer points into the front entry, which therefore stays in the deque until the
        // handler pops it. Entries pushed behind it meanwhile do not move it.
        ws.async_write(asio::buffer(outbox.front().bytes), [this](error_code error, size_t) {
            writing = false;
            outbox.pop_front();
            if (error) return;
            write();
        });
    }

    bool queue(Outgoing outgoing) {
        if (!connected) return false;
        outbox.push_back(std::move(outgoing));
        return true;
    }
};

WebSocketTestClient::WebSocketTestClient() : _state(std::make_unique<State>()) {}

WebSocketTestClient::~WebSocketTestClient() {
    disconnect();
}

bool WebSocketTestClient::connect(const std::string& host, int port, int timeoutMs) {
    abandon();
    _state = std::make_unique<State>();
    State& state = *_state;
    error_code error;
    // make_address takes numeric addresses and looks up no names, hence the replacement for
    // "localhost".
    const auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, error);
    if (error) return false;
    auto& stream = beast::get_lowest_layer(state.ws);
    stream.socket().open(tcp::v4(), error);
    if (error) return false;
    const int receiveBytes = RECEIVE_BUFFER_BYTES;
    // Set between open and connect, because TCP settles its window scaling while connecting.
    setsockopt(stream.socket().native_handle(), SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // One deadline covers both the TCP connect and the upgrade.
    stream.expires_at(deadline);
    bool done = false;
    bool upgraded = false;
    stream.async_connect(tcp::endpoint(address, static_cast<uint16_t>(port)), [&](error_code connectError) {
        if (connectError) {
            done = true;
            return;
        }
        state.ws.async_handshake(host + ":" + std::to_string(port), "/lobby", [&](error_code handshakeError) {
            done = true;
            upgraded = !handshakeError;
        });
    });
    state.pump(deadline, [&] { return done; });
    if (!upgraded) {
        // After a time-out, handlers that refer to this function's locals may still be pending.
        // Replacing the State destroys them unrun before those locals go away.
        _state = std::make_unique<State>();
        return false;
    }
    // Otherwise the connect deadline would go on to cut off later reads and writes.
    stream.expires_never();
    state.ws.binary(true);
    // Larger messages go in several frames, as a browser may send them.
    state.ws.auto_fragment(true);
    state.ws.write_buffer_bytes(FRAGMENT_BYTES);
    state.connected = true;
    state.read();
    return true;
}

bool WebSocketTestClient::send(const lobby::LobbyMessage& message) {
    lobby::LobbyMessage stamped = message;
    // The lobby's rate limit counts a relayed message when it was sent, by this stamp.
    if (message.kind == lobby::MessageKind::RELAY) stamped.level = lobby::LobbyClient::clockStamp();
    const std::vector<uint8_t> bytes = stamped.encode();
    // An empty encoding marks an invalid message, which is not queued.
    return !bytes.empty() && sendRaw(bytes);
}

bool WebSocketTestClient::sendRaw(const std::vector<uint8_t>& bytes) {
    return _state->queue({bytes, false});
}

bool WebSocketTestClient::sendText(const std::string& text) {
    return _state->queue({std::vector<uint8_t>(text.begin(), text.end()), true});
}

void WebSocketTestClient::flush() {
    State& state = *_state;
    state.write();
    // An entry leaves outbox when its write completes, so an empty outbox means all was handed to
    // the socket. A lost connection ends the wait early.
    state.pump(Clock::now() + FLUSH_WAIT, [&] { return state.outbox.empty() || !state.connected; });
}

std::optional<lobby::LobbyMessage> WebSocketTestClient::receive(int timeoutMs) {
    State& state = *_state;
    state.write();
    state.pump(Clock::now() + std::chrono::milliseconds(timeoutMs),
               [&] { return !state.inbox.empty() || !state.connected; });
    // A zero wait still runs what is ready.
    if (state.inbox.empty() && state.connected) {
        // With timeoutMs 0 the deadline has passed before pump() runs a single handler; poll()
        // runs those that are ready and does not block.
        state.io.restart();
        state.io.poll();
    }
    // The inbox decides, not the connection: messages that came before the end are still handed
    // out after it.
    if (state.inbox.empty()) return std::nullopt;
    lobby::LobbyMessage message = std::move(state.inbox.front());
    state.inbox.pop_front();
    return message;
}

void WebSocketTestClient::disconnect() {
    State& state = *_state;
    if (!state.connected) return;
    flush();
    bool closed = false;
    state.ws.async_close(websocket::close_code::normal, [&](error_code) { closed = true; });
    // Waits for the failing read too, since its handler is what stores the close code and clears
    // connected.
    state.pump(Clock::now() + CLOSE_WAIT, [&] { return closed && !state.connected; });
    abandon();
}

void WebSocketTestClient::abandon() {
    State& state = *_state;
    state.connected = false;
    error_code ignored;
    beast::get_lowest_layer(state.ws).socket().close(ignored);
}

bool WebSocketTestClient::isConnected() const {
    return _state->connected;
}

int WebSocketTestClient::closeCode() const {
    return _state->closeCode;
}

}  // namespace lobbytest
