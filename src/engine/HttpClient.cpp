// The shared HTTP client instance and the GET/POST conveniences.
#include "engine/HttpClient.h"

#include <memory>

#include "engine/CurlHttpClient.h"

namespace engine {

namespace {
// Fills in GET and POST requests for the virtual send(), and holds the shared client, where an
// installed one takes precedence over a default built on first use.
HttpClient* _installed = nullptr;
// Owned here, unlike _installed, which belongs to whoever installed it.
std::unique_ptr<CurlHttpClient> _default;
}  // namespace

void HttpClient::get(const std::string& url, HttpCallback callback) {
    HttpRequest request;
    request.url = url;
    send(std::move(request), std::move(callback));
}

void HttpClient::post(const std::string& url, const std::string& body, HttpCallback callback) {
    HttpRequest request;
    request.method = HttpMethod::POST;
    request.url = url;
    request.body = body;
    send(std::move(request), std::move(callback));
}

HttpClient* HttpClient::getInstance() {
    if (_installed) return _installed;
    if (!_default) _default = std::make_unique<CurlHttpClient>();
    return _default.get();
}

void HttpClient::setInstance(HttpClient* client) {
    _installed = client;
}

// An installed client is left alone. A later getInstance() with none installed builds a new
// default.
void HttpClient::destroyInstance() {
    _default.reset();
}

}  // namespace engine
