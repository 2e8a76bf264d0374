// WebSocketGate: the lobby's WebSocket listener, for players whose browser cannot speak UDP.
#include "lobby/WebSocketGate.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// Boost 1.74's Asio uses std::exchange without including its header: <utility> comes first.
#include <utility>
//
#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace lobby {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Messages a connection may have waiting for the loop (about what ENet holds for a peer); beyond
// them it is not read from until the loop has taken them, every round, so TCP holds the sender back.
constexpr int MOST_WAITING = 16;
// What the kernel holds for a client that reads slowly: beyond it, the lobby's send budget counts.
constexpr int SOCKET_SEND_BYTES = 64 * 1024;
// A connection asked to close has this long for the close handshake before its socket goes.
constexpr auto CLOSE_GRACE = std::chrono::seconds(2);
// A client is pinged this often, or three times within its time-out when that is shorter (a pong is
// all a browser sends when it has nothing to say).
constexpr auto PING_INTERVAL = std::chrono::milliseconds(1000);
// After a failed accept (no descriptors left, say) the gate waits this long before the next.
constexpr auto ACCEPT_PAUSE = std::chrono::milliseconds(50);

class Session;

}  // namespace

struct WebSocketGate::State {
    explicit State(Limits limits) : limits(limits) {}

    // For the loop: a connection opened, failed or ended.
    void arrive(WebSocketGate::Arrival arrival);
    // A message arrived for the loop; false when the socket should not be read again until taken.
    bool arriveMessage(uint64_t socket, std::vector<uint8_t> bytes);
    void wrote(uint64_t socket, size_t bytes);
    // Under the mutex.
    void push(WebSocketGate::Arrival arrival);

    // The gate's thread only.
    void accept();
    void accepted(tcp::socket socket);
    void handshakeOver(const std::string& address);
    std::shared_ptr<Session> find(uint64_t socket) const;

    const Limits limits;
    int event = -1;
    int port = 0;
    std::mutex mutex;
    Taken taken;
    std::unordered_map<uint64_t, int> waiting;
    // The gate's thread only.
    std::unordered_map<uint64_t, std::weak_ptr<Session>> sessions;
    std::unordered_map<std::string, int> handshakesByAddress;
    int handshakes = 0;
    uint64_t nextSocket = 1;
    // Last, so that they go first: the sessions die with the context's handlers while the rest stands.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptPause{io};
    std::thread thread;
};

namespace {

// One connection, from its first byte to its end, on the gate's thread.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(WebSocketGate::State& gate, tcp::socket socket, uint64_t id, std::string address)
        : _gate(gate),
          _ws(std::move(socket)),
          _closeTimer(gate.io),
          _pingTimer(gate.io),
          _id(id),
          _address(std::move(address)) {}

    void start() {
        auto& stream = beast::get_lowest_layer(_ws);
        // Little waits in the kernel for a slow reader (the lobby counts what waits here), and a
        // relayed message goes out at once.
        const int sendBytes = SOCKET_SEND_BYTES;
        const int noDelay = 1;
        setsockopt(stream.socket().native_handle(), SOL_SOCKET, SO_SNDBUF, &sendBytes, sizeof sendBytes);
        setsockopt(stream.socket().native_handle(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        // The whole upgrade, however slowly its bytes come, has until the deadline.
        stream.expires_after(std::chrono::milliseconds(_gate.limits.handshakeDeadlineMs));
        _request.emplace();
        _request->header_limit(static_cast<uint32_t>(_gate.limits.headerBytes));
        _request->body_limit(0);
        http::async_read(stream, _buffer, *_request,
                         [self = shared_from_this()](error_code error, size_t) { self->_requested(error); });
    }

    void send(std::vector<uint8_t> bytes) {
        if (_closing) return;
        _outbox.push_back(std::move(bytes));
        if (!_writing) _write();
    }

    void close(uint16_t code) {
        if (_closing) return;
        _closing = true;
        _closeCode = code;
        // A reader let go for reading too slowly loses what waits for it (but the message on its way).
        if (code == WebSocketGate::CLOSE_READS_TOO_SLOWLY)
            _outbox.erase(_outbox.begin() + (_writing ? 1 : 0), _outbox.end());
        _closeTimer.expires_after(CLOSE_GRACE);
        _closeTimer.async_wait([self = shared_from_this()](error_code error) {
            if (!error) beast::get_lowest_layer(self->_ws).close();
        });
        if (!_writing) _sayGoodbye();
    }

    void resume() {
        if (!_paused || _closing) return;
        _paused = false;
        _read();
    }

private:
    void _requested(error_code error) {
        if (error || !websocket::is_upgrade(_request->get())) return _gate.handshakeOver(_address);
        _ws.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& response) { response.set(http::field::server, "pyravel-lobby"); }));
        _ws.async_accept(_request->get(),
                         [self = shared_from_this()](error_code error) { self->_upgraded(error); });
    }

    void _upgraded(error_code error) {
        _gate.handshakeOver(_address);
        _request.reset();
        if (error || _gate.sessions.size() >= _gate.limits.connections) return;
        beast::get_lowest_layer(_ws).expires_never();
        websocket::stream_base::timeout timeout;
        timeout.handshake_timeout = CLOSE_GRACE;
        // A client silent for half of it is pinged, and let go when the other half brings nothing
        // either (the gate's own pings, once a second, keep a quiet client's pongs coming).
        timeout.idle_timeout = std::chrono::milliseconds(_gate.limits.peerTimeoutMs);
        timeout.keep_alive_pings = true;
        _ws.set_option(timeout);
        // What came with the request, before the upgrade was answered, is not the client's to send.
        _buffer.consume(_buffer.size());
        _ws.read_message_max(_gate.limits.messageBytes);
        _ws.binary(true);
        _ws.auto_fragment(false);
        _gate.sessions[_id] = weak_from_this();
        _open = true;
        WebSocketGate::Arrival arrival;
        arrival.kind = WebSocketGate::Arrival::Kind::CONNECTED;
        arrival.socket = _id;
        arrival.address = _address;
        _gate.arrive(std::move(arrival));
        _read();
        _ping();
    }

    void _ping() {
        _pingTimer.expires_after(
            std::min(PING_INTERVAL, std::chrono::milliseconds(_gate.limits.peerTimeoutMs / 3)));
        _pingTimer.async_wait([self = shared_from_this()](error_code error) {
            if (error || !self->_open) return;
            if (!self->_pinging && !self->_closing) {
                self->_pinging = true;
                self->_ws.async_ping({}, [self](error_code) { self->_pinging = false; });
            }
            self->_ping();
        });
    }

    void _read() {
        _ws.async_read(_buffer,
                       [self = shared_from_this()](error_code error, size_t) { self->_wasRead(error); });
    }

    void _wasRead(error_code error) {
        // What comes while the close handshake goes on is read and dropped.
        if (_closing) return error ? _end() : _read();
        WebSocketGate::Arrival arrival;
        arrival.socket = _id;
        // A text message, a broken frame or a message beyond the largest is the client's fault, like
        // a malformed message; a close frame is its goodbye; anything else, a lost connection.
        const bool broken = error ? error == websocket::condition::protocol_violation ||
                                        error == websocket::error::message_too_big
                                  : !_ws.got_binary();
        if (error || broken) {
            arrival.kind =
                broken ? WebSocketGate::Arrival::Kind::MALFORMED : WebSocketGate::Arrival::Kind::CLOSED;
            arrival.closedCleanly = error == websocket::error::closed;
            _gate.arrive(std::move(arrival));
            if (broken) return close(WebSocketGate::CLOSE_VIOLATION);
            return _end();
        }
        const auto data = static_cast<const uint8_t*>(_buffer.data().data());
        std::vector<uint8_t> bytes(data, data + _buffer.size());
        _buffer.consume(_buffer.size());
        if (_gate.arriveMessage(_id, std::move(bytes))) return _read();
        _paused = true;
    }

    void _write() {
        _writing = true;
        _ws.async_write(asio::buffer(_outbox.front()),
                        [self = shared_from_this()](error_code error, size_t) { self->_wrote(error); });
    }

    void _wrote(error_code error) {
        _writing = false;
        // Counted as taken even when it failed: the loop hears of the end soon after.
        _gate.wrote(_id, _outbox.front().size() + WebSocketGate::MESSAGE_OVERHEAD);
        _outbox.pop_front();
        if (error) {
            // The read side reports the end (a paused one once the loop resumes it).
            beast::get_lowest_layer(_ws).close();
            if (_closing) _end();
            return;
        }
        if (!_outbox.empty()) return _write();
        if (_closing) _sayGoodbye();
    }

    void _sayGoodbye() {
        _ws.async_close(websocket::close_reason(_closeCode), [self = shared_from_this()](error_code) {
            beast::get_lowest_layer(self->_ws).close();
            self->_end();
        });
    }

    // The connection is over: the loop hears nothing more of it.
    void _end() {
        if (!_open) return;
        _open = false;
        _closeTimer.cancel();
        _pingTimer.cancel();
        _gate.sessions.erase(_id);
        std::lock_guard lock(_gate.mutex);
        _gate.waiting.erase(_id);
    }

    WebSocketGate::State& _gate;
    websocket::stream<beast::tcp_stream> _ws;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::empty_body>> _request;
    std::deque<std::vector<uint8_t>> _outbox;
    asio::steady_timer _closeTimer;
    asio::steady_timer _pingTimer;
    const uint64_t _id;
    const std::string _address;
    bool _open = false;
    bool _writing = false;
    bool _paused = false;
    bool _closing = false;
    bool _pinging = false;
    uint16_t _closeCode = WebSocketGate::CLOSE_NORMAL;
};

}  // namespace

void WebSocketGate::State::arrive(WebSocketGate::Arrival arrival) {
    std::lock_guard lock(mutex);
    push(std::move(arrival));
}

void WebSocketGate::State::push(WebSocketGate::Arrival arrival) {
    if (taken.arrivals.empty()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(event, &one, sizeof one);
    }
    taken.arrivals.push_back(std::move(arrival));
}

bool WebSocketGate::State::arriveMessage(uint64_t socket, std::vector<uint8_t> bytes) {
    WebSocketGate::Arrival arrival;
    arrival.kind = WebSocketGate::Arrival::Kind::MESSAGE;
    arrival.socket = socket;
    arrival.bytes = std::move(bytes);
    std::lock_guard lock(mutex);
    push(std::move(arrival));
    return ++waiting[socket] < MOST_WAITING;
}

void WebSocketGate::State::wrote(uint64_t socket, size_t bytes) {
    std::lock_guard lock(mutex);
    taken.written[socket] += bytes;
}

void WebSocketGate::State::accept() {
    acceptor.async_accept(io, [this](error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted) return;
        if (!error) {
            accepted(std::move(socket));
            return accept();
        }
        acceptPause.expires_after(ACCEPT_PAUSE);
        acceptPause.async_wait([this](error_code paused) {
            if (!paused) accept();
        });
    });
}

void WebSocketGate::State::accepted(tcp::socket socket) {
    error_code error;
    const auto remote = socket.remote_endpoint(error);
    if (error) return;
    const std::string address = remote.address().to_string();
    const auto open = handshakesByAddress.find(address);
    // Closed unanswered, as the UDP side drops such a connect: a real client tries again.
    if ((open != handshakesByAddress.end() && open->second >= limits.handshakesPerAddress) ||
        handshakes >= limits.handshakesInAll || sessions.size() >= limits.connections)
        return;
    ++handshakesByAddress[address];
    ++handshakes;
    std::make_shared<Session>(*this, std::move(socket), nextSocket++, address)->start();
}

void WebSocketGate::State::handshakeOver(const std::string& address) {
    const auto found = handshakesByAddress.find(address);
    if (found != handshakesByAddress.end() && --found->second <= 0) handshakesByAddress.erase(found);
    --handshakes;
}

std::shared_ptr<Session> WebSocketGate::State::find(uint64_t socket) const {
    const auto found = sessions.find(socket);
    return found == sessions.end() ? nullptr : found->second.lock();
}

WebSocketGate::WebSocketGate(Limits limits) : _state(std::make_unique<State>(limits)) {
    _state->event = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

WebSocketGate::~WebSocketGate() {
    if (_state->thread.joinable()) {
        _state->io.stop();
        _state->thread.join();
    }
    if (_state->event >= 0) ::close(_state->event);
}

bool WebSocketGate::open(const std::string& bindAddress, int port) {
    State& state = *_state;
    if (state.event < 0 || state.thread.joinable()) return false;
    error_code error;
    const auto address = asio::ip::make_address_v4(bindAddress, error);
    if (error) return false;
    const tcp::endpoint endpoint(address, static_cast<uint16_t>(port));
    state.acceptor.open(endpoint.protocol(), error);
    if (!error) state.acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) state.acceptor.bind(endpoint, error);
    if (!error) state.acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) return false;
    state.port = state.acceptor.local_endpoint(error).port();
    state.accept();
    state.thread = std::thread([&state] { state.io.run(); });
    return true;
}

int WebSocketGate::port() const {
    return _state->port;
}

int WebSocketGate::descriptor() const {
    return _state->event;
}

WebSocketGate::Taken WebSocketGate::take() {
    State& state = *_state;
    Taken taken;
    std::vector<uint64_t> resumed;
    {
        std::lock_guard lock(state.mutex);
        std::swap(taken, state.taken);
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(state.event, &count, sizeof count);
        for (const auto& [socket, waiting] : state.waiting)
            if (waiting >= MOST_WAITING) resumed.push_back(socket);
        state.waiting.clear();
    }
    for (const uint64_t socket : resumed) {
        asio::post(state.io, [&state, socket] {
            if (const auto session = state.find(socket)) session->resume();
        });
    }
    return taken;
}

void WebSocketGate::send(uint64_t socket, std::vector<uint8_t> bytes) {
    State& state = *_state;
    asio::post(state.io, [&state, socket, bytes = std::move(bytes)]() mutable {
        if (const auto session = state.find(socket)) session->send(std::move(bytes));
    });
}

void WebSocketGate::close(uint64_t socket, uint16_t code) {
    State& state = *_state;
    asio::post(state.io, [&state, socket, code] {
        if (const auto session = state.find(socket)) session->close(code);
    });
}

}  // namespace lobby
