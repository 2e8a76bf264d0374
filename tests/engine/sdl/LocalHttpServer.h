// A tiny HTTP/1.1 server on 127.0.0.1 for the HTTP client's tests.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Serves one request per connection: "/status/N" answers status N, "/echo" answers 200 with the
// method and body, "/slow" waits before answering (for time-outs). Requests are recorded.
class LocalHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string body;
    };

    LocalHttpServer();
    ~LocalHttpServer();

    bool isListening() const { return _socket >= 0; }
    std::string url(const std::string& path) const;
    std::vector<Request> requests();

private:
    void _serve();
    void _answer(int client);

    int _socket = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::mutex _mutex;
    std::vector<Request> _requests;
    std::thread _thread;
};
