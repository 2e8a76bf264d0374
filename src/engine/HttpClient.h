// The engine's HTTP client interface with its request and response values.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class HttpMethod { GET, POST };

struct HttpRequest {
    HttpMethod method = HttpMethod::GET;
    std::string url;
    std::string body;                  // sent as the POST body
    std::vector<std::string> headers;  // "Name: value" lines
};

struct HttpResponse {
    int status = 0;  // 0 when no answer arrived (connection failure, time-out)
    std::string body;
    std::string error;  // empty when the transfer completed

    bool isSucceed() const { return error.empty() && status != 0; }
};

using HttpCallback = std::function<void(const HttpRequest&, const HttpResponse&)>;

// Game code talks to this interface so tests can record requests instead of sending them; the real
// client runs transfers on a worker thread and calls back on the engine's main thread.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual void send(HttpRequest request, HttpCallback callback) = 0;

    void get(const std::string& url, HttpCallback callback);
    void post(const std::string& url, const std::string& body, HttpCallback callback);

    // The installed client, or a lazily made default one (libcurl on the desktop, fetch in a browser)
    // delivering through the Director's scheduler.
    static HttpClient* getInstance();
    // Installs a client the caller keeps alive (nullptr returns to the default one).
    static void setInstance(HttpClient* client);
    // Stops the default client's worker (at shutdown, before the engine goes away).
    static void destroyInstance();
};

}  // namespace engine
