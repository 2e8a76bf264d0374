// Lobby test helpers: a lobby served on a thread of the test, and players speaking to it over loopback.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "lobby/LobbyServer.h"
#include "lobby/MemoryMatchBoard.h"
#include "lobby/SecureToken.h"
#include "lobby/protocol/LobbyClient.h"

namespace lobbytest {

constexpr int WAIT_MS = 3000;

// The in-memory lobby on 127.0.0.1 and a free port, served until the test ends.
class ServedLobby {
public:
    explicit ServedLobby(lobby::LobbyServerLimits limits = {})
        : _process(lobby::SecureToken::id()), _board(_process), _server(_board, _process, limits) {
        if (!_server.open("127.0.0.1", 0)) return;
        _thread = std::thread([this] { _server.run(_stop); });
    }
    ~ServedLobby() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }
    bool isServing() const { return _thread.joinable(); }
    int port() const { return _server.port(); }

private:
    std::string _process;
    lobby::MemoryMatchBoard _board;
    lobby::LobbyServer _server;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// One player: connects, says hello, and checks each answer as it comes.
class TestPlayer {
public:
    lobby::LobbyClient client;
    std::string name;

    // Connected and welcomed.
    bool join(int port, const std::string& playerName, uint16_t level) {
        name = playerName;
        if (!client.connect("127.0.0.1", port, WAIT_MS)) return false;
        client.send(lobby::LobbyMessage::hello(playerName, level));
        const auto welcome = client.receive(WAIT_MS);
        return welcome && welcome->kind == lobby::MessageKind::WELCOME;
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
        auto message = client.receive(waitMs);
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
inline std::optional<lobby::LobbyMessage> expectWhileOthersWait(TestPlayer& who, lobby::MessageKind kind,
                                                                int waitMs,
                                                                const std::vector<TestPlayer*>& others) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto message = who.client.receive(20)) {
            EXPECT_EQ(int(message->kind), int(kind)) << who.name;
            return message->kind == kind ? message : std::nullopt;
        }
        for (TestPlayer* other : others) EXPECT_FALSE(other->client.receive(0)) << other->name;
    }
    ADD_FAILURE() << who.name << " heard nothing, waiting for kind " << int(kind);
    return std::nullopt;
}

// Two players matched by quick match: first waits at seat 0, second comes at seat 1.
inline bool matchQuickly(TestPlayer& first, TestPlayer& second) {
    first.ask(lobby::MessageKind::QUICK_MATCH);
    if (!first.expect(lobby::MessageKind::WAITING)) return false;
    second.ask(lobby::MessageKind::QUICK_MATCH);
    const auto seen = second.expect(lobby::MessageKind::MATCHED);
    const auto waited = first.expect(lobby::MessageKind::MATCHED);
    return seen && waited && seen->text == first.name && waited->text == second.name && seen->number == 1 &&
           waited->number == 0;
}

// Both ways through the relay.
inline bool relaysBothWays(TestPlayer& a, TestPlayer& b, const std::string& tag) {
    a.relay("from " + a.name + " " + tag);
    b.relay("from " + b.name + " " + tag);
    return b.relayed() == "from " + a.name + " " + tag && a.relayed() == "from " + b.name + " " + tag;
}

}  // namespace lobbytest
