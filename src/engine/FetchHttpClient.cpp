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

// Hands the response to the callback on the main thread, at the next frame, and lets the
// scheduler go.
void _answer(std::unique_ptr<Transfer> transfer, HttpResponse response) {
    if (!response.error.empty()) {
        // The query can carry personal data, so only the address before it is logged.
        const std::string address = transfer->request.url.substr(0, transfer->request.url.find('?'));
        log("HTTP %s failed: %s", address.c_str(), response.error.c_str());
    }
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

// Both fetch's success and its error end here. It calls an answer outside 200-299 an error, but
// like any answer it completed the transfer, with its status and body, as the desktop's client
// reports it; only without a status did nothing arrive (no connection, a time-out).
void _finish(emscripten_fetch_t* fetch) {
    std::unique_ptr<Transfer> transfer(static_cast<Transfer*>(fetch->userData));
    HttpResponse response;
    if (fetch->status == 0) {
        response.error = fetch->statusText[0] ? fetch->statusText : "no answer";
    } else if (fetch->numBytes > FetchHttpClient::MAX_BODY_BYTES) {
        response.error = "response body too large";
    } else {
        response.status = fetch->status;
        if (fetch->data) response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);
    _answer(std::move(transfer), std::move(response));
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
    // REPLACE: straight to the network, without first looking for a stored answer in IndexedDB.
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attributes.timeoutMSecs = static_cast<unsigned>(DEFAULT_TIMEOUT.count());
    attributes.requestHeaders = transfer->headerPointers.data();
    if (transfer->request.method == HttpMethod::POST) {
        attributes.requestData = transfer->request.body.data();
        attributes.requestDataSize = transfer->request.body.size();
    }
    attributes.onsuccess = _finish;
    attributes.onerror = _finish;
    attributes.userData = transfer.get();
    const std::string url = transfer->request.url;
    if (emscripten_fetch(&attributes, url.c_str())) {
        transfer.release();
        return;
    }
    // Not even started: the caller hears of it as of any other failure.
    HttpResponse response;
    response.error = "could not start the request";
    _answer(std::move(transfer), std::move(response));
}

}  // namespace engine
