// HTTP client in a browser: emscripten_fetch, answers handed to the next frame.
#pragma once

#include <chrono>
#include <cstddef>

#include "engine/HttpClient.h"

namespace engine {

// A browser has no threads to block, so the page's own fetch runs each transfer; the answer arrives
// between frames and is run at the start of the next one through the Director's scheduler, as the
// desktop client's worker does.
class FetchHttpClient : public HttpClient {
public:
    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{20000};
    static constexpr size_t MAX_BODY_BYTES = 16 * 1024 * 1024;

    void send(HttpRequest request, HttpCallback callback) override;
};

}  // namespace engine
