// The libcurl HTTP client against a local server: status, body, time-out, main-thread delivery.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "engine/CurlHttpClient.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "support/LocalHttpServer.h"

using engine::CurlHttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace {

class CurlHttpClientTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that is not listening.
    void SetUp() override {
        ASSERT_TRUE(_server.isListening());
        _scheduler = new engine::Scheduler();
    }
    void TearDown() override { _scheduler->release(); }

    // The client hands its answers to the scheduler of the fixture, and they wait there until a
    // test calls update. The function refers to the fixture, so clients live in the test bodies
    // and are gone before TearDown releases the scheduler.
    std::unique_ptr<CurlHttpClient> makeClient(
        std::chrono::milliseconds timeout = CurlHttpClient::DEFAULT_TIMEOUT) {
        return std::make_unique<CurlHttpClient>(
            [this](std::function<void()> call) { _scheduler->performFunctionInMainThread(std::move(call)); },
            timeout);
    }

    // Runs frames on this (the main) thread until the answer arrives or five seconds pass.
    std::optional<HttpResponse> await(CurlHttpClient& client, HttpRequest request) {
        std::optional<HttpResponse> answer;
        const auto mainThread = std::this_thread::get_id();
        // The callback refers to locals of this function. It runs inside update below, on this
        // same thread, so the answer needs no lock.
        client.send(std::move(request), [&](const HttpRequest&, const HttpResponse& response) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            answer = response;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!answer && std::chrono::steady_clock::now() < deadline) {
            _scheduler->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Still empty when the deadline passed, which is why callers assert the result before they
        // use it.
        return answer;
    }

    LocalHttpServer _server;
    engine::Scheduler* _scheduler = nullptr;
};

HttpRequest request(engine::HttpMethod method, std::string url, std::string body = {}) {
    HttpRequest r;
    r.method = method;
    r.url = std::move(url);
    r.body = std::move(body);
    return r;
}

}  // namespace

TEST_F(CurlHttpClientTest, ReportsStatusAndBody) {
    auto client = makeClient();
    struct Case {
        engine::HttpMethod method;
        const char* path;
        const char* body;
        int status;
        const char* answer;
    };
    // A 503 counts as a success too: isSucceed speaks of the transfer, and the status is judged
    // separately. The echo answers with the method, a space and the body, so a GET gives "GET "
    // with nothing after it.
    const Case cases[] = {
        {engine::HttpMethod::GET, "/status/200", "", 200, "status 200"},
        {engine::HttpMethod::GET, "/status/503", "", 503, "status 503"},
        {engine::HttpMethod::GET, "/echo?gameId=7&email=a%40b", "", 200, "GET "},
        {engine::HttpMethod::POST, "/echo", "gameId=7&content=x%2By", 200, "POST gameId=7&content=x%2By"},
    };
    for (const Case& c : cases) {
        auto response = await(*client, request(c.method, _server.url(c.path), c.body));
        ASSERT_TRUE(response) << c.path;
        EXPECT_TRUE(response->isSucceed()) << response->error;
        EXPECT_EQ(response->status, c.status) << c.path;
        EXPECT_EQ(response->body, c.answer) << c.path;
    }
    // The server keeps the requests in the order of the table, so entries 2 and 3 are the two echo
    // cases. They show that the query and the body arrive with their percent escapes untouched.
    const auto seen = _server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].path, "/echo?gameId=7&email=a%40b");
    EXPECT_EQ(seen[3].method, "POST");
    EXPECT_EQ(seen[3].body, "gameId=7&content=x%2By");
}

TEST_F(CurlHttpClientTest, AnswerWaitsForTheNextFrame) {
    // Set by whichever thread delivers the answer and read by this one, hence atomic. It is set
    // after the call is queued, so once it is true the next update can find the callback.
    std::atomic<bool> posted{false};
    CurlHttpClient client([&](std::function<void()> call) {
        _scheduler->performFunctionInMainThread(std::move(call));
        posted = true;
    });
    bool called = false;
    client.get(_server.url("/status/200"), [&](const HttpRequest&, const HttpResponse&) { called = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!posted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(posted) << "the answer never arrived";
    // The answer is in the queue by now but no frame has run, so the callback must not have run
    // either.
    EXPECT_FALSE(called) << "the callback ran outside the main thread's frame";
    while (!called && std::chrono::steady_clock::now() < deadline) {
        _scheduler->update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(called);
}

TEST_F(CurlHttpClientTest, FailuresArriveAsErrors) {
    // The short time-out ends the request to the slow address long before the five seconds that
    // await allows. No answer was received, so the status stays 0 and just the error text is
    // filled.
    auto client = makeClient(std::chrono::milliseconds(300));
    auto late = await(*client, request(engine::HttpMethod::GET, _server.url("/slow")));
    ASSERT_TRUE(late) << "the time-out did not end the transfer";
    EXPECT_FALSE(late->isSucceed());
    EXPECT_EQ(late->status, 0);
    EXPECT_FALSE(late->error.empty());

    // The first address has a port where normally nothing listens, and the other two use schemes
    // other than HTTP. Each must come back as a failed answer through the callback, and the local
    // file must not show up as a body.
    for (const char* url : {"http://127.0.0.1:1/", "file:///etc/passwd", "ftp://127.0.0.1/"}) {
        auto failed = await(*client, request(engine::HttpMethod::GET, url));
        ASSERT_TRUE(failed) << url;
        EXPECT_FALSE(failed->isSucceed()) << url;
        EXPECT_TRUE(failed->body.empty()) << url;
    }
}

TEST_F(CurlHttpClientTest, ShutdownAbortsTransferInFlight) {
    bool called = false;
    auto client = makeClient();
    client->get(_server.url("/slow"), [&](const HttpRequest&, const HttpResponse&) { called = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The client may be destroyed only once the server has seen the request; otherwise the test
    // might cover a transfer that had not yet begun.
    while (_server.requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(_server.requests().empty());
    // The server would answer only after a minute: the client hangs up, it does not wait.
    client.reset();
    // The server notices the closed connection on its own time, so the count is polled before it
    // is checked.
    while (_server.slowHangUps() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(_server.slowHangUps(), 1);
    // One more frame would run a callback left in the queue; an aborted request must not have put
    // one there.
    _scheduler->update(0.0f);
    EXPECT_FALSE(called);
}

TEST_F(CurlHttpClientTest, DefaultDeliveryGoesThroughTheDirector) {
    engine::Director::purge();
    // Without a delivery function the client uses the Director, so the main loop below, not the
    // scheduler of the fixture, brings the answer.
    CurlHttpClient client;
    std::optional<int> status;
    client.get(_server.url("/status/201"),
               [&](const HttpRequest&, const HttpResponse& r) { status = r.status; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!status && std::chrono::steady_clock::now() < deadline) {
        engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // An empty optional is unequal to any number, so a missed deadline fails here as well.
    EXPECT_EQ(status, 201);
    engine::Director::purge();
}
