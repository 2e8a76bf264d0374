// emscripten_fetch transfers for the engine's HTTP client interface.
#include "engine/FetchHttpClient.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// What one transfer keeps alive until its answer ran: the request, the callback, the header strings
// fetch points at, and the scheduler that runs the answer.
struct Transfer {
    HttpRequest request;
    HttpCallback callback;
    std::vector<std::string> headerParts;
    std::vector<const char*> headerPointers;
    Scheduler* scheduler = nullptr;
};

void _finish(emscripten_fetch_t* fetch, bool completed) {
    std::unique_ptr<Transfer> transfer(static_cast<Transfer*>(fetch->userData));
    HttpResponse response;
    response.status = fetch->status;
    if (completed && fetch->numBytes > FetchHttpClient::MAX_BODY_BYTES) {
        response.error = "response body too large";
    } else if (completed && fetch->status != 0) {
        response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    } else {
        response.error = fetch->statusText[0] ? fetch->statusText : "no answer";
    }
    if (!response.error.empty()) {
        // The query can carry personal data, so only the address before it is logged.
        const std::string address = transfer->request.url.substr(0, transfer->request.url.find('?'));
        log("HTTP %s failed: %s", address.c_str(), response.error.c_str());
    }
    emscripten_fetch_close(fetch);
    Scheduler* scheduler = transfer->scheduler;
    if (!transfer->callback) {
        scheduler->release();
        return;
    }
    scheduler->performFunctionInMainThread(
        [transfer = std::shared_ptr<Transfer>(std::move(transfer)), response = std::move(response)]() {
            transfer->callback(transfer->request, response);
            // The Director still holds its scheduler while it runs functions, so this never deletes it.
            transfer->scheduler->release();
        });
}

void _succeeded(emscripten_fetch_t* fetch) {
    _finish(fetch, true);
}

void _failed(emscripten_fetch_t* fetch) {
    _finish(fetch, false);
}

}  // namespace

void FetchHttpClient::send(HttpRequest request, HttpCallback callback) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->callback = std::move(callback);
    // Taken now: the Director may be torn down before the answer arrives.
    transfer->scheduler = Director::getInstance()->getScheduler();
    transfer->scheduler->retain();
    for (const std::string& line : transfer->request.headers) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const size_t value = line.find_first_not_of(' ', colon + 1);
        transfer->headerParts.push_back(line.substr(0, colon));
        transfer->headerParts.push_back(value == std::string::npos ? "" : line.substr(value));
    }
    for (const std::string& part : transfer->headerParts) transfer->headerPointers.push_back(part.c_str());
    transfer->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, transfer->request.method == HttpMethod::POST ? "POST" : "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = static_cast<unsigned>(DEFAULT_TIMEOUT.count());
    attributes.requestHeaders = transfer->headerPointers.data();
    if (transfer->request.method == HttpMethod::POST) {
        attributes.requestData = transfer->request.body.data();
        attributes.requestDataSize = transfer->request.body.size();
    }
    attributes.onsuccess = _succeeded;
    attributes.onerror = _failed;
    attributes.userData = transfer.get();
    const std::string url = transfer->request.url;
    if (emscripten_fetch(&attributes, url.c_str())) transfer.release();
}

}  // namespace engine
