// Lobby test helpers: a lobby served on a thread of the test, and players speaking to it over loopback (ENet
// or WebSocket).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "lobby/LobbyServer.h"
#include "lobby/MemoryMatchBoard.h"
#include "lobby/RedisMatchBoard.h"
#include "lobby/SecureToken.h"
#include "lobby/WebSocketTestClient.h"
#include "lobby/protocol/LobbyClient.h"

namespace lobbytest {

constexpr int WAIT_MS = 3000;

// A lobby on 127.0.0.1 and free ports (UDP, and TCP for its WebSocket gate), served until the test
// ends: in memory, or sharing the Redis at redisUrl with others (and then advertised, so that
// players may be sent to it).
class ServedLobby {
public:
    explicit ServedLobby(lobby::LobbyServerLimits limits = {}, const std::string& redisUrl = {})
        : _process(lobby::SecureToken::id()),
          _board(_makeBoard(_process, redisUrl)),
          _server(*_board, _process, limits, !redisUrl.empty()) {
        if (!_server.open("127.0.0.1", 0) || !_server.openWebSockets("127.0.0.1", 0)) return;
        if (!redisUrl.empty()) _server.advertise("127.0.0.1", 0);
        _thread = std::thread([this] { _server.run(_stop); });
    }
    ~ServedLobby() { stopServing(); }
    bool isServing() const { return _thread.joinable(); }
    int port() const { return _server.port(); }
    // Ends the serving thread, after which the server may be looked at from the test.
    void stopServing() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }
    const lobby::LobbyServer& server() const { return _server; }
    int webSocketPort() const { return _server.webSocketPort(); }

private:
    static std::unique_ptr<lobby::MatchBoard> _makeBoard(const std::string& process,
                                                         const std::string& redisUrl) {
        if (redisUrl.empty()) return std::make_unique<lobby::MemoryMatchBoard>(process);
        std::string error;
        return lobby::RedisMatchBoard::connect(*lobby::RedisMatchBoard::parseUrl(redisUrl), process, error);
    }

    std::string _process;
    std::unique_ptr<lobby::MatchBoard> _board;
    lobby::LobbyServer _server;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

template <class Client>
class BasicTestPlayer;
// A player of the desktop game (ENet), and one in a browser (WebSocket).
using TestPlayer = BasicTestPlayer<lobby::LobbyClient>;
using WebTestPlayer = BasicTestPlayer<WebSocketTestClient>;

// One player: connects, says hello, and checks each answer as it comes. Like the game, it follows
// a REDIRECT to the process it names (saying hello there with the ticket), and counts the times.
template <class Client>
class BasicTestPlayer {
public:
    Client client;
    std::string name;
    uint16_t level = 0;
    int port = 0;
    int redirects = 0;

    // Connected and welcomed.
    bool join(int lobbyPort, const std::string& playerName, uint16_t playerLevel) {
        name = playerName;
        level = playerLevel;
        port = lobbyPort;
        if (!client.connect("127.0.0.1", port, WAIT_MS)) return false;
        client.send(lobby::LobbyMessage::hello(playerName, level));
        const auto welcome = next(WAIT_MS);
        return welcome && welcome->kind == lobby::MessageKind::WELCOME;
    }
    // The next message, after following any redirects (and the welcome that follows one).
    std::optional<lobby::LobbyMessage> next(int waitMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        const auto left = [&] {
            return static_cast<int>(std::max<int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                         std::chrono::steady_clock::now())
                       .count()));
        };
        auto message = client.receive(waitMs);
        while (message && message->kind == lobby::MessageKind::REDIRECT) {
            ++redirects;
            const std::vector<uint8_t> ticket = message->data;
            port = message->number;
            client.disconnect();
            if (!client.connect(message->text, port, left())) return std::nullopt;
            client.send(lobby::LobbyMessage::hello(name, level, ticket));
            message = client.receive(left());
            // With a ticket the welcome is only the way in; the answer to the request follows.
            if (message && !ticket.empty() && message->kind == lobby::MessageKind::WELCOME)
                message = client.receive(left());
        }
        return message;
    }
    void ask(lobby::MessageKind kind, const std::string& text = {}) {
        client.send(lobby::LobbyMessage::make(kind, 0, text));
        client.flush();
    }
    void relay(const std::string& text, bool reliable = true) {
        client.send(lobby::LobbyMessage::relay(std::vector<uint8_t>(text.begin(), text.end()), reliable));
        client.flush();
    }
    // The next message, which must be of this kind.
    std::optional<lobby::LobbyMessage> expect(lobby::MessageKind kind, int waitMs = WAIT_MS) {
        auto message = next(waitMs);
        EXPECT_TRUE(message) << name << " heard nothing, waiting for kind " << int(kind);
        if (message) {
            EXPECT_EQ(int(message->kind), int(kind)) << name;
        }
        return message && message->kind == kind ? message : std::nullopt;
    }
    // The next relayed text.
    std::string relayed(int waitMs = WAIT_MS) {
        const auto message = expect(lobby::MessageKind::RELAY, waitMs);
        return message ? std::string(message->data.begin(), message->data.end()) : std::string();
    }
    // True once the lobby ended the connection (within waitMs). The others are serviced meanwhile, so
    // that their connections stay alive, and must hear nothing.
    bool isLetGo(int waitMs = WAIT_MS, const std::vector<TestPlayer*>& others = {}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (client.isConnected() && std::chrono::steady_clock::now() < deadline) {
            client.receive(20);
            for (TestPlayer* other : others) EXPECT_FALSE(other->client.receive(0)) << other->name;
        }
        return !client.isConnected();
    }
};

// Waits for one player's next message while keeping the others' connections alive (ENet answers
// the lobby's pings only while a client is serviced); the others must hear nothing meanwhile.
template <class Player>
std::optional<lobby::LobbyMessage> expectWhileOthersWait(Player& who, lobby::MessageKind kind, int waitMs,
                                                         const std::vector<TestPlayer*>& others) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto message = who.next(20)) {
            EXPECT_EQ(int(message->kind), int(kind)) << who.name;
            return message->kind == kind ? message : std::nullopt;
        }
        for (TestPlayer* other : others) EXPECT_FALSE(other->client.receive(0)) << other->name;
    }
    ADD_FAILURE() << who.name << " heard nothing, waiting for kind " << int(kind);
    return std::nullopt;
}

// Two players matched by quick match: first waits at seat 0, second comes at seat 1.
template <class First, class Second>
bool matchQuickly(First& first, Second& second) {
    first.ask(lobby::MessageKind::QUICK_MATCH);
    if (!first.expect(lobby::MessageKind::WAITING)) return false;
    second.ask(lobby::MessageKind::QUICK_MATCH);
    const auto seen = second.expect(lobby::MessageKind::MATCHED);
    const auto waited = first.expect(lobby::MessageKind::MATCHED);
    return seen && waited && seen->text == first.name && waited->text == second.name && seen->number == 1 &&
           waited->number == 0;
}

// Both ways through the relay.
template <class A, class B>
bool relaysBothWays(A& a, B& b, const std::string& tag) {
    a.relay("from " + a.name + " " + tag);
    b.relay("from " + b.name + " " + tag);
    return b.relayed() == "from " + a.name + " " + tag && a.relayed() == "from " + b.name + " " + tag;
}

}  // namespace lobbytest
