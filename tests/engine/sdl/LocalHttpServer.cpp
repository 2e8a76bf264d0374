// A tiny HTTP/1.1 server on 127.0.0.1 for the HTTP client's tests.
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

// One background thread polls the listening socket, takes connections one after another, reads a
// whole request, records it and answers by path. The constructor binds and listens before it
// starts the thread, so clients can connect as soon as it returns; the destructor raises _stopping
// and joins. The request list is shared with the test's thread and guarded by _mutex, while
// _stopping is atomic.
constexpr auto SLOW_ANSWER_DELAY = std::chrono::milliseconds(3000);

// Collects bytes until the blank line after the headers and then the announced body have arrived,
// since one recv may return only part of either. Returns false when the client closes or the read
// fails first. Without a Content-Length header the body counts as empty.
bool _readRequest(int client, std::string& head, std::string& body) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t expected = 0;
    for (;;) {
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + expected) break;
        const ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        data.append(buffer, static_cast<size_t>(got));
        // The search covers all data so far, so a blank line split between two reads is still
        // found.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            const size_t at = data.find("Content-Length: ");
            if (at != std::string::npos && at < headEnd)
                expected = std::strtoul(data.c_str() + at + 16, nullptr, 10);
        }
    }
    head = data.substr(0, headEnd);
    body = data.substr(headEnd + 4, expected);
    return true;
}

// A client that has timed out may be gone by now; MSG_NOSIGNAL keeps that from ending the test
// process with SIGPIPE.
void _write(int client, int status, const std::string& body) {
    const std::string answer = "HTTP/1.1 " + std::to_string(status) +
                               " X\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\nConnection: close\r\n\r\n" + body;
    (void)send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
    _socket = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address asks for port 0, so the system picks a free port, which getsockname
    // reports below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (_socket < 0 || bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(_socket, 8) != 0 ||
        getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (_socket >= 0) close(_socket);
        _socket = -1;
        return;
    }
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { _serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    _stopping = true;
    // The thread still uses _socket, so the socket is closed only after the join.
    if (_thread.joinable()) _thread.join();
    if (_socket >= 0) close(_socket);
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

void LocalHttpServer::_serve() {
    while (!_stopping) {
        pollfd waiting{_socket, POLLIN, 0};
        // The 50 ms limit lets the loop notice _stopping even when nobody connects.
        if (poll(&waiting, 1, 50) <= 0) continue;
        const int client = accept(_socket, nullptr, nullptr);
        if (client < 0) continue;
        _answer(client);
        close(client);
    }
}

void LocalHttpServer::_answer(int client) {
    std::string head, body;
    if (!_readRequest(client, head, body)) return;
    Request request;
    request.method = head.substr(0, head.find(' '));
    // "POST /echo HTTP/1.1" gives the method "POST", pathStart 5 and the path "/echo".
    const size_t pathStart = request.method.size() + 1;
    request.path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
    request.body = body;
    {
        // Recorded before the answer goes out, so a client that has its answer also finds its
        // request in requests().
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(request);
    }
    if (request.path.rfind("/status/", 0) == 0) {
        const int status = std::atoi(request.path.c_str() + 8);
        _write(client, status, "status " + std::to_string(status));
    } else if (request.path.rfind("/echo", 0) == 0) {
        _write(client, 200, request.method + " " + request.body);
    } else if (request.path == "/slow") {
        const auto until = std::chrono::steady_clock::now() + SLOW_ANSWER_DELAY;
        // Waits in short steps so that the destructor needn't sit out the full delay.
        while (!_stopping && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        _write(client, 200, "late");
    } else {
        _write(client, 404, "not found");
    }
}
