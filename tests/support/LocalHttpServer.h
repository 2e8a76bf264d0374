// LocalHttpServer: a tiny HTTP/1.1 server on 127.0.0.1 for tests that make real requests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Serves one request per connection on its own thread and records every request. By default
// "/status/N" answers status N, "/echo" answers 200 with the method and body and "/slow" answers
// only once a minute has passed, unless the client hangs up first (for time-outs and aborts: the
// server counts those hang-ups); a test may give its own handler instead.
class LocalHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;  // the request target, query included
        std::string body;
    };
    struct Answer {
        int status = 200;
        std::string body;
    };
    // Runs on the server's thread.
    using Handler = std::function<Answer(const Request&)>;

    static constexpr auto SLOW_ANSWER_DELAY = std::chrono::seconds(60);

    // An empty handler tests false in _answer, and that is what selects the built-in "/slow",
    // "/status/N" and "/echo" paths.
    LocalHttpServer() : LocalHttpServer(Handler()) {}
    explicit LocalHttpServer(Handler handler) : _handler(std::move(handler)) {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in address is still 0, so bind takes a free one and getsockname writes the
        // chosen number back. Listening starts before the constructor returns, so a client can
        // connect straight away.
        if (_socket < 0 || bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(_socket, 8) != 0 ||
            getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // After a failed set-up _socket is -1 and no thread was started, so isListening() is
            // false and the destructor neither joins nor closes.
            if (_socket >= 0) close(_socket);
            _socket = -1;
            return;
        }
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { _serve(); });
    }
    ~LocalHttpServer() {
        // The flag has to be set before the join, as it is what ends the loops in _serve and
        // _waitForHangUp. The socket is closed last, so the thread never polls a closed
        // descriptor.
        _stopping = true;
        if (_thread.joinable()) _thread.join();
        if (_socket >= 0) close(_socket);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool isListening() const { return _socket >= 0; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    // Returns a copy, because the server's thread may append meanwhile. A request is stored before
    // its answer is sent, so a test that has the answer also finds the request here.
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requests;
    }
    // How many clients hung up while "/slow" kept them waiting.
    int slowHangUps() const { return _slowHangUps; }

private:
    static bool _readRequest(int client, std::string& head, std::string& body) {
        std::string data;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        size_t expected = 0;
        for (;;) {
            // Complete once the head, the four bytes of the blank line and the announced body are
            // in: with headEnd 40 and Content-Length 5, that takes 49 bytes.
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + expected) break;
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            // The client closed or the read failed before the request was complete; _answer then
            // neither records nor answers it.
            if (got <= 0) return false;
            data.append(buffer, static_cast<size_t>(got));
            // Searches all the data so far, not just the new chunk, since the blank line may be
            // split between two reads.
            if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                const size_t at = data.find("Content-Length: ");
                // A match after headEnd would be body text, so it doesn't count. The header name
                // with its colon and space is 16 characters long; without the header, expected
                // stays 0 and the body is empty.
                if (at != std::string::npos && at < headEnd)
                    expected = std::strtoul(data.c_str() + at + 16, nullptr, 10);
            }
        }
        head = data.substr(0, headEnd);
        body = data.substr(headEnd + 4, expected);
        return true;
    }

    static void _write(int client, const Answer& answer) {
        // MSG_NOSIGNAL keeps a client that has already hung up from ending the test process with
        // SIGPIPE.
        const std::string text = "HTTP/1.1 " + std::to_string(answer.status) +
                                 " X\r\nContent-Length: " + std::to_string(answer.body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + answer.body;
        (void)send(client, text.data(), text.size(), MSG_NOSIGNAL);
    }

    void _serve() {
        while (!_stopping) {
            pollfd waiting{_socket, POLLIN, 0};
            // The 50 ms limit brings an idle loop back to the _stopping check.
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int client = accept(_socket, nullptr, nullptr);
            if (client < 0) continue;
            _answer(client);
            close(client);
        }
    }

    void _answer(int client) {
        std::string head, body;
        if (!_readRequest(client, head, body)) return;
        Request request;
        request.method = head.substr(0, head.find(' '));
        const size_t pathStart = request.method.size() + 1;
        // For "GET /status/404 HTTP/1.1" pathStart is 4 and the next space is at 15, which gives
        // the 11 characters "/status/404".
        request.path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
        request.body = body;
        {
            // The lock ends before the handler or the slow wait runs, so requests() isn't held up
            // by them and a handler may call it without deadlock.
            std::lock_guard<std::mutex> lock(_mutex);
            _requests.push_back(request);
        }
        // A test's own handler gets "/slow" like every other path, without the wait.
        if (!_handler && request.path == "/slow") {
            if (_waitForHangUp(client)) {
                ++_slowHangUps;
                return;
            }
            _write(client, {200, "late"});
            return;
        }
        _write(client, _handler ? _handler(request) : _defaultAnswer(request));
    }

    // True when the client closed its end before SLOW_ANSWER_DELAY passed (or the server stops).
    bool _waitForHangUp(int client) const {
        const auto until = std::chrono::steady_clock::now() + SLOW_ANSWER_DELAY;
        while (!_stopping && std::chrono::steady_clock::now() < until) {
            pollfd watched{client, POLLIN | POLLRDHUP, 0};
            if (poll(&watched, 1, 10) > 0) {
                char byte;
                // A peek of 0 bytes means the client closed its end, and an error such as a reset
                // counts too. Bytes still waiting give 1 and stay unread, so the wait goes on.
                if (recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return true;
            }
        }
        return false;
    }

    static Answer _defaultAnswer(const Request& request) {
        // rfind from position 0 matches only at the start, and 8 is the length of "/status/":
        // "/status/503" gives 503.
        if (request.path.rfind("/status/", 0) == 0) {
            const int status = std::atoi(request.path.c_str() + 8);
            return {status, "status " + std::to_string(status)};
        }
        if (request.path.rfind("/echo", 0) == 0) return {200, request.method + " " + request.body};
        return {404, "not found"};
    }

    Handler _handler;
    int _socket = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _slowHangUps{0};
    std::mutex _mutex;
    std::vector<Request> _requests;
    std::thread _thread;
};
