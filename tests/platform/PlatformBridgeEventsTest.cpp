// Tests of host events: the move to the main thread, the two-player connection and the subscriptions.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/PlatformBridge.h"
#include "support/ManualMainThreadQueue.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"

namespace {

using Client = PlatformBridge::MultiplayerClient;

// Host events pass a hand-run main-thread queue, so each test decides when they are delivered.
class PlatformBridgeEventsTest : public ::testing::Test {
protected:
    // The connection state and the callbacks are reached through static calls on the client, not
    // through the fixture, so they would carry over from one test to the next.
    void TearDown() override {
        // Leave the connection closed and no callbacks behind for the next test.
        _host.sendEvent("mpConnected", "failure", "");
        // sendEvent only queues, so the closing answer takes effect here. The same run also drains
        // whatever a test left undelivered.
        _queue.runPending();
        Client::unregisterConnectionCallback();
        // ReceivedMessagesAreDecodedForTheReceiver leaves its receiver registered, and that lambda
        // refers to a vector local to the test body, which is gone by now. It has to be dropped
        // before another message is delivered.
        Client::unregisterMessageReceiver();
    }

    // Connects through the host's answer alone, so no connectMp request is recorded. The answer
    // itself makes the bridge hide its indicator; clearing the calls afterwards lets a test
    // compare the whole call list with just what it caused.
    void connect() {
        _host.sendEvent("mpConnected", "success", "");
        _queue.runPending();
        ASSERT_TRUE(Client::isConnected());
        _host.clearCalls();
    }

    TemporaryStore _store;
    RecordingHost _host;
    ManualMainThreadQueue _queue;
};

TEST_F(PlatformBridgeEventsTest, EventsFromHostThreadsRunOnlyOnTheMainThreadInArrivalOrder) {
    // Both vectors are filled without a lock. That works because the handler runs inside
    // runPending on the test's thread, after the senders have been joined.
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
    const int id =
        PlatformBridge::addEventHandler("keyboardInput", [&](const auto& a1, const auto& a2, const auto&) {
            seen.push_back(a1 + ":" + a2);
            threads.push_back(std::this_thread::get_id());
        });

    std::vector<std::thread> senders;
    for (int sender = 0; sender < 4; ++sender) {
        senders.emplace_back([this, sender] {
            for (int i = 0; i < 25; ++i) {
                // Temporaries: the bridge must keep its own copies after the call returns.
                _host.sendEvent(std::string("keyboardInput"), "tag" + std::to_string(sender),
                                std::to_string(i));
            }
        });
    }
    // Joining first makes the count exact: 4 senders with 25 events each leave 100 entries pending
    // and none delivered.
    for (auto& sender : senders) sender.join();
    EXPECT_TRUE(seen.empty()) << "nothing may run on a host thread";
    EXPECT_EQ(_queue.pending(), 100u);

    _queue.runPending();
    // The handler goes before the first ASSERT, since a failing ASSERT returns from the test and
    // would leave a handler pointing at destroyed locals.
    PlatformBridge::removeEventHandler(id);

    ASSERT_EQ(seen.size(), 100u);
    for (const auto& thread : threads) EXPECT_EQ(thread, std::this_thread::get_id());
    // The interleaving of the four threads is not fixed, so order is checked per sender. For
    // sender 2 the entries must read tag2:0, tag2:1 and so on; a lost or swapped one breaks the
    // comparison, and the final count of 25 catches missing ones at the end.
    for (int sender = 0; sender < 4; ++sender) {
        int next = 0;
        for (const auto& entry : seen) {
            if (entry.rfind("tag" + std::to_string(sender) + ":", 0) == 0) {
                EXPECT_EQ(entry, "tag" + std::to_string(sender) + ":" + std::to_string(next++));
            }
        }
        EXPECT_EQ(next, 25);
    }
}

TEST_F(PlatformBridgeEventsTest, MpConnectedFollowsTheAnswerAndHidesTheConnectionIndicator) {
    std::vector<std::pair<bool, std::string>> answers;
    Client::registerConnectionCallback(
        [&](bool connected, const std::string& message) { answers.emplace_back(connected, message); });

    _host.sendEvent("mpConnected", "success", "hello");
    _queue.runPending();
    EXPECT_TRUE(Client::isConnected());
    _host.sendEvent("mpConnected", "failed", "peer left");
    _queue.runPending();
    EXPECT_FALSE(Client::isConnected());

    const std::vector<std::pair<bool, std::string>> expected = {{true, "hello"}, {false, "peer left"}};
    EXPECT_EQ(answers, expected);
    // Success and failure both end the waiting, so each of the two answers hides the indicator
    // once. It is the same number 2 that Client::connect shows.
    const HostCall hide = {"setLoadingAnimationVisible", {"false", "2"}};
    EXPECT_EQ(_host.calls(), std::vector<HostCall>({hide, hide}));

    Client::unregisterConnectionCallback();
    // This answer still opens the connection although nobody listens; TearDown closes it again.
    _host.sendEvent("mpConnected", "success", "");
    _queue.runPending();
    EXPECT_EQ(answers.size(), 2u) << "an unregistered callback is not called";
}

TEST_F(PlatformBridgeEventsTest, MessagesAreSentOnlyWhileConnectedAsBase64) {
    const std::vector<uint8_t> bytes = {0x00, 0x01, 0x02, 0xFF};
    Client::sendMessageWithData("battleUpdate", bytes);
    EXPECT_TRUE(_host.calls().empty());

    // The send before this point left no call, and connect() clears the list, so the single call
    // expected below comes from the second send. Its payload splits as 00 01 02 to AAEC and the
    // leftover FF to /w==, with two padding characters for the one remaining byte.
    connect();
    Client::sendMessageWithData("battleUpdate", bytes);
    EXPECT_EQ(_host.calls(),
              std::vector<HostCall>({{"sendMpMessageWithData", {"battleUpdate", "AAEC/w=="}}}));

    _host.clearCalls();
    // Disconnecting takes effect at once, without an answer from the host: the queue is not run
    // before the state is checked and the next send is dropped.
    Client::disconnect();
    EXPECT_FALSE(Client::isConnected());
    Client::sendMessageWithData("battleUpdate", bytes);
    EXPECT_EQ(_host.calls(), std::vector<HostCall>({{"disconnectMp", {}}}));
}

TEST_F(PlatformBridgeEventsTest, ConnectAndDisconnectDependOnTheConnectionState) {
    Client::disconnect();
    EXPECT_TRUE(_host.calls().empty()) << "disconnecting while not connected does nothing";

    Client::connect(true, 12);
    EXPECT_EQ(_host.calls(), std::vector<HostCall>({{"connectMp", {"true", "12"}},
                                                    {"setLoadingAnimationVisible", {"true", "2"}}}));

    // Client::connect only asked the host; the helper supplies the answer and empties the call
    // list, so the check below concerns the second request alone.
    connect();
    Client::connect(false, 12);
    EXPECT_TRUE(_host.calls().empty()) << "connecting while connected does nothing";
}

TEST_F(PlatformBridgeEventsTest, ReceivedMessagesAreDecodedForTheReceiver) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> received;
    _host.sendEvent("mpReceiveMessage", "battleLost", "");
    // Delivered now, while no receiver exists. Left in the queue, it could reach the receiver
    // registered next and add an entry to the expected list.
    _queue.runPending();  // no receiver yet: nothing to call

    Client::registerMessageReceiver([&](const std::string& name, const std::vector<uint8_t>& data) {
        received.emplace_back(name, data);
    });
    _host.sendEvent("mpReceiveMessage", "battleUpdate", "AAEC/w==");
    // The malformed payload sits between two good ones to show that only it is lost. An empty
    // payload, by contrast, is valid and arrives as an empty vector.
    _host.sendEvent("mpReceiveMessage", "battleInit", "not base64!");
    _host.sendEvent("mpReceiveMessage", "battleLost", "");
    _queue.runPending();

    const std::vector<std::pair<std::string, std::vector<uint8_t>>> expected = {
        {"battleUpdate", {0x00, 0x01, 0x02, 0xFF}}, {"battleLost", {}}};
    EXPECT_EQ(received, expected) << "a malformed payload is dropped";
}

TEST_F(PlatformBridgeEventsTest, HandlersRunInOrderBeforeTheIndicatorIsHiddenAndMayUnsubscribe) {
    std::vector<std::string> log;
    // Declared ahead of the first handler, which captures it by reference; the real id is known
    // only once the second handler has been registered.
    int second = 0;
    const int first =
        PlatformBridge::addEventHandler("videoAdEvent", [&](const auto& a1, const auto&, const auto&) {
            // The number of host calls made so far reveals the order: 0 at the first event means
            // the indicator is not hidden yet, and 1 at the second is the hide that followed the
            // first event.
            log.push_back("first " + a1 + " after " + std::to_string(_host.calls().size()) + " calls");
            // Removes a handler whose turn in the running dispatch is still to come, so it must
            // not be called even for this event. The second event repeats the removal with an id
            // that is already gone.
            PlatformBridge::removeEventHandler(second);
        });
    second = PlatformBridge::addEventHandler(
        "videoAdEvent", [&](const auto& a1, const auto&, const auto&) { log.push_back("second " + a1); });
    const int other = PlatformBridge::addEventHandler(
        "mpInvited", [&](const auto& a1, const auto&, const auto&) { log.push_back("invited " + a1); });

    _host.sendEvent("videoAdEvent", "started");
    _host.sendEvent("videoAdEvent", "completed");
    _host.sendEvent("noSuchEvent", "x");
    _host.sendEvent("mpInvited", "3");
    _queue.runPending();
    PlatformBridge::removeEventHandler(first);
    PlatformBridge::removeEventHandler(other);

    const std::vector<std::string> expected = {"first started after 0 calls", "first completed after 1 calls",
                                               "invited 3"};
    EXPECT_EQ(log, expected);
    // Two hides for four events: the unknown event and mpInvited add none.
    const HostCall hide = {"setLoadingAnimationVisible", {"false", "4"}};
    EXPECT_EQ(_host.calls(), std::vector<HostCall>({hide, hide}));
}

TEST_F(PlatformBridgeEventsTest, LoginStateHidesTheGameServicesIndicator) {
    std::string state;
    const int id = PlatformBridge::addEventHandler(
        "receivedGameServicesLoginState", [&](const auto& a1, const auto&, const auto&) { state = a1; });
    _host.sendEvent("receivedGameServicesLoginState", "success");
    _queue.runPending();
    PlatformBridge::removeEventHandler(id);

    EXPECT_EQ(state, "success");
    EXPECT_EQ(_host.calls(), std::vector<HostCall>({{"setLoadingAnimationVisible", {"false", "1"}}}));
}

TEST_F(PlatformBridgeEventsTest, TheNextStartSignsInSilentlyExactlyWhenTheHostSaysThePlayerIsSignedIn) {
    const struct {
        const char* what;
        std::function<void()> call;
        const char* state;
        bool autoLogin;
    } cases[] = {
        {"a sign-out cancelled in the host's dialog", [] { PlatformBridge::logoutOfGameServices(); },
         "success", true},
        {"a sign-out", [] { PlatformBridge::logoutOfGameServices(); }, "signedOut", false},
        {"a sign-in given up in the host's dialog", [] { PlatformBridge::loginToGameServices(true); },
         "signedOut", false},
        {"a sign-in", [] { PlatformBridge::loginToGameServices(true); }, "success", true},
        {"no game services on this platform", [] { PlatformBridge::loginToGameServices(true); },
         "unavailable", false},
    };
    // The rows share one store, so each starts from the value the previous one left. What counts
    // is the state the host reports, not the request: a logout answered with success keeps the
    // automatic login on.
    for (const auto& step : cases) {
        SCOPED_TRACE(step.what);
        step.call();
        _host.sendEvent("receivedGameServicesLoginState", step.state);
        _queue.runPending();
        // As the next start reads it: from the store file.
        _store.reopen();
        // The fallback is false, so a missing key passes in the false rows too; the true rows are
        // the ones that prove a value reached the file.
        EXPECT_EQ(vorn::Storage::read(PlatformBridge::AUTO_LOGIN_KEY, engine::Variant(false)).asBool(),
                  step.autoLogin);
    }
}

TEST_F(PlatformBridgeEventsTest, OnlyASignedSavedGameReplacesTheStoreBeforeTheHandlersRun) {
    vorn::Storage::write("num_coins", engine::Variant(900));
    const std::string saved = vorn::Storage::readRaw();
    // Storing 5 after taking the snapshot tells the outcomes apart: 900 means the snapshot was
    // installed, 5 that the store was kept.
    vorn::Storage::write("num_coins", engine::Variant(5));
    std::string edited = saved;
    // The pattern is 13 characters long, as is its replacement, so nothing but the number changes
    // and the rest of the text stays as it was saved.
    edited.replace(edited.find("<integer>900<"), 13, "<integer>999<");
    LOCALE[PlatformBridge::SNAPSHOT_REFUSED_MESSAGE_KEY] = "not loaded";
    const struct {
        const char* name;
        std::string snapshot;
        bool installed;
    } cases[] = {
        {"edited, stale digest", edited, false},
        {"truncated", saved.substr(0, saved.size() - 30), false},
        {"empty", "", false},
        {"good", saved, true},
    };
    // The good snapshot has to come last, because it replaces the store and the refused cases
    // expect to find 5 there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = vorn::Storage::readRaw();
        _host.clearCalls();
        int coinsSeenByHandler = -1;
        const int id =
            PlatformBridge::addEventHandler("loadedSnapshot", [&](const auto&, const auto&, const auto&) {
                // Reading the store inside the handler proves the order: it sees 900 only if the
                // snapshot was installed before the handler ran. The initial -1 remains if it was
                // never called.
                coinsSeenByHandler = vorn::Storage::read("num_coins", engine::Variant(0)).asInt();
            });
        _host.sendEvent("loadedSnapshot", c.snapshot);
        _queue.runPending();
        PlatformBridge::removeEventHandler(id);

        if (c.installed) {
            EXPECT_EQ(coinsSeenByHandler, 900);
            EXPECT_EQ(vorn::Storage::readRaw(), saved);
            EXPECT_TRUE(_host.calls().empty());
        } else {
            EXPECT_EQ(coinsSeenByHandler, -1) << "nobody is told of a saved game that was not loaded";
            EXPECT_EQ(vorn::Storage::readRaw(), before);
            EXPECT_EQ(vorn::Storage::read("num_coins", engine::Variant(0)).asInt(), 5);
            EXPECT_EQ(_host.calls(), (std::vector<HostCall>{{"showMessage", {"not loaded"}}}));
        }
    }
    // LOCALE is global, so the entry would otherwise stay for later tests.
    LOCALE.erase(PlatformBridge::SNAPSHOT_REFUSED_MESSAGE_KEY);
}

// Uses no fixture, since PlatformBridgeEventsTest would already provide a queue.
TEST(PlatformBridgeEventsWithoutQueue, AnEventWithoutAMainThreadQueueIsDropped) {
    RecordingHost host;
    bool called = false;
    const int id = PlatformBridge::addEventHandler(
        "lowMemory", [&](const auto&, const auto&, const auto&) { called = true; });
    host.sendEvent("lowMemory");
    // Created only after the event was sent. Had the bridge held the event back for a later queue,
    // runPending would return more than 0 here.
    ManualMainThreadQueue queue;
    EXPECT_EQ(queue.runPending(), 0u);
    PlatformBridge::removeEventHandler(id);
    EXPECT_FALSE(called);
}

}  // namespace
