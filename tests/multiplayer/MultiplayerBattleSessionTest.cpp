// The battle exchange: starting together, updates, the loser's message, silence and disconnects.
#include <gtest/gtest.h>

#include "MultiplayerTestSupport.h"
#include "multiplayer/MultiplayerBattleSession.h"
#include "multiplayer/MultiplayerMessage.h"
#include "support/RecordingHost.h"

using Package = BattleMultiplayerUpdatePackage;

namespace {

// Length of one frame: run(0.1f) makes 6 of them and run(3.3f) makes 198.
constexpr float STEP = 1.0f / 60.0f;
constexpr int32_t SEED = 4711;

// Sets a real session on endpoint 0 against a scripted peer on endpoint 1, which sends messages by
// name and records what it receives. Tests send as the peer, let frames pass with run(), then look
// at the session, both battles and the peer's record. Nothing is delivered or updated between
// calls of run().
class MultiplayerBattleSessionTest : public MultiplayerTest {
protected:
    void SetUp() override {
        MultiplayerTest::SetUp();
        // Both battles come from the seed that the session is given as well, so the first test can
        // expect that seed in "battleInit".
        std::tie(own, mirror) = buildPair(SEED);
        session = std::make_unique<MultiplayerBattleSession>(link.getEndpoint(0), *own, *mirror, SEED);
        session->setMirrorUpdateCallback([this](const Package& package) { replayed.push_back(package); });
        // Both callbacks are in place before link.connect, so that nothing announced while
        // connecting passes the session by.
        link.getEndpoint(0).registerConnectionCallback([this](bool connected, const std::string& message) {
            session->onConnectionChanged(connected, message);
        });
        link.getEndpoint(0).registerMessageReceiver(
            [this](const std::string& name, const std::vector<uint8_t>& data) {
                session->onMessage(name, data);
            });
        peer = std::make_unique<ScriptedPeer>(link.getEndpoint(1));
        link.connect("west", "east");
    }

    // Frames as the battle scene runs them; the own battle's events are collected.
    void run(float seconds) {
        // Rounded, because the float quotient can fall just below a whole number: cutting 5.9999
        // down would lose a frame.
        for (long frame = lroundf(seconds / STEP); frame > 0; --frame) {
            // The link goes first, so a message delivered in this frame is known to the session's
            // update in the same frame.
            link.update(STEP);
            session->update(STEP);
            if (const int event = own->readEventFlag()) events.push_back(event);
            // Read but not kept, so that events holds the own battle's events alone.
            mirror->readEventFlag();
        }
    }

    void startBoth() {
        // Own readiness comes first: a "readyToStartBattle" that arrives before it does not start
        // the battle.
        session->markReady();
        peer->send("readyToStartBattle");
        run(0.1f);
        ASSERT_TRUE(own->hasStarted());
    }

    RecordingHost host;
    // Declared before session and peer, which work on its endpoints, so it is destroyed after
    // them.
    LoopbackMultiplayerLink link;
    std::unique_ptr<Battle> own;
    std::unique_ptr<Battle> mirror;
    std::unique_ptr<MultiplayerBattleSession> session;
    std::unique_ptr<ScriptedPeer> peer;
    std::vector<Package> replayed;
    std::vector<int> events;
};

}  // namespace

TEST_F(MultiplayerBattleSessionTest, StartsOnTheFirstReadyAfterItsOwnReadinessThenSendsUpdates) {
    peer->send("readyToStartBattle");
    run(1.0f);
    // The peer's readiness alone is not enough, and this side does not announce its own before
    // markReady().
    EXPECT_FALSE(own->hasStarted());
    EXPECT_EQ(peer->count("readyToStartBattle"), 0);
    // Until its battle starts the scene repeats the agreed seed, for a peer that missed it.
    EXPECT_GE(peer->count("battleInit"), 2);
    EXPECT_EQ(peer->received.front().second, MultiplayerMessage::encodeSeed(SEED));

    session->markReady();
    run(1.0f);
    // The peer's earlier message was not remembered: markReady() and another second do not start
    // the battle, so the peer has to repeat it.
    EXPECT_FALSE(own->hasStarted());
    EXPECT_GE(peer->count("readyToStartBattle"), 3);
    EXPECT_EQ(peer->count("battleUpdate"), 0);

    peer->send("readyToStartBattle");
    run(0.1f);
    EXPECT_TRUE(own->hasStarted());
    EXPECT_TRUE(mirror->hasStarted());
    // Counted after the start, so that the equal counts further down prove that both repeats have
    // stopped.
    const int readies = peer->count("readyToStartBattle");
    const int inits = peer->count("battleInit");
    run(3.3f);
    // One update every 0.33 s (the first frame past it at 60 frames a second: every 20 frames), so
    // 198 frames hold 9 or 10 of them, depending on where the interval stood at the start.
    EXPECT_GE(peer->count("battleUpdate"), 9);
    EXPECT_LE(peer->count("battleUpdate"), 10);
    EXPECT_EQ(peer->count("readyToStartBattle"), readies);
    EXPECT_EQ(peer->count("battleInit"), inits);
    Package first;
    // With the repeats over, the last message received is an update, and it must parse.
    EXPECT_TRUE(first.deserialize(peer->received.back().second));
}

TEST_F(MultiplayerBattleSessionTest, AnUpdateFromAPeerThatStartedStartsASideThatBecameReadyLate) {
    // The peer started on our first "readyToStartBattle" and repeats its own no more.
    session->markReady();
    // An empty package will do: its arrival shows that the peer has started, and no
    // "readyToStartBattle" is sent in this test.
    peer->send("battleUpdate", Package().serialize());
    run(0.1f);
    EXPECT_TRUE(own->hasStarted());
    EXPECT_TRUE(mirror->hasStarted());
}

TEST_F(MultiplayerBattleSessionTest, ReplaysPackagesIntoTheMirrorAndIgnoresTruncatedOnes) {
    startBoth();
    Element* fire = mirror->getElement("fire");
    Package package;
    package.setElementHealth(2, fire->getBaseHealth() - 7);
    package.setEffectUse(1, {2, 0.5f});
    std::vector<uint8_t> bytes = package.serialize();
    // One byte short. The package must be dropped whole, with neither the element's health nor the
    // callback touched.
    peer->send("battleUpdate", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    run(0.1f);
    EXPECT_EQ(fire->getHealth(), fire->getBaseHealth());
    EXPECT_TRUE(replayed.empty());

    peer->send("battleUpdate", bytes);
    run(0.1f);
    EXPECT_EQ(fire->getHealth(), fire->getBaseHealth() - 7);
    // The same element of the own battle stays at full health: a peer's package describes the
    // peer's battle and goes to the mirror alone.
    EXPECT_EQ(own->getElement("fire")->getHealth(), own->getElement("fire")->getBaseHealth());
    ASSERT_EQ(replayed.size(), 1u);
    EXPECT_EQ(replayed.front(), package);
}

TEST_F(MultiplayerBattleSessionTest, ThePeersLossWinsWithTheMultiplayerRewards) {
    startBoth();
    run(1.0f);
    // Taken before the loss arrives, since the reward is checked as a difference.
    const int coinsBefore = player()->getNumCoins();
    peer->send("battleLost");
    run(0.1f);
    EXPECT_EQ(session->getOutcome(), BattleOutcome::Won);
    EXPECT_TRUE(own->hasFinished());
    EXPECT_EQ(events.back(), Battle::EVENT_FINISHED);
    EXPECT_EQ(own->getOutcome(), BattleOutcome::Won);
    EXPECT_EQ(own->getNumEarnedGems(), 2);
    EXPECT_EQ(player()->getNumCoins() - coinsBefore, own->_getNumCoinsForCompletedBattle(true));
    EXPECT_EQ(player()->getNumWonMultiplayerBattles(), 1);
    EXPECT_EQ(host.callsOf("uploadAchievement").front(),
              (HostCall{"uploadAchievement", {"first_mp_game", "1"}}));

    // A repeated report changes nothing, and the winner never reports a loss.
    peer->send("battleLost");
    run(2.0f);
    EXPECT_EQ(own->getNumEarnedGems(), 2);
    EXPECT_EQ(peer->count("battleLost"), 0);
}

TEST_F(MultiplayerBattleSessionTest, OwnLossIsReportedExactlyOnce) {
    startBoth();
    Monster* runner = own->getMonstersOfCurrentWave().front();
    // Put this close to 0, the monster loses the own battle within half a second, with no need to
    // play up to a defeat.
    BattleTestSeam::setPosition(runner, 0.0001f);
    run(0.5f);
    EXPECT_EQ(session->getOutcome(), BattleOutcome::Lost);
    EXPECT_EQ(events.back(), Battle::EVENT_FINISHED);
    EXPECT_EQ(own->getOutcome(), BattleOutcome::Lost);
    // Three more seconds give a repeated report time to show up.
    run(3.0f);
    EXPECT_EQ(peer->count("battleLost"), 1);
    // A loss reported by the peer afterwards does not turn it into a win.
    peer->send("battleLost");
    run(0.1f);
    EXPECT_EQ(session->getOutcome(), BattleOutcome::Lost);
    EXPECT_EQ(own->getNumEarnedGems(), 0);
}

TEST_F(MultiplayerBattleSessionTest, TenSecondsOfSilenceEndTheBattleAsConnectionLost) {
    startBoth();
    // With the 0.1 s from startBoth() this makes about 9.9 s since the peer's last message, just
    // inside the limit.
    run(9.8f);
    EXPECT_EQ(session->getOutcome(), BattleOutcome::Running);
    // Any message resets the silence.
    peer->send("someFutureMessage");
    // Even a message with a name the session does not know counts as a sign of life. Without the
    // reset the silence would now be about 19.7 s.
    run(9.8f);
    EXPECT_EQ(session->getOutcome(), BattleOutcome::Running);
    // 9.8 + 0.4 = 10.2 s since the last message, just past the limit.
    run(0.4f);
    EXPECT_EQ(session->getOutcome(), BattleOutcome::ConnectionLost);
    EXPECT_EQ(events.back(), Battle::EVENT_FINISHED);
    EXPECT_EQ(own->getOutcome(), BattleOutcome::ConnectionLost);
    EXPECT_EQ(own->getNumEarnedGems(), 0);
    // Coins earned during play are kept although there is no win, while the gems stay at 0.
    EXPECT_GT(own->getNumEarnedCoins(), 0);
    EXPECT_EQ(peer->count("battleLost"), 0);
}

TEST_F(MultiplayerBattleSessionTest, ADisconnectEndsTheBattleAsConnectionLost) {
    startBoth();
    run(2.0f);
    // Just two seconds in, so it is the connection callback that ends the battle and not the
    // silence limit.
    link.getEndpoint(1).disconnect();
    run(0.1f);
    EXPECT_EQ(session->getOutcome(), BattleOutcome::ConnectionLost);
    EXPECT_EQ(events.back(), Battle::EVENT_FINISHED);
    EXPECT_EQ(own->getOutcome(), BattleOutcome::ConnectionLost);
    // The mirror stops with the own battle.
    const float mirrorTime = mirror->getElapsedTime();
    run(1.0f);
    // Exact equality is right for a float here: a stopped battle's time is not added to at all.
    EXPECT_EQ(mirror->getElapsedTime(), mirrorTime);
}
