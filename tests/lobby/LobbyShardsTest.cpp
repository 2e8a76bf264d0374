// The lobby with its players spread over several ENet hosts on one port: matches across the hosts,
// and limits that count the whole process.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "lobby/LobbyTestSupport.h"
#include "support/EnetForgery.h"

using lobby::LobbyMessage;
using lobby::MessageKind;
using lobby::RefusalReason;
using lobbytest::ServedLobby;
using lobbytest::TestPlayer;

namespace {

constexpr size_t HOSTS = 4;

lobby::LobbyServerLimits shardedLimits() {
    lobby::LobbyServerLimits limits;
    limits.hosts = HOSTS;
    return limits;
}

int localPort(const TestPlayer& player) {
    ENetAddress address{};
    enet_socket_get_address(player.client.enetHost()->socket, &address);
    return address.port;
}

// Which of the server's hosts holds each client port; read once the server has stopped.
std::map<int, const ENetHost*> hostsByClientPort(const lobby::LobbyServer& server) {
    std::map<int, const ENetHost*> hosts;
    for (const ENetHost* host : server.hosts().hosts()) {
        for (size_t i = 0; i < host->peerCount; ++i) {
            if (host->peers[i].state == ENET_PEER_STATE_CONNECTED) hosts[host->peers[i].address.port] = host;
        }
    }
    return hosts;
}

}  // namespace

// The kernel puts each client address on one of the hosts by chance: with this many pairs, some
// partners sit on different hosts (all on one: about one run in 10^7), and every pair plays.
TEST(LobbyShardsTest, PartnersOnDifferentHostsOfOneProcessAreMatchedAndRelayBothWays) {
    ServedLobby lobby(shardedLimits());
    ASSERT_TRUE(lobby.isServing());
    ASSERT_EQ(lobby.server().hosts().hosts().size(), HOSTS);
    constexpr int PAIRS = 12;
    std::vector<std::unique_ptr<TestPlayer>> players;
    for (int i = 0; i < 2 * PAIRS; ++i) {
        players.push_back(std::make_unique<TestPlayer>());
        ASSERT_TRUE(players.back()->join(lobby.port(), "P" + std::to_string(i), 7));
    }
    for (int pair = 0; pair < PAIRS; ++pair) {
        TestPlayer& first = *players[2 * pair];
        TestPlayer& second = *players[2 * pair + 1];
        ASSERT_TRUE(lobbytest::matchQuickly(first, second));
        EXPECT_TRUE(lobbytest::relaysBothWays(first, second, "shards"));
    }
    lobby.stopServing();
    const auto hosts = hostsByClientPort(lobby.server());
    int acrossHosts = 0;
    for (int pair = 0; pair < PAIRS; ++pair) {
        const auto first = hosts.find(localPort(*players[2 * pair]));
        const auto second = hosts.find(localPort(*players[2 * pair + 1]));
        ASSERT_TRUE(first != hosts.end() && second != hosts.end());
        acrossHosts += first->second != second->second;
    }
    EXPECT_GT(acrossHosts, 0);
}

// Connects from one address, each from a socket of its own (so on any of the hosts): only as many
// are answered as the address may have open in the whole process.
TEST(LobbyShardsTest, TheHandshakesOfAnAddressCountOverAllHosts) {
    lobby::LobbyServerLimits limits = shardedLimits();
    limits.handshakes.perAddress = 3;
    limits.handshakes.deadlineMs = 60000;
    ServedLobby lobby(limits);
    ENetAddress lobbyAddress{};
    enet_address_set_host_ip(&lobbyAddress, "127.0.0.1");
    lobbyAddress.port = static_cast<enet_uint16>(lobby.port());
    constexpr int SOCKETS = 16;
    std::vector<ENetSocket> sockets;
    for (int i = 0; i < SOCKETS; ++i) {
        sockets.push_back(enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM));
        ASSERT_TRUE(enetforgery::send(
            sockets.back(), lobbyAddress,
            enetforgery::connect(static_cast<enet_uint32>(i + 1), true, lobby::LOBBY_CHANNELS)));
    }
    // Every answer comes within a round or two (and is resent); the window is long beside that.
    std::set<size_t> answered;
    const auto listen = [&](size_t until, int windowMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(windowMs);
        std::vector<pollfd> descriptors;
        for (const ENetSocket socket : sockets) descriptors.push_back({socket, POLLIN, 0});
        while (answered.size() < until) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(descriptors.data(), descriptors.size(), int(left.count())) <= 0)
                return;
            for (size_t i = 0; i < sockets.size(); ++i) {
                if (!(descriptors[i].revents & POLLIN)) continue;
                uint8_t bytes[1500];
                ENetBuffer buffer{bytes, sizeof bytes};
                ENetAddress from{};
                if (enet_socket_receive(sockets[i], &from, &buffer, 1) > 0) answered.insert(i);
            }
        }
    };
    const auto most = size_t(limits.handshakes.perAddress);
    listen(most, lobbytest::WAIT_MS);
    EXPECT_EQ(answered.size(), most);
    listen(most + 1, 1000);
    EXPECT_EQ(answered.size(), size_t(limits.handshakes.perAddress))
        << "no more once the address is at its limit";
    for (const ENetSocket socket : sockets) enet_socket_destroy(socket);
}

// The client cap is the process's: players on any host count, and the extra one is told FULL.
TEST(LobbyShardsTest, TheClientCapCountsPlayersOnEveryHost) {
    lobby::LobbyServerLimits limits = shardedLimits();
    limits.maxClients = 6;
    ServedLobby lobby(limits);
    std::vector<std::unique_ptr<TestPlayer>> players;
    for (size_t i = 0; i < limits.maxClients; ++i) {
        players.push_back(std::make_unique<TestPlayer>());
        ASSERT_TRUE(players.back()->join(lobby.port(), "P" + std::to_string(i), 3));
    }
    for (int extra = 0; extra < 3; ++extra) {
        TestPlayer late;
        ASSERT_TRUE(late.client.connect("127.0.0.1", lobby.port(), lobbytest::WAIT_MS));
        late.client.send(LobbyMessage::hello("Late", 3));
        const auto full = late.expect(MessageKind::REFUSED);
        ASSERT_TRUE(full);
        EXPECT_EQ(full->number, uint16_t(RefusalReason::FULL));
    }
}
