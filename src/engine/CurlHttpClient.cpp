// HTTP client on libcurl: one worker thread, callbacks handed to the main thread.
#include "engine/CurlHttpClient.h"

#include <curl/curl.h>

#include <memory>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Runs HTTP requests one after another on a worker thread and passes the answers on for the main
// thread. send() queues a job under the mutex, the worker takes it out, performs it with curl
// without holding the lock, and delivers the callback through the given poster or the Director's
// scheduler. A job without a poster holds a scheduler reference from send() until its callback has
// run or the client is destroyed. The stop flag ends both the waiting worker and a transfer in
// progress.
struct Transfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

size_t _appendBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The test comes before the append, so the body cannot grow past the limit; a body of exactly
    // MAX_BODY_BYTES still fits.
    if (transfer->body.size() + bytes > CurlHttpClient::MAX_BODY_BYTES) {
        transfer->tooLarge = true;
        return 0;  // makes curl abort the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Lets the destructor abort a transfer in flight instead of waiting for its time-out.
int _progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

void _initCurlOnce() {
    // Several clients may be constructed, but curl's global set-up should run once, before any
    // handle is created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlHttpClient::CurlHttpClient(MainThreadPoster poster, std::chrono::milliseconds timeout)
    : _poster(std::move(poster)), _timeout(timeout) {
    _initCurlOnce();
    // The thread starts last, when the members it uses are initialised.
    _worker = std::thread([this] { _run(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Setting the flag under the mutex keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        _stopping = true;
    }
    _wake.notify_all();
    // After the join no other thread touches the two lists below, so they are read without the
    // lock.
    _worker.join();
    // Reference counts are main-thread business, so the worker hands these back instead.
    for (Job& job : _jobs) {
        if (job.scheduler) job.scheduler->release();
    }
    for (Scheduler* scheduler : _undelivered) scheduler->release();
}

void CurlHttpClient::send(HttpRequest request, HttpCallback callback) {
    Job job{std::move(request), std::move(callback)};
    if (!_poster && job.callback) {
        // Taken here, on the main thread: the Director may be torn down before the answer arrives.
        job.scheduler = Director::getInstance()->getScheduler();
        job.scheduler->retain();
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void CurlHttpClient::_run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // Stopping wins over waiting jobs; they stay in the queue, where the destructor
            // releases their schedulers.
            if (_stopping) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // The lock is already released, so send() does not block for the length of a transfer.
        HttpResponse response = _perform(job.request);
        // A stop during the transfer discards the response, and the scheduler reference goes back
        // to the destructor.
        if (_stopping) {
            std::lock_guard<std::mutex> lock(_mutex);
            if (job.scheduler) _undelivered.push_back(job.scheduler);
            return;
        }
        _deliver(std::move(job), std::move(response));
    }
}

HttpResponse CurlHttpClient::_perform(const HttpRequest& request) {
    HttpResponse response;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        response.error = "curl_easy_init failed";
        return response;
    }
    Transfer transfer;
    transfer.stopping = &_stopping;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const std::string& line : request.headers) headers = curl_slist_append(headers, line.c_str());

    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    // Other schemes that curl supports, such as file, are refused.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Curl must not use signals for its time-outs in a program with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The total limit includes connecting, so both phases together get one _timeout. Curl takes a
    // total of 0 as no limit.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &_appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // Curl calls the progress function only when this option is off; without it a stop would have
    // to wait for the transfer to finish.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    if (headers) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    if (request.method == HttpMethod::POST) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // Curl keeps this pointer without copying the data, so the request must stay unchanged
        // until the transfer ends. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    const CURLcode result = curl_easy_perform(handle);
    curl_slist_free_all(headers);
    // An HTTP error status is still a completed transfer: a 404 arrives here with status 404, its
    // body and an empty error.
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        response.body = std::move(transfer.body);
    } else {
        // The size limit is tested first because curl itself would report just a write error. Its
        // detailed text comes next, then the general text for the code.
        response.error = transfer.tooLarge ? "response body too large"
                                           : (errorText[0] ? errorText : curl_easy_strerror(result));
        // The query can carry personal data, so only the address before it is logged.
        const std::string address = request.url.substr(0, request.url.find('?'));
        log("HTTP %s failed: %s", address.c_str(), response.error.c_str());
    }
    return response;
}

void CurlHttpClient::_deliver(Job job, HttpResponse response) {
    // send() takes a scheduler reference only for jobs with a callback, so there is nothing to
    // release here.
    if (!job.callback) return;
    // The pointer is copied out first, because the job is moved into the closure on the next line.
    Scheduler* scheduler = job.scheduler;
    auto call = [job = std::move(job), response = std::move(response)]() {
        job.callback(job.request, response);
        // The Director still holds its scheduler while it runs functions, so this never deletes it.
        if (job.scheduler) job.scheduler->release();
    };
    if (scheduler) {
        scheduler->performFunctionInMainThread(std::move(call));
    } else {
        // A job with a callback but no scheduler means that send() found a poster, so _poster is
        // callable here.
        _poster(std::move(call));
    }
}

}  // namespace engine
