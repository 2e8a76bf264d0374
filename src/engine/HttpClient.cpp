// The shared HTTP client instance and the GET/POST conveniences.
#include "engine/HttpClient.h"

#include <memory>

#if defined(__EMSCRIPTEN__)
#include "engine/FetchHttpClient.h"
#else
#include "engine/CurlHttpClient.h"
#endif

namespace engine {

namespace {
// Chooses which HTTP client the game talks to and builds simple requests for it. An installed
// client takes precedence and stays owned by its installer; otherwise a platform default is
// created on first use and owned here.
HttpClient* _installed = nullptr;
#if defined(__EMSCRIPTEN__)
using DefaultHttpClient = FetchHttpClient;
#else
using DefaultHttpClient = CurlHttpClient;
#endif
std::unique_ptr<DefaultHttpClient> _default;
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
    if (!_default) _default = std::make_unique<DefaultHttpClient>();
    return _default.get();
}

// Passing nullptr goes back to the default client.
void HttpClient::setInstance(HttpClient* client) {
    _installed = client;
}

// Leaves an installed client in place. Pointers to the default obtained earlier become invalid,
// and a later getInstance() creates a new one if none is installed.
void HttpClient::destroyInstance() {
    _default.reset();
}

}  // namespace engine
