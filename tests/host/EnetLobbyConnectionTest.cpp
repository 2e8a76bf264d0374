// EnetLobbyConnection against a lobby that never answers: the game's thread is not held up by it.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>

#include "host/desktop/EnetLobbyConnection.h"
#include "lobby/protocol/LobbyClient.h"

namespace {

class CountingListener : public LobbyConnectionListener {
public:
    void connectionOpened() override { ++opened; }
    void messageArrived(const lobby::LobbyMessage&) override {}
    void connectionClosed() override { ++closed; }

    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
};

}  // namespace

// A player who gives up (or quits) while the connect is still unanswered gets the game back at
// once, not when the connect times out; nothing is reported after close().
TEST(EnetLobbyConnectionTest, ClosingWhileTheConnectIsUnansweredReturnsWellBeforeItsTimeOut) {
    ASSERT_TRUE(lobby::initialiseEnet());
    // A bound UDP socket that reads nothing: the connect stays unanswered.
    const ENetSocket silent = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    ASSERT_EQ(enet_socket_bind(silent, &address), 0);
    ASSERT_EQ(enet_socket_get_address(silent, &address), 0);

    CountingListener listener;
    desktop::EnetLobbyConnection connection(listener);
    {
        connection.open("127.0.0.1", address.port);
        // The connect is under way once its first packet has come.
        pollfd arrived{static_cast<int>(silent), POLLIN, 0};
        ASSERT_EQ(::poll(&arrived, 1, 10000), 1);
        uint8_t bytes[1500];
        ENetBuffer buffer{bytes, sizeof bytes};
        ENetAddress from{};
        ASSERT_GT(enet_socket_receive(silent, &from, &buffer, 1), 0);
        const auto started = std::chrono::steady_clock::now();
        connection.close();
        const auto took = std::chrono::steady_clock::now() - started;
        // The connect alone would take CONNECT_TIMEOUT_MS; half of it is far beyond a join.
        EXPECT_LT(took, std::chrono::milliseconds(LobbyConnection::CONNECT_TIMEOUT_MS / 2));
    }
    EXPECT_EQ(listener.opened, 0);
    EXPECT_EQ(listener.closed, 0);
    enet_socket_destroy(silent);
}
