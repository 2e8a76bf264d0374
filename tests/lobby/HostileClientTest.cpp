// Hostile clients over loopback: each gets bounded work and is let go, while an honest pair that
// was matched before keeps relaying.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>

#include "lobby/LobbyTestSupport.h"
#include "support/EnetForgery.h"

using lobby::LobbyMessage;
using lobby::MessageKind;
using lobby::RefusalReason;
using lobbytest::ServedLobby;
using lobbytest::TestPlayer;

namespace {

// Datagrams straight at the lobby's port, as any program on the network can send them.
void sendGarbageDatagrams(int port, int count) {
    // A plain UDP socket skips the client's connection handshake, so these bytes reach the lobby's
    // port without any session behind them.
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The fixed seed gives the same datagrams on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<uint8_t> datagram;
    for (int i = 0; i < count; ++i) {
        // Sizes run from 0 to 1399 bytes, so empty datagrams are among them.
        datagram.resize(random() % 1400);
        for (uint8_t& byte : datagram) byte = static_cast<uint8_t>(random());
        sendto(sock, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
               sizeof address);
    }
    close(sock);
}

// Builds hellos that encode() would turn into an empty result, such as one whose name holds a
// control character. Byte 0 is the kind, bytes 1 and 2 the version with the low byte first, bytes
// 3 and 4 the level (left at 1), byte 5 the name's length. That length is a single byte, so names
// must stay below 256 bytes.
std::vector<uint8_t> helloBytes(uint16_t version, const std::string& name) {
    // A valid hello's header, then the given version and name.
    std::vector<uint8_t> bytes = LobbyMessage::hello("x", 1).encode();
    bytes.resize(LobbyMessage::HEADER_SIZE);
    bytes[1] = static_cast<uint8_t>(version & 0xFF);
    bytes[2] = static_cast<uint8_t>(version >> 8);
    bytes[5] = static_cast<uint8_t>(name.size());
    for (const char c : name) bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

struct HostileCase {
    const char* what;
    // Plays the hostile client against the lobby on these ports (UDP, WebSocket); checks how it is answered.
    std::function<void(int port, int webSocketPort)> play;
};

// Connects without a hello, so the case decides what the lobby hears first. A failed ASSERT leaves
// only this function; the calling case carries on.
void connectRaw(TestPlayer& hostile, int port) {
    ASSERT_TRUE(hostile.client.connect("127.0.0.1", port, lobbytest::WAIT_MS));
}

// A TCP connection to the lobby's WebSocket gate that says what it is given, as any program can.
class RawTcp {
public:
    explicit RawTcp(int port) : _socket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawTcp() { close(_socket); }
    RawTcp(const RawTcp&) = delete;
    RawTcp& operator=(const RawTcp&) = delete;
    bool say(const std::string& text) {
        return _connected && ::send(_socket, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    // True once the lobby ended the connection (within waitMs), whatever it said before.
    bool isClosed(int waitMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        char bytes[4096];
        do {
            pollfd descriptor{_socket, POLLIN, 0};
            if (poll(&descriptor, 1, waitMs > 0 ? 20 : 0) <= 0) continue;
            if (recv(_socket, bytes, sizeof bytes, 0) <= 0) return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

private:
    int _socket;
    bool _connected = false;
};

// A browser that joined, for the cases that break the rules after the hello.
void joinBrowser(lobbytest::WebTestPlayer& hostile, int webSocketPort) {
    ASSERT_TRUE(hostile.join(webSocketPort, "Eve", 1));
}

}  // namespace

TEST(HostileClientTest, HostileClientsAreLetGoAndHonestPlayersPlayOn) {
    lobby::LobbyServerLimits limits;
    limits.helloTimeoutMs = 500;
    ServedLobby lobby(limits);
    ASSERT_TRUE(lobby.isServing());
    TestPlayer ann, bob;
    ASSERT_TRUE(ann.join(lobby.port(), "Ann", 5));
    ASSERT_TRUE(bob.join(lobby.port(), "Bob", 5));
    ASSERT_TRUE(lobbytest::matchQuickly(ann, bob));

    const HostileCase cases[] = {
        {"garbage datagrams", [](int port, int) { sendGarbageDatagrams(port, 2000); }},
        {"a text message from a browser",
         [](int, int webSocketPort) {
             lobbytest::WebTestPlayer hostile;
             joinBrowser(hostile, webSocketPort);
             hostile.client.sendText("hello");
             EXPECT_TRUE(hostile.isLetGo());
             EXPECT_EQ(hostile.client.closeCode(), lobby::WebSocketGate::CLOSE_VIOLATION);
         }},
        {"malformed bytes from a browser",
         [](int, int webSocketPort) {
             lobbytest::WebTestPlayer hostile;
             joinBrowser(hostile, webSocketPort);
             hostile.client.sendRaw({2, 0, 0, 0, 0, 0, 'x'});
             EXPECT_TRUE(hostile.isLetGo());
             EXPECT_EQ(hostile.client.closeCode(), lobby::WebSocketGate::CLOSE_VIOLATION);
         }},
        {"a browser's message beyond the largest, in fragments",
         [](int, int webSocketPort) {
             lobbytest::WebTestPlayer hostile;
             joinBrowser(hostile, webSocketPort);
             std::vector<uint8_t> huge = {8, 0, 0, 0, 0, 0};
             huge.resize(LobbyMessage::MAX_SIZE + 1, 'x');
             hostile.client.sendRaw(huge);
             EXPECT_TRUE(hostile.isLetGo());
             // Refused as too big before it was whole, not read and found malformed.
             EXPECT_EQ(hostile.client.closeCode(), 1009);
         }},
        {"a browser's request before its hello",
         [](int, int webSocketPort) {
             lobbytest::WebTestPlayer hostile;
             ASSERT_TRUE(hostile.client.connect("127.0.0.1", webSocketPort, lobbytest::WAIT_MS));
             hostile.ask(MessageKind::QUICK_MATCH);
             EXPECT_TRUE(hostile.isLetGo());
         }},
        {"a browser that says no hello",
         [](int, int webSocketPort) {
             lobbytest::WebTestPlayer hostile;
             ASSERT_TRUE(hostile.client.connect("127.0.0.1", webSocketPort, lobbytest::WAIT_MS));
             EXPECT_TRUE(hostile.isLetGo(4 * 500 + lobbytest::WAIT_MS));
         }},
        {"a flood from a browser",
         [](int, int webSocketPort) {
             lobbytest::WebTestPlayer hostile;
             joinBrowser(hostile, webSocketPort);
             for (int i = 0; i < 1000; ++i) hostile.client.send(LobbyMessage::make(MessageKind::CANCEL));
             hostile.client.flush();
             EXPECT_TRUE(hostile.isLetGo());
         }},
        {"an upgrade request with a header beyond the bound",
         [](int, int webSocketPort) {
             RawTcp hostile(webSocketPort);
             hostile.say("GET /lobby HTTP/1.1\r\nHost: lobby\r\nX-Padding: " + std::string(64 * 1024, 'a'));
             EXPECT_TRUE(hostile.isClosed(lobbytest::WAIT_MS));
         }},
        {"a plain HTTP request",
         [](int, int webSocketPort) {
             RawTcp hostile(webSocketPort);
             hostile.say("GET / HTTP/1.1\r\nHost: lobby\r\n\r\n");
             EXPECT_TRUE(hostile.isClosed(lobbytest::WAIT_MS));
         }},
        {"a wrong protocol version",
         [](int port, int) {
             TestPlayer hostile;
             connectRaw(hostile, port);
             hostile.client.sendRaw(helloBytes(LobbyMessage::PROTOCOL_VERSION + 1, "Eve"));
             EXPECT_EQ(hostile.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::VERSION));
             EXPECT_TRUE(hostile.isLetGo());
         }},
        {"a name with control characters",
         [](int port, int) {
             TestPlayer hostile;
             connectRaw(hostile, port);
             hostile.client.sendRaw(helloBytes(LobbyMessage::PROTOCOL_VERSION, "Eve\x1B[2J"));
             EXPECT_TRUE(hostile.isLetGo());
         }},
        {"a request before the hello",
         [](int port, int) {
             TestPlayer hostile;
             connectRaw(hostile, port);
             hostile.ask(MessageKind::QUICK_MATCH);
             EXPECT_TRUE(hostile.isLetGo());
         }},
        {"no hello at all",
         [](int port, int) {
             TestPlayer hostile;
             connectRaw(hostile, port);
             EXPECT_TRUE(hostile.isLetGo(4 * 500 + lobbytest::WAIT_MS));
         }},
        {"a malformed message after the hello",
         [](int port, int) {
             TestPlayer hostile;
             ASSERT_TRUE(hostile.join(port, "Eve", 1));
             hostile.client.sendRaw({2, 0, 0, 0, 0, 0, 'x'});
             EXPECT_TRUE(hostile.isLetGo());
         }},
        {"a lobby-only message",
         [](int port, int) {
             TestPlayer hostile;
             ASSERT_TRUE(hostile.join(port, "Eve", 1));
             hostile.client.send(LobbyMessage::make(MessageKind::MATCHED, 0, "Ann"));
             EXPECT_TRUE(hostile.isLetGo());
         }},
        {"an oversized frame",
         [](int port, int) {
             TestPlayer hostile;
             ASSERT_TRUE(hostile.join(port, "Eve", 1));
             std::vector<uint8_t> huge = {8, 0, 0, 0, 0, 0};
             huge.resize(LobbyMessage::MAX_SIZE * 4, 'x');
             hostile.client.sendRaw(huge);
             hostile.client.flush();
             // Dropped by ENet before it is put together, or refused as malformed: never relayed.
             hostile.client.receive(300);
         }},
        {"relaying before pairing",
         [](int port, int) {
             TestPlayer hostile;
             ASSERT_TRUE(hostile.join(port, "Eve", 1));
             hostile.relay("for whoever");
             EXPECT_EQ(hostile.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::BUSY));
         }},
        {"a flood",
         [](int port, int) {
             TestPlayer hostile;
             ASSERT_TRUE(hostile.join(port, "Eve", 1));
             for (int i = 0; i < 1000; ++i) hostile.client.send(LobbyMessage::make(MessageKind::CANCEL));
             hostile.client.flush();
             EXPECT_TRUE(hostile.isLetGo());
         }},
        {"guessing room codes",
         [](int port, int) {
             TestPlayer owner, hostile;
             ASSERT_TRUE(owner.join(port, "Owner", 1));
             owner.ask(MessageKind::CREATE_ROOM);
             const auto opened = owner.expect(MessageKind::ROOM_OPENED);
             ASSERT_TRUE(hostile.join(port, "Eve", 1));
             int refusals = 0;
             for (const char* guess :
                  {"22222222", "23456789", "ZZZZZZZZ", "ABCDEFGH", "98765432", "33333333"}) {
                 if (opened && guess == opened->text) continue;
                 hostile.ask(MessageKind::JOIN_ROOM, guess);
                 if (hostile.client.receive(lobbytest::WAIT_MS)) ++refusals;
             }
             EXPECT_EQ(refusals, lobby::Matchmaker::MAX_WRONG_CODES);
             EXPECT_TRUE(hostile.isLetGo());
             // The room stays open for the friend who has the code.
             TestPlayer friendOfOwner;
             ASSERT_TRUE(friendOfOwner.join(port, "Friend", 1));
             friendOfOwner.ask(MessageKind::JOIN_ROOM, opened->text);
             EXPECT_TRUE(friendOfOwner.expect(MessageKind::MATCHED));
         }},
    };
    int round = 0;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.play(lobby.port(), lobby.webSocketPort());
        EXPECT_TRUE(lobbytest::relaysBothWays(ann, bob, std::to_string(++round)));
    }
}

// A browser takes a place like a desktop player, and either kind is told the lobby is full.
TEST(HostileClientTest, TheClientCapTellsTheExtraClientItIsFull) {
    lobby::LobbyServerLimits limits;
    limits.maxClients = 2;
    ServedLobby lobby(limits);
    TestPlayer ann;
    lobbytest::WebTestPlayer bob;
    ASSERT_TRUE(ann.join(lobby.port(), "Ann", 5));
    ASSERT_TRUE(bob.join(lobby.webSocketPort(), "Bob", 5));
    // Answered at once, not left to time out; alone, the lobby has nowhere else to send them.
    const auto turnedAway = [](auto& late, int port) {
        ASSERT_TRUE(late.client.connect("127.0.0.1", port, lobbytest::WAIT_MS));
        late.client.send(LobbyMessage::hello("Late", 5));
        const auto full = late.expect(MessageKind::REFUSED);
        ASSERT_TRUE(full);
        EXPECT_EQ(full->number, uint16_t(RefusalReason::FULL));
        EXPECT_TRUE(late.isLetGo());
    };
    for (int extra = 0; extra < 3; ++extra) {
        TestPlayer late;
        lobbytest::WebTestPlayer lateBrowser;
        turnedAway(late, lobby.port());
        turnedAway(lateBrowser, lobby.webSocketPort());
        EXPECT_EQ(lateBrowser.client.closeCode(), lobby::WebSocketGate::CLOSE_NORMAL);
    }
    ASSERT_TRUE(lobbytest::matchQuickly(ann, bob));
    EXPECT_TRUE(lobbytest::relaysBothWays(ann, bob, "full"));
}

// From a desktop player or a browser alike.
TEST(HostileClientTest, TheRateLimitCountsRelaysWhenTheyWereSentNotWhenTheyArrive) {
    lobby::LobbyServerLimits limits;
    limits.messagesPerSecond = 10;
    limits.messageBurst = 20;
    // The sender stays silent while its messages are held up: the lobby must not give up on it.
    limits.peerTimeoutMs = 30000;
    ServedLobby lobby(limits);
    const auto play = [&](auto& ann, int port) {
        TestPlayer bob;
        ASSERT_TRUE(ann.join(port, "Ann", 5));
        ASSERT_TRUE(bob.join(lobby.port(), "Bob", 5));
        ASSERT_TRUE(lobbytest::matchQuickly(ann, bob));

        // Twice the burst, sent at the allowed rate but held up on the way and arriving all at once.
        constexpr int HELD_UP = 40;
        const auto interval = std::chrono::milliseconds(1000 / int(limits.messagesPerSecond));
        for (int i = 0; i < HELD_UP; ++i) {
            ann.client.send(LobbyMessage::relay({static_cast<uint8_t>(i)}));
            const auto until = std::chrono::steady_clock::now() + interval;
            while (std::chrono::steady_clock::now() < until) EXPECT_FALSE(bob.client.receive(5));
        }
        ann.client.flush();
        for (int i = 0; i < HELD_UP; ++i) {
            const auto message = bob.expect(MessageKind::RELAY);
            ASSERT_TRUE(message);
            EXPECT_EQ(message->data, std::vector<uint8_t>{static_cast<uint8_t>(i)});
        }
        EXPECT_TRUE(ann.client.isConnected());

        // As many sent in one moment are a flood.
        for (int i = 0; i < HELD_UP; ++i) ann.client.send(LobbyMessage::relay({static_cast<uint8_t>(i)}));
        ann.client.flush();
        EXPECT_TRUE(ann.isLetGo());
    };
    {
        SCOPED_TRACE("a desktop player");
        TestPlayer desktop;
        play(desktop, lobby.port());
    }
    {
        SCOPED_TRACE("a browser");
        lobbytest::WebTestPlayer browser;
        play(browser, lobby.webSocketPort());
    }
}

// A sender that knows a player's address, port and ENet connection fields forges disconnects from
// them (here from the player's own socket); without the connection's random id in the sum the
// lobby takes none of them, and the match goes on.
TEST(HostileClientTest, ForgedDisconnectsFromAPlayersAddressAreIgnored) {
    ServedLobby lobby;
    TestPlayer ann, bob;
    ASSERT_TRUE(ann.join(lobby.port(), "Ann", 5));
    ASSERT_TRUE(bob.join(lobby.port(), "Bob", 5));
    ASSERT_TRUE(lobbytest::matchQuickly(ann, bob));
    const ENetPeer& peer = *ann.client.enetPeer();
    for (const auto& forged : enetforgery::disconnectsFor(peer))
        ASSERT_TRUE(enetforgery::send(ann.client.enetHost()->socket, peer.address, forged));
    EXPECT_TRUE(lobbytest::relaysBothWays(ann, bob, "after the forgeries"));
    EXPECT_TRUE(ann.client.isConnected());
}

// Forged connects from one socket once held every slot while ENet answered each of them for half a
// minute; an honest player now joins while such a flood goes on.
TEST(HostileClientTest, AFloodOfForgedConnectsLeavesRoomForAnHonestPlayer) {
    lobby::LobbyServerLimits limits;
    limits.maxClients = 16;
    ServedLobby lobby(limits);
    std::atomic<bool> joined{false};
    std::atomic<int> forged{0};
    std::thread flood([&] {
        const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        ENetAddress lobbyAddress{};
        enet_address_set_host_ip(&lobbyAddress, "127.0.0.1");
        lobbyAddress.port = static_cast<enet_uint16>(lobby.port());
        // About 5,000 a second, for at most 40 s.
        for (enet_uint32 id = 1; !joined && id < 200000; ++id) {
            enetforgery::send(socket, lobbyAddress, enetforgery::connect(id, true, lobby::LOBBY_CHANNELS));
            ++forged;
            if (id % 5 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        enet_socket_destroy(socket);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (forged < 500 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    TestPlayer honest;
    EXPECT_TRUE(honest.join(lobby.port(), "Honest", 1));
    joined = true;
    flood.join();
}

// A partner relaying as fast as it may to a reader that takes nothing: the lobby holds a bounded
// amount for the reader, then lets it go, and the partner learns the match is over. A browser's
// reader is told why.
TEST(HostileClientTest, AReaderThatTakesNothingIsLetGoAndItsPartnersMatchEnds) {
    lobby::LobbyServerLimits limits;
    // Neither the rate limit nor the peers' own time-out may end it first.
    limits.messagesPerSecond = limits.messageBurst = 100000;
    limits.peerTimeoutMs = 60000;
    ServedLobby lobby(limits);
    const auto play = [&](auto& reader, int port) {
        TestPlayer sender;
        ASSERT_TRUE(reader.join(port, "Reader", 1));
        ASSERT_TRUE(sender.join(lobby.port(), "Sender", 1));
        ASSERT_TRUE(lobbytest::matchQuickly(reader, sender));
        const std::string bulk(lobby::LobbyMessage::MAX_DATA_SIZE, 'x');
        const size_t relays = 4 * limits.sendBudget.perPeerBytes / bulk.size();
        // Relays still on their way when the match ends are refused; the notice comes among them.
        std::optional<lobby::LobbyMessage> left;
        const auto listen = [&](int waitMs) {
            const auto message = sender.client.receive(waitMs);
            if (message && message->kind == MessageKind::PARTNER_LEFT) left = message;
        };
        for (size_t i = 0; i < relays && !left; ++i) {
            sender.relay(bulk);
            listen(0);
        }
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(lobbytest::WAIT_MS);
        while (!left && std::chrono::steady_clock::now() < deadline) listen(20);
        ASSERT_TRUE(left);
        EXPECT_EQ(left->number, uint16_t(lobby::LeaveReason::TIMED_OUT));
        EXPECT_TRUE(reader.isLetGo(2 * lobbytest::WAIT_MS));
        EXPECT_TRUE(sender.client.isConnected()) << "the partner stays, free to play again";
    };
    {
        SCOPED_TRACE("a desktop player");
        TestPlayer desktop;
        play(desktop, lobby.port());
    }
    {
        SCOPED_TRACE("a browser");
        lobbytest::WebTestPlayer browser;
        play(browser, lobby.webSocketPort());
        EXPECT_EQ(browser.client.closeCode(), lobby::WebSocketGate::CLOSE_READS_TOO_SLOWLY);
    }
}

// Connections that never finish their upgrade request hold only as many handshakes as their
// address, and the lobby in all, may have, and only until the deadline: those beyond the bound are
// closed at once, the others at the deadline, and then an honest browser gets in.
TEST(HostileClientTest, SlowWebSocketHandshakesLeaveRoomForAnHonestBrowser) {
    const struct {
        const char* bound;
        int perAddress;
        int total;
    } cases[] = {{"per address", 4, 256}, {"in all", 32, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        lobby::LobbyServerLimits limits;
        limits.handshakes.perAddress = c.perAddress;
        limits.handshakes.total = c.total;
        limits.handshakes.deadlineMs = 1000;
        ServedLobby lobby(limits);
        const int bound = std::min(c.perAddress, c.total);
        std::vector<std::unique_ptr<RawTcp>> slow;
        for (int i = 0; i < 3 * bound; ++i) {
            slow.push_back(std::make_unique<RawTcp>(lobby.webSocketPort()));
            slow.back()->say("GET /lobby HTTP/1.1\r\n");
        }
        const auto halfway =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.handshakes.deadlineMs / 2);
        int closedAtOnce = 0;
        for (const auto& connection : slow) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                halfway - std::chrono::steady_clock::now());
            closedAtOnce += connection->isClosed(std::max<int>(0, static_cast<int>(left.count())));
        }
        EXPECT_EQ(closedAtOnce, 2 * bound);
        for (const auto& connection : slow)
            EXPECT_TRUE(connection->isClosed(4 * limits.handshakes.deadlineMs));
        lobbytest::WebTestPlayer honest;
        EXPECT_TRUE(honest.join(lobby.webSocketPort(), "Honest", 1));
    }
}

// A forged connect holds the one handshake its address may have open; the honest player's connect
// is turned away until the guard lets the forged one go, and gets in with its next resend.
TEST(HostileClientTest, AConnectTurnedAwayWhileItsAddressIsBusyGetsInWithItsResend) {
    lobby::LobbyServerLimits limits;
    limits.handshakes.perAddress = 1;
    limits.handshakes.deadlineMs = 500;
    ServedLobby lobby(limits);
    const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress lobbyAddress{};
    enet_address_set_host_ip(&lobbyAddress, "127.0.0.1");
    lobbyAddress.port = static_cast<enet_uint16>(lobby.port());
    ASSERT_TRUE(
        enetforgery::send(socket, lobbyAddress, enetforgery::connect(1, true, lobby::LOBBY_CHANNELS)));
    // The lobby answers the forged connect, so its handshake is open.
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    ASSERT_EQ(enet_socket_wait(socket, &condition, lobbytest::WAIT_MS), 0);
    ASSERT_TRUE(condition & ENET_SOCKET_WAIT_RECEIVE);
    TestPlayer honest;
    EXPECT_TRUE(honest.join(lobby.port(), "Honest", 1));
    enet_socket_destroy(socket);
}

// Reconnecting gives a guesser no fresh tries: once its address has sent as many wrong codes as
// it may, even the right one is refused, and the room stays open for the friend elsewhere.
TEST(HostileClientTest, WrongRoomCodesCountForTheAddressAcrossConnections) {
    ServedLobby lobby;
    TestPlayer owner;
    ASSERT_TRUE(owner.join(lobby.port(), "Owner", 1));
    owner.ask(MessageKind::CREATE_ROOM);
    const auto opened = owner.expect(MessageKind::ROOM_OPENED);
    ASSERT_TRUE(opened);
    std::string wrong = opened->text;
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    int sent = 0;
    for (int connection = 0; sent < lobby::MatchBoard::MAX_WRONG_CODES_PER_ADDRESS; ++connection) {
        TestPlayer guesser;
        ASSERT_TRUE(guesser.join(lobby.port(), "Guesser" + std::to_string(connection), 1));
        for (int i = 0;
             i < lobby::Matchmaker::MAX_WRONG_CODES && sent < lobby::MatchBoard::MAX_WRONG_CODES_PER_ADDRESS;
             ++i, ++sent) {
            guesser.ask(MessageKind::JOIN_ROOM, wrong);
            ASSERT_EQ(guesser.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NO_ROOM));
        }
    }
    TestPlayer late;
    ASSERT_TRUE(late.join(lobby.port(), "Late", 1));
    late.ask(MessageKind::JOIN_ROOM, opened->text);
    EXPECT_EQ(late.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NO_ROOM));
    EXPECT_TRUE(owner.client.receive(0) == std::nullopt) << "the owner still waits";
}
