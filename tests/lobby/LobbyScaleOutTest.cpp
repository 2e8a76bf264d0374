// Several pyravel-lobby processes sharing one redis-server (all started by the test): players on
// different processes meet and play; a killed process ends only its own players' matches.
#include <gtest/gtest.h>

#include <memory>

#include "lobby/LobbyTestSupport.h"
#include "lobby/RedisMatchBoard.h"
#include "support/ChildProcess.h"
#include "support/RedisServer.h"

using lobby::LeaveReason;
using lobby::MessageKind;
using lobbytest::TestPlayer;

namespace {

// One pyravel-lobby process on a free loopback port.
class LobbyProcess {
public:
    explicit LobbyProcess(const std::string& redisUrl)
        : _process({PYRAVEL_LOBBY_PROGRAM, "--bind", "127.0.0.1", "--port", "0", "--redis", redisUrl}) {
        const auto line = _process.readLine(std::chrono::seconds(10));
        if (line && line->rfind("listening on ", 0) == 0) _port = std::stoi(line->substr(13));
    }
    int port() const { return _port; }
    void kill() { _process.stop(SIGKILL); }

private:
    ChildProcess _process;
    int _port = 0;
};

}  // namespace

TEST(LobbyScaleOutTest, PlayersOnTwoProcessesMeetAndAKilledProcessEndsOnlyItsOwnMatches) {
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    auto east = std::make_unique<LobbyProcess>(redis.url());
    LobbyProcess west(redis.url());
    ASSERT_GT(east->port(), 0);
    ASSERT_GT(west.port(), 0);

    // Across processes: quick match, a room code and an invitation.
    TestPlayer ann, bob, cid, dan, eve, fay;
    ASSERT_TRUE(ann.join(east->port(), "Ann", 5));
    ASSERT_TRUE(bob.join(west.port(), "Bob", 6));
    ASSERT_TRUE(lobbytest::matchQuickly(ann, bob));
    EXPECT_TRUE(lobbytest::relaysBothWays(ann, bob, "quick"));

    ASSERT_TRUE(cid.join(west.port(), "Cid", 1));
    ASSERT_TRUE(dan.join(east->port(), "Dan", 90));
    cid.ask(MessageKind::CREATE_ROOM);
    const auto room = cid.expect(MessageKind::ROOM_OPENED);
    ASSERT_TRUE(room);
    dan.ask(MessageKind::JOIN_ROOM, room->text);
    EXPECT_TRUE(dan.expect(MessageKind::MATCHED));
    EXPECT_TRUE(cid.expect(MessageKind::MATCHED));
    EXPECT_TRUE(lobbytest::relaysBothWays(cid, dan, "room"));

    ASSERT_TRUE(eve.join(west.port(), "Eve", 3));
    ASSERT_TRUE(fay.join(west.port(), "Fay", 3));
    // A name is taken on every process at once.
    TestPlayer secondEve;
    ASSERT_TRUE(secondEve.client.connect("127.0.0.1", east->port(), lobbytest::WAIT_MS));
    secondEve.client.send(lobby::LobbyMessage::hello("Eve", 1));
    EXPECT_EQ(secondEve.expect(MessageKind::REFUSED)->number, uint16_t(lobby::RefusalReason::NAME_TAKEN));
    eve.ask(MessageKind::INVITE, "Fay");
    EXPECT_TRUE(eve.expect(MessageKind::WAITING));
    EXPECT_EQ(fay.expect(MessageKind::INVITED)->text, "Eve");
    fay.ask(MessageKind::ACCEPT_INVITATION);
    EXPECT_TRUE(fay.expect(MessageKind::MATCHED));
    EXPECT_TRUE(eve.expect(MessageKind::MATCHED));

    // East dies mid-match: its players' partners on west learn the match was aborted; west's own
    // match plays on.
    east->kill();
    east.reset();
    const int aliveMs = lobby::RedisMatchBoard::ALIVE_SECONDS * 1000;
    for (TestPlayer* partner : {&bob, &cid}) {
        const auto left = lobbytest::expectWhileOthersWait(*partner, MessageKind::PARTNER_LEFT,
                                                           2 * aliveMs + lobbytest::WAIT_MS, {&eve, &fay});
        ASSERT_TRUE(left);
        EXPECT_EQ(left->number, uint16_t(LeaveReason::ABORTED));
    }
    EXPECT_TRUE(ann.isLetGo(2 * lobby::LobbyClient::PEER_TIMEOUT_MS, {&eve, &fay}));
    EXPECT_TRUE(lobbytest::relaysBothWays(eve, fay, "after"));

    // A new process serves new players, and they meet those of the surviving one.
    LobbyProcess restarted(redis.url());
    ASSERT_GT(restarted.port(), 0);
    TestPlayer gus;
    ASSERT_TRUE(gus.join(restarted.port(), "Ann", 5));
    ASSERT_TRUE(lobbytest::matchQuickly(bob, gus));
    EXPECT_TRUE(lobbytest::relaysBothWays(bob, gus, "restarted"));
    // Their match ends as matches do: one leaves, the other on the other process is told.
    gus.ask(MessageKind::CANCEL);
    EXPECT_EQ(bob.expect(MessageKind::PARTNER_LEFT)->number, uint16_t(LeaveReason::LEFT));
}
