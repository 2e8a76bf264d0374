// Seed agreement: proposals, the larger seed, repetition, the time limit and disconnects.
#include <gtest/gtest.h>

#include "MultiplayerTestSupport.h"
#include "multiplayer/BridgeMultiplayerLink.h"
#include "multiplayer/MultiplayerHandshake.h"
#include "multiplayer/MultiplayerMessage.h"
#include "support/ManualMainThreadQueue.h"
#include "support/RecordingHost.h"
#include "util/Base64.h"

namespace {

// The waits in the tests below are multiples of this step, so a wait turns into a whole number of
// frames: 0.3 s is 3 frames, 7.1 s is 71.
constexpr float STEP = 0.1f;

class MultiplayerHandshakeTest : public MultiplayerTest {
protected:
    // Wires just endpoint 0. Each test decides what sits at endpoint 1: a second handshake or a
    // ScriptedPeer.
    void SetUp() override {
        MultiplayerTest::SetUp();
        // The message test compares the whole text, so it must not depend on a locale file.
        LOCALE["system_multiplayer_connection_lost"] = "Connection lost";
        handshake.setSeedAgreedCallback([this](int32_t seed) { agreedSeeds.push_back(seed); });
        handshake.setDisconnectedCallback([this] { ++disconnects; });
        wire(link.getEndpoint(0), handshake);
    }

    // Both lambdas hold the target by reference, so it has to stay alive for as long as the
    // endpoint may still report something.
    static void wire(MultiplayerLink& endpoint, MultiplayerHandshake& target) {
        endpoint.registerConnectionCallback([&target](bool connected, const std::string& name) {
            target.onConnectionChanged(connected, name);
        });
        endpoint.registerMessageReceiver(
            [&target](const std::string& name, const std::vector<uint8_t>& data) {
                target.onMessage(name, data);
            });
    }

    // Rounds to the nearest frame, because a float quotient just below a whole number would
    // otherwise lose a frame. In every frame the link moves before the handshakes.
    void run(float seconds, MultiplayerHandshake* other = nullptr) {
        for (long frame = lroundf(seconds / STEP); frame > 0; --frame) {
            link.update(STEP);
            handshake.update(STEP);
            if (other != nullptr) other->update(STEP);
        }
    }

    // Matches both arguments exactly, so indicator calls with a number other than 3 are left out
    // of the count.
    int indicatorCalls(bool visible) const {
        int count = 0;
        for (const HostCall& call : host.callsOf("setLoadingAnimationVisible")) {
            count += call.args == std::vector<std::string>{visible ? "true" : "false", "3"} ? 1 : 0;
        }
        return count;
    }

    RecordingHost host;
    // Must stay declared before the handshake, which is built from its endpoint 0 and is therefore
    // also destroyed first.
    LoopbackMultiplayerLink link;
    MultiplayerHandshake handshake{link.getEndpoint(0)};
    // Keeps one entry per callback, so an agreement reported twice would show up as a second
    // element.
    std::vector<int32_t> agreedSeeds;
    int disconnects = 0;
};

}  // namespace

TEST_F(MultiplayerHandshakeTest, BothSidesEndWithTheLargerOfTheTwoSeeds) {
    MultiplayerHandshake other(link.getEndpoint(1));
    wire(link.getEndpoint(1), other);
    link.connect("west", "east");
    // Both proposals are read before the first frame, because getSeed() returns the agreed seed
    // afterwards.
    const int32_t mine = handshake.getSeed();
    const int32_t theirs = other.getSeed();
    ASSERT_NE(mine, theirs);
    run(1.0f, &other);
    ASSERT_TRUE(handshake.hasAgreed());
    ASSERT_TRUE(other.hasAgreed());
    EXPECT_EQ(handshake.getSeed(), std::max(mine, theirs));
    EXPECT_EQ(other.getSeed(), std::max(mine, theirs));
    EXPECT_EQ(agreedSeeds, std::vector<int32_t>{std::max(mine, theirs)});
    EXPECT_EQ(Battle::getMultiplayerRandomSeed(), std::max(mine, theirs));
    // Both handshakes share one process and write the same static name. Endpoint 0 is told "east"
    // and endpoint 1 "west", and the value left standing is the one from endpoint 1.
    EXPECT_EQ(Battle::getMultiplayerOpponentName(), "west");
}

TEST_F(MultiplayerHandshakeTest, TakesThePeersSeedOnlyWhenItIsLarger) {
    // The peer's proposal relative to ours: 150 below (our seed stays), 150 above (theirs wins).
    for (const int32_t delta : {-150, 150}) {
        SCOPED_TRACE(delta);
        agreedSeeds.clear();
        ScriptedPeer peer(link.getEndpoint(1));
        link.connect("west", "east");
        const int32_t mine = handshake.getSeed();
        // Keeps the lower proposal from going negative. With a seed of 1000 the peer offers 850
        // and 1000 stays, or it offers 1150 and that wins.
        EXPECT_GE(mine, 150);
        EXPECT_TRUE(Battle::isMultiplayerInitiated());
        EXPECT_EQ(Battle::getMultiplayerOpponentName(), "east");
        run(0.2f);
        ASSERT_EQ(peer.count("battleInit"), 1);
        EXPECT_EQ(peer.received.front().second, MultiplayerMessage::encodeSeed(mine));

        peer.send("battleInit", MultiplayerMessage::encodeSeed(mine + delta));
        run(0.2f);
        const int32_t agreed = std::max(mine, mine + delta);
        EXPECT_EQ(agreedSeeds, std::vector<int32_t>{agreed});
        EXPECT_EQ(Battle::getMultiplayerRandomSeed(), agreed);

        // A later proposal, even a larger one, changes nothing; nor does the resending go on.
        peer.send("battleInit", MultiplayerMessage::encodeSeed(agreed + 1));
        // Ten frames would be room for at least two resends, so the unchanged count of 1 below
        // shows that agreement stopped them.
        run(1.0f);
        EXPECT_EQ(handshake.getSeed(), agreed);
        EXPECT_EQ(agreedSeeds.size(), 1u);
        EXPECT_EQ(peer.count("battleInit"), 1);
        // Ends the session while the peer, which its callbacks point to, is still in scope, and
        // lets the next pass start with a new proposal.
        link.getEndpoint(0).disconnect();
    }
    // One call per connection; the host's record is not cleared between the two passes.
    EXPECT_EQ(indicatorCalls(true), 2);
}

TEST_F(MultiplayerHandshakeTest, ShortSeedsAndOtherMessagesAreIgnored) {
    ScriptedPeer peer(link.getEndpoint(1));
    // Before its own connection the handshake has no proposal to compare with.
    handshake.onMessage("battleInit", MultiplayerMessage::encodeSeed(5));
    EXPECT_FALSE(handshake.hasAgreed());

    link.connect("west", "east");
    // Three bytes cannot hold a 32-bit seed. The ten bytes of "battleUpdate" could, so there it is
    // the name that must rule the message out.
    peer.send("battleInit", {1, 2, 3});
    peer.send("readyToStartBattle");
    peer.send("battleUpdate", std::vector<uint8_t>(10, 0));
    run(1.0f);
    EXPECT_FALSE(handshake.hasAgreed());
    EXPECT_TRUE(handshake.isResending());
    EXPECT_TRUE(agreedSeeds.empty());
}

TEST_F(MultiplayerHandshakeTest, RepeatsItsSeedAndGivesUpAfterSevenSeconds) {
    ScriptedPeer peer(link.getEndpoint(1));
    link.connect("west", "east");
    // A resend every 0.4 s at this frame step (the first frame past 0.33 s), each adding 0.4 s.
    run(0.3f);
    EXPECT_EQ(peer.count("battleInit"), 1);
    run(0.2f);
    // The proposal sent on connecting plus the resend in frame 4 of 5.
    EXPECT_EQ(peer.count("battleInit"), 2);
    run(6.6f);  // 7.1 s: 17 resends, 6.8 s accumulated
    // 71 frames hold 17 full intervals of 4 frames, and the first proposal makes it 18. The 6.8 s
    // on the timer are still under the limit, so the link stays up.
    EXPECT_EQ(peer.count("battleInit"), 18);
    EXPECT_TRUE(link.getEndpoint(0).isConnected());
    EXPECT_EQ(disconnects, 0);

    run(0.2f);  // the 18th resend takes the timer to 7.2 s
    EXPECT_FALSE(link.getEndpoint(0).isConnected());
    EXPECT_EQ(peer.connectionEvents, (std::vector<bool>{true, false}));
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(handshake.isInitiated());
    EXPECT_FALSE(Battle::isMultiplayerInitiated());
    EXPECT_EQ(host.callsOf("showMessage"), (std::vector<HostCall>{{"showMessage", {"Connection lost"}}}));
    EXPECT_EQ(indicatorCalls(false), 1);
    // Taken from the peer and not written as a number, so the test leaves open whether the resend
    // that hits the limit still goes out. What counts is that nothing follows in the next 2 s.
    const int sent = peer.count("battleInit");
    run(2.0f);
    EXPECT_EQ(peer.count("battleInit"), sent);
}

TEST_F(MultiplayerHandshakeTest, DisconnectStopsTheHandshakeAndTellsThePlayer) {
    ScriptedPeer peer(link.getEndpoint(1));
    link.connect("west", "east");
    run(0.5f);
    // No frame runs between this and the checks: the disconnect reaches the handshake within the
    // call itself.
    link.getEndpoint(1).disconnect();
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(handshake.isResending());
    EXPECT_FALSE(Battle::isMultiplayerInitiated());
    EXPECT_EQ(host.callsOf("showMessage").size(), 1u);
    EXPECT_EQ(indicatorCalls(false), 1);

    // A disconnect reported when nothing was initiated shows no message.
    handshake.onConnectionChanged(false, "");
    EXPECT_EQ(host.callsOf("showMessage").size(), 1u);
    // The callback runs for this report too; just the message depends on a handshake having been
    // initiated.
    EXPECT_EQ(disconnects, 2);
}

// Uses the plain fixture, so that the handshake built here is the sole one writing the static
// battle state.
TEST_F(MultiplayerTest, TheHandshakeTalksToTheHostThroughTheBridge) {
    RecordingHost host;
    ManualMainThreadQueue queue;
    BridgeMultiplayerLink link;
    MultiplayerHandshake handshake(link);
    link.registerConnectionCallback([&handshake](bool connected, const std::string& name) {
        handshake.onConnectionChanged(connected, name);
    });
    link.registerMessageReceiver([&handshake](const std::string& name, const std::vector<uint8_t>& data) {
        handshake.onMessage(name, data);
    });
    // The bridge passes the payload as text, so the expected bytes are encoded the same way here.
    const auto base64 = [](int32_t seed) {
        const std::vector<uint8_t> bytes = MultiplayerMessage::encodeSeed(seed);
        return Base64::encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };

    host.sendEvent("mpConnected", "success", "east");
    // Host events wait in the queue until it is run, so the checks have to come after this call.
    queue.runPending();
    ASSERT_TRUE(handshake.isInitiated());
    EXPECT_EQ(Battle::getMultiplayerOpponentName(), "east");
    // No update() has run yet, so this message comes from the connection event itself and not from
    // the resend timer.
    EXPECT_EQ(
        host.callsOf("sendMpMessageWithData"),
        (std::vector<HostCall>{{"sendMpMessageWithData", {"battleInit", base64(handshake.getSeed())}}}));

    const int32_t larger = handshake.getSeed() + 1;
    host.sendEvent("mpReceiveMessage", "battleInit", base64(larger));
    queue.runPending();
    EXPECT_TRUE(handshake.hasAgreed());
    EXPECT_EQ(handshake.getSeed(), larger);

    // The callbacks go first, so the disconnect below is not reported to the handshake and shows
    // no message.
    link.unregisterConnectionCallback();
    link.unregisterMessageReceiver();
    link.disconnect();
    EXPECT_FALSE(PlatformBridge::MultiplayerClient::isConnected());
}
