// Several pyravel-lobby processes sharing one redis-server (all started by the test): players on
// different processes meet on one of them and play there; a full process sends newcomers on; a
// killed process ends only its own matches; and no trouble of Redis ends a process.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <thread>

#include "lobby/LobbyTestSupport.h"
#include "lobby/RedisMatchBoard.h"
#include "support/ChildProcess.h"
#include "support/RedisCommand.h"
#include "support/RedisServer.h"

using lobby::LeaveReason;
using lobby::MessageKind;
using lobby::RefusalReason;
using lobbytest::TestPlayer;

namespace {

using Clock = std::chrono::steady_clock;

// One pyravel-lobby process on a free loopback port.
class LobbyProcess {
public:
    explicit LobbyProcess(const std::string& redisUrl, const std::vector<std::string>& extra = {})
        : _process([&] {
              std::vector<std::string> arguments = {
                  PYRAVEL_LOBBY_PROGRAM, "--bind", "127.0.0.1", "--port", "0", "--redis", redisUrl};
              arguments.insert(arguments.end(), extra.begin(), extra.end());
              return arguments;
          }()) {
        const auto line = _process.readLine(std::chrono::seconds(10));
        if (!line || line->rfind("listening on ", 0) != 0) return;
        _port = std::stoi(line->substr(13));
        const std::string gate = " websocket port ";
        if (const size_t at = line->find(gate); at != std::string::npos)
            _webSocketPort = std::stoi(line->substr(at + gate.size()));
    }
    int port() const { return _port; }
    int webSocketPort() const { return _webSocketPort; }
    void kill() { _process.stop(SIGKILL); }
    void signal(int number) { ::kill(_process.pid(), number); }
    bool hasEnded() { return _process.hasEnded(); }

private:
    ChildProcess _process;
    int _port = 0;
    int _webSocketPort = 0;
};

// Reads and changes the test's Redis as an operator would.
class RedisProbe {
public:
    explicit RedisProbe(int port) : _port(port) {}
    bool command(const std::vector<std::string>& arguments) { return redisCommandOnPort(_port, arguments); }
    // The directory's line of the process listening on this port ("UNTIL HOST PORT LOAD ..."), or "".
    std::string directoryLine(int port) {
        std::vector<std::string> lines;
        redisCommandOnPort(_port, {"HVALS", std::string(lobby::RedisMatchBoard::PREFIX) + "directory"},
                           &lines);
        for (const std::string& line : lines) {
            if (line.find(" 127.0.0.1 " + std::to_string(port) + " ") != std::string::npos) return line;
        }
        return "";
    }
    // Waits until the process on watchedPort reports this load and then the process on readerPort
    // has renewed its own line (reading the directory as it did); load -1: any. The players keep their
    // connections serviced meanwhile and must hear nothing.
    bool waitUntilSeen(int watchedPort, int load, int readerPort,
                       const std::vector<TestPlayer*>& players = {}, bool draining = false) {
        const auto pause = [&] {
            for (TestPlayer* player : players) EXPECT_FALSE(player->client.receive(0)) << player->name;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        const auto reports = [&](const std::string& line) {
            std::istringstream fields(line);
            std::string until, host, port;
            int reported = -1, capacity = 0, drains = 0;
            fields >> until >> host >> port >> reported >> capacity >> drains;
            return (load < 0 ? reported >= 0 : reported == load) && (drains != 0) == draining;
        };
        while (Clock::now() < deadline && !reports(directoryLine(watchedPort))) pause();
        const std::string before = directoryLine(readerPort);
        while (Clock::now() < deadline && directoryLine(readerPort) == before) pause();
        return Clock::now() < deadline;
    }

private:
    int _port;
};

}  // namespace

TEST(LobbyScaleOutTest, PlayersOnTwoProcessesMeetOnOneAndAKilledProcessEndsOnlyItsOwnMatches) {
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    auto east = std::make_unique<LobbyProcess>(redis.url());
    LobbyProcess west(redis.url());
    ASSERT_GT(east->port(), 0);
    ASSERT_GT(west.port(), 0);
    RedisProbe probe(redis.port());
    ASSERT_TRUE(probe.waitUntilSeen(east->port(), 0, west.port()));
    ASSERT_TRUE(probe.waitUntilSeen(west.port(), 0, east->port()));

    // Quick match, a room code and an invitation across processes: the one who came second goes
    // to the first one's process, and the match relays there.
    TestPlayer ann, bob, cid, dan, eve, fay;
    ASSERT_TRUE(ann.join(east->port(), "Ann", 5));
    ASSERT_TRUE(bob.join(west.port(), "Bob", 6));
    ASSERT_TRUE(lobbytest::matchQuickly(ann, bob));
    EXPECT_EQ(bob.redirects, 1);
    EXPECT_EQ(bob.port, east->port());
    EXPECT_TRUE(lobbytest::relaysBothWays(ann, bob, "quick"));

    ASSERT_TRUE(cid.join(west.port(), "Cid", 1));
    ASSERT_TRUE(dan.join(east->port(), "Dan", 90));
    cid.ask(MessageKind::CREATE_ROOM);
    const auto room = cid.expect(MessageKind::ROOM_OPENED);
    ASSERT_TRUE(room);
    dan.ask(MessageKind::JOIN_ROOM, room->text);
    EXPECT_EQ(dan.expect(MessageKind::MATCHED)->text, "Cid");
    EXPECT_EQ(cid.expect(MessageKind::MATCHED)->text, "Dan");
    EXPECT_EQ(dan.port, west.port());
    EXPECT_TRUE(lobbytest::relaysBothWays(cid, dan, "room"));

    ASSERT_TRUE(eve.join(west.port(), "Eve", 3));
    ASSERT_TRUE(fay.join(east->port(), "Fay", 3));
    // A name is taken on every process at once.
    TestPlayer secondEve;
    ASSERT_TRUE(secondEve.client.connect("127.0.0.1", east->port(), lobbytest::WAIT_MS));
    secondEve.client.send(lobby::LobbyMessage::hello("Eve", 1));
    EXPECT_EQ(secondEve.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NAME_TAKEN));
    eve.ask(MessageKind::INVITE, "Fay");
    EXPECT_TRUE(eve.expect(MessageKind::WAITING));
    EXPECT_EQ(fay.expect(MessageKind::INVITED)->text, "Eve");
    fay.ask(MessageKind::ACCEPT_INVITATION);
    EXPECT_EQ(fay.expect(MessageKind::MATCHED)->text, "Eve");
    EXPECT_EQ(eve.expect(MessageKind::MATCHED)->text, "Fay");
    EXPECT_EQ(fay.port, west.port());
    EXPECT_TRUE(lobbytest::relaysBothWays(eve, fay, "invited"));

    // East dies mid-match: its own players lose their connection; west's matches play on.
    east->kill();
    east.reset();
    for (TestPlayer* gone : {&ann, &bob})
        EXPECT_TRUE(gone->isLetGo(2 * lobby::LobbyClient::PEER_TIMEOUT_MS, {&cid, &dan, &eve, &fay}));
    EXPECT_TRUE(lobbytest::relaysBothWays(cid, dan, "after"));
    EXPECT_TRUE(lobbytest::relaysBothWays(eve, fay, "after"));

    // A new process serves new players (the names of the dead one's are free), and they meet
    // those of the surviving one.
    LobbyProcess restarted(redis.url());
    ASSERT_GT(restarted.port(), 0);
    ASSERT_TRUE(probe.waitUntilSeen(restarted.port(), 0, west.port(), {&cid, &dan, &eve, &fay}));
    ASSERT_TRUE(probe.waitUntilSeen(west.port(), -1, restarted.port(), {&cid, &dan, &eve, &fay}));
    TestPlayer gus, hal;
    ASSERT_TRUE(hal.join(west.port(), "Hal", 5));
    ASSERT_TRUE(gus.join(restarted.port(), "Ann", 5));
    ASSERT_TRUE(lobbytest::matchQuickly(hal, gus));
    EXPECT_TRUE(lobbytest::relaysBothWays(hal, gus, "restarted"));
    gus.ask(MessageKind::CANCEL);
    EXPECT_EQ(hal.expect(MessageKind::PARTNER_LEFT)->number, uint16_t(LeaveReason::LEFT));
}

TEST(LobbyScaleOutTest, AFullProcessSendsNewcomersOnAndAMatchThatCannotMoveEndsAsAbortedWithItsProcess) {
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    auto east = std::make_unique<LobbyProcess>(redis.url(), std::vector<std::string>{"--max-clients", "1"});
    LobbyProcess west(redis.url());
    ASSERT_GT(east->port(), 0);
    ASSERT_GT(west.port(), 0);
    RedisProbe probe(redis.port());
    ASSERT_TRUE(probe.waitUntilSeen(west.port(), 0, east->port()));

    TestPlayer ann, bob, carol;
    ASSERT_TRUE(ann.join(east->port(), "Ann", 5));
    ASSERT_TRUE(probe.waitUntilSeen(east->port(), 1, west.port(), {&ann}));
    // East is full: a newcomer is sent to west at once.
    ASSERT_TRUE(carol.join(east->port(), "Carol", 5));
    EXPECT_EQ(carol.redirects, 1);
    EXPECT_EQ(carol.port, west.port());

    // Bob cannot go to full east, so this one match relays across the processes.
    ASSERT_TRUE(bob.join(west.port(), "Bob", 5));
    ASSERT_TRUE(lobbytest::matchQuickly(ann, bob));
    EXPECT_EQ(bob.redirects, 0);
    EXPECT_TRUE(lobbytest::relaysBothWays(ann, bob, "across"));
    east->kill();
    east.reset();
    const auto left = lobbytest::expectWhileOthersWait(
        bob, MessageKind::PARTNER_LEFT, 2 * lobby::RedisMatchBoard::ALIVE_SECONDS * 1000 + lobbytest::WAIT_MS,
        {&carol});
    ASSERT_TRUE(left);
    EXPECT_EQ(left->number, uint16_t(LeaveReason::ABORTED));
}

// A browser can go only where a WebSocket gate is: a full process refuses it when no other has
// one, sends it to the gate of one that has, and a match with a player on a process without a gate
// relays across the processes; the desktop players are sent on as before.
TEST(LobbyScaleOutTest, ABrowserIsSentOnlyToAProcessWithAWebSocketGate) {
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    LobbyProcess east(redis.url(), {"--max-clients", "1", "--websocket-port", "0"});
    LobbyProcess west(redis.url());
    ASSERT_GT(east.webSocketPort(), 0);
    ASSERT_EQ(west.webSocketPort(), 0);
    RedisProbe probe(redis.port());
    ASSERT_TRUE(probe.waitUntilSeen(west.port(), 0, east.port()));

    TestPlayer ann, bob;
    ASSERT_TRUE(ann.join(east.port(), "Ann", 5));
    ASSERT_TRUE(probe.waitUntilSeen(east.port(), 1, west.port(), {&ann}));
    lobbytest::WebTestPlayer refused;
    ASSERT_TRUE(refused.client.connect("127.0.0.1", east.webSocketPort(), lobbytest::WAIT_MS));
    refused.client.send(lobby::LobbyMessage::hello("Refused", 5));
    EXPECT_EQ(refused.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::FULL));
    EXPECT_TRUE(refused.isLetGo());
    ASSERT_TRUE(bob.join(east.port(), "Bob", 5));
    EXPECT_EQ(bob.port, west.port());

    LobbyProcess north(redis.url(), {"--websocket-port", "0"});
    ASSERT_GT(north.webSocketPort(), 0);
    ASSERT_TRUE(probe.waitUntilSeen(north.port(), 0, east.port(), {&ann, &bob}));
    lobbytest::WebTestPlayer cid;
    ASSERT_TRUE(cid.join(east.webSocketPort(), "Cid", 5));
    EXPECT_EQ(cid.redirects, 1);
    EXPECT_EQ(cid.port, north.webSocketPort());
    // Bob waits on west, which a browser cannot reach.
    ASSERT_TRUE(lobbytest::matchQuickly(bob, cid));
    EXPECT_EQ(cid.redirects, 1);
    EXPECT_TRUE(lobbytest::relaysBothWays(bob, cid, "across"));
    cid.client.disconnect();
    EXPECT_EQ(bob.expect(MessageKind::PARTNER_LEFT)->number, uint16_t(LeaveReason::LEFT));

    // Once east has room, a browser there meets one waiting on north by going to north's gate.
    ann.client.disconnect();
    ASSERT_TRUE(probe.waitUntilSeen(east.port(), 0, north.port(), {&bob}));
    lobbytest::WebTestPlayer dan, eve;
    ASSERT_TRUE(eve.join(north.webSocketPort(), "Eve", 5));
    ASSERT_TRUE(dan.join(east.webSocketPort(), "Dan", 5));
    ASSERT_EQ(dan.redirects, 0);
    ASSERT_TRUE(lobbytest::matchQuickly(eve, dan));
    EXPECT_EQ(dan.redirects, 1);
    EXPECT_EQ(dan.port, north.webSocketPort());
    EXPECT_TRUE(lobbytest::relaysBothWays(eve, dan, "moved"));

    // Behind a reverse proxy, browsers are sent to the proxy's port; the line ends with it.
    LobbyProcess proxied(redis.url(), {"--websocket-port", "0", "--advertise-websocket-port", "8443"});
    ASSERT_TRUE(probe.waitUntilSeen(proxied.port(), 0, north.port(), {}));
    const auto webSocketPortIn = [](const std::string& line) { return line.substr(line.rfind(' ') + 1); };
    EXPECT_EQ(webSocketPortIn(probe.directoryLine(proxied.port())), "8443");
    EXPECT_EQ(webSocketPortIn(probe.directoryLine(north.port())), std::to_string(north.webSocketPort()));
}

TEST(LobbyScaleOutTest, ADrainingProcessSendsNewcomersOnAndEndsWithItsLastPlayer) {
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    LobbyProcess east(redis.url()), west(redis.url());
    ASSERT_GT(east.port(), 0);
    ASSERT_GT(west.port(), 0);
    RedisProbe probe(redis.port());
    ASSERT_TRUE(probe.waitUntilSeen(west.port(), 0, east.port()));
    TestPlayer ann;
    ASSERT_TRUE(ann.join(east.port(), "Ann", 5));
    east.signal(SIGUSR1);
    ASSERT_TRUE(probe.waitUntilSeen(east.port(), 1, west.port(), {&ann}, true));
    TestPlayer bob;
    ASSERT_TRUE(bob.join(east.port(), "Bob", 5));
    EXPECT_EQ(bob.redirects, 1);
    EXPECT_EQ(bob.port, west.port());
    // Ann plays on where she is until she leaves; then east ends.
    EXPECT_FALSE(east.hasEnded());
    ann.client.disconnect();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!east.hasEnded() && Clock::now() < deadline) EXPECT_FALSE(bob.client.receive(20));
    EXPECT_TRUE(east.hasEnded());
}

namespace {

enum class Trouble { KILLED, PAUSED, OUT_OF_MEMORY };

class RedisTroubleTest : public testing::TestWithParam<Trouble> {};

// Says hello again and again until the lobby welcomes the player; until then it must say busy.
bool servesAgain(int port, const std::string& name, TestPlayer& player) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        player.client.abandon();
        if (!player.client.connect("127.0.0.1", port, lobbytest::WAIT_MS)) continue;
        player.client.send(lobby::LobbyMessage::hello(name, 5));
        const auto answer = player.client.receive(lobbytest::WAIT_MS);
        if (answer && answer->kind == MessageKind::WELCOME) {
            player.name = name;
            player.level = 5;
            return true;
        }
        EXPECT_TRUE(answer && answer->kind == MessageKind::REFUSED &&
                    answer->number == uint16_t(RefusalReason::UNAVAILABLE));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A paused Redis goes on again however the test ends, so that it can be stopped.
struct ResumeOnExit {
    pid_t pid = -1;
    ~ResumeOnExit() {
        if (pid > 0) kill(pid, SIGCONT);
    }
};

}  // namespace

TEST_P(RedisTroubleTest, NoProcessEndsMatchesOnOneProcessPlayOnAndServingResumes) {
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    LobbyProcess east(redis.url(), {"--max-clients", "8"});
    LobbyProcess west(redis.url(), {"--max-clients", "1"});
    ASSERT_GT(east.port(), 0);
    ASSERT_GT(west.port(), 0);
    RedisProbe probe(redis.port());

    // Ann and Bob play on east; Dan (east) plays Cid on full west, across the processes.
    TestPlayer ann, bob, cid, dan;
    ASSERT_TRUE(ann.join(east.port(), "Ann", 5));
    ASSERT_TRUE(bob.join(east.port(), "Bob", 5));
    ASSERT_TRUE(lobbytest::matchQuickly(ann, bob));
    ASSERT_TRUE(cid.join(west.port(), "Cid", 40));
    ASSERT_TRUE(dan.join(east.port(), "Dan", 40));
    ASSERT_TRUE(probe.waitUntilSeen(west.port(), 1, east.port(), {&ann, &bob, &cid, &dan}));
    ASSERT_TRUE(lobbytest::matchQuickly(cid, dan));
    ASSERT_EQ(dan.redirects, 0);

    const Trouble trouble = GetParam();
    ResumeOnExit resume;
    switch (trouble) {
        case Trouble::KILLED:
            redis.kill();
            break;
        case Trouble::PAUSED:
            kill(redis.pid(), SIGSTOP);
            resume.pid = redis.pid();
            break;
        case Trouble::OUT_OF_MEMORY:
            ASSERT_TRUE(probe.command({"CONFIG", "SET", "maxmemory", "1"}));
            break;
    }
    // Without Redis the split match cannot relay: both players are told it was aborted. Redis
    // refusing writes still passes notes, so that match plays on.
    if (trouble != Trouble::OUT_OF_MEMORY) {
        for (TestPlayer* split : {&cid, &dan}) {
            const auto aborted = lobbytest::expectWhileOthersWait(*split, MessageKind::PARTNER_LEFT,
                                                                  4 * lobbytest::WAIT_MS, {});
            ASSERT_TRUE(aborted);
            EXPECT_EQ(aborted->number, uint16_t(LeaveReason::ABORTED));
        }
    } else {
        EXPECT_TRUE(lobbytest::relaysBothWays(cid, dan, "no memory"));
    }
    EXPECT_TRUE(lobbytest::relaysBothWays(ann, bob, "during"));
    // A newcomer, and a new request, hear that the service is busy.
    TestPlayer eve;
    ASSERT_TRUE(eve.client.connect("127.0.0.1", east.port(), lobbytest::WAIT_MS));
    eve.client.send(lobby::LobbyMessage::hello("Eve", 5));
    EXPECT_EQ(eve.expect(MessageKind::REFUSED, 2 * lobbytest::WAIT_MS)->number,
              uint16_t(RefusalReason::UNAVAILABLE));
    bob.ask(MessageKind::CANCEL);
    EXPECT_EQ(ann.expect(MessageKind::PARTNER_LEFT)->number, uint16_t(LeaveReason::LEFT));
    ann.ask(MessageKind::QUICK_MATCH);
    EXPECT_EQ(ann.expect(MessageKind::REFUSED, 2 * lobbytest::WAIT_MS)->number,
              uint16_t(RefusalReason::UNAVAILABLE));
    // A room code too: where its wrong-code count cannot be kept, the code is not tried either.
    ann.ask(MessageKind::JOIN_ROOM, "ABCDEFGH");
    EXPECT_EQ(ann.expect(MessageKind::REFUSED, 2 * lobbytest::WAIT_MS)->number,
              uint16_t(RefusalReason::UNAVAILABLE));

    switch (trouble) {
        case Trouble::KILLED:
            ASSERT_TRUE(redis.restart());
            break;
        case Trouble::PAUSED:
            kill(redis.pid(), SIGCONT);
            break;
        case Trouble::OUT_OF_MEMORY:
            ASSERT_TRUE(probe.command({"CONFIG", "SET", "maxmemory", "0"}));
            break;
    }
    EXPECT_TRUE(servesAgain(east.port(), "Eve", eve));
    EXPECT_FALSE(east.hasEnded());
    EXPECT_FALSE(west.hasEnded());
    // Served fully again: pairing works, and the names of those who stayed are taken (a Redis that
    // restarted has been told them anew).
    ASSERT_TRUE(lobbytest::matchQuickly(eve, ann));
    TestPlayer secondBob;
    ASSERT_TRUE(secondBob.client.connect("127.0.0.1", east.port(), lobbytest::WAIT_MS));
    secondBob.client.send(lobby::LobbyMessage::hello("Bob", 1));
    EXPECT_EQ(secondBob.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NAME_TAKEN));
}

INSTANTIATE_TEST_SUITE_P(Troubles, RedisTroubleTest,
                         testing::Values(Trouble::KILLED, Trouble::PAUSED, Trouble::OUT_OF_MEMORY),
                         [](const auto& info) {
                             return info.param == Trouble::KILLED   ? "Killed"
                                    : info.param == Trouble::PAUSED ? "Paused"
                                                                    : "OutOfMemory";
                         });
