// EnetLobbyConnection against a lobby that never answers, and one that talks without pause: the
// game's thread is not held up, and nothing is reported once the connection was closed.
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

// A listener that closes the connection from its tick hears no message after that, however many
// the lobby has on their way.
TEST(EnetLobbyConnectionTest, ClosingFromATickEndsTheReportsThere) {
    ASSERT_TRUE(lobby::initialiseEnet());
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    ENetHost* talker = enet_host_create(&address, 1, lobby::LOBBY_CHANNELS, 0, 0);
    ASSERT_TRUE(talker);
    lobby::checksumPackets(talker);
    ASSERT_EQ(enet_socket_get_address(talker->socket, &address), 0);

    class ClosingListener : public LobbyConnectionListener {
    public:
        void connectionOpened() override {}
        void messageArrived(const lobby::LobbyMessage&) override {
            ++heard;
            if (closed) ++heardAfterClose;
        }
        void connectionClosed() override {}
        void connectionTick() override {
            // Once the lobby's messages flow, mid-stream.
            if (heard < 3 || closed) return;
            closed = true;
            connection->close();
        }
        LobbyConnection* connection = nullptr;
        std::atomic<int> heard{0};
        std::atomic<int> heardAfterClose{0};
        std::atomic<bool> closed{false};
    } listener;
    desktop::EnetLobbyConnection connection(listener);
    listener.connection = &connection;
    connection.open("127.0.0.1", address.port);

    // The lobby's side: a message every millisecond once connected, until the goodbye.
    ENetPeer* peer = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool over = false;
    while (!over && std::chrono::steady_clock::now() < deadline) {
        ENetEvent event;
        while (enet_host_service(talker, &event, 1) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) peer = event.peer;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) over = true;
        }
        if (peer && !over) lobby::sendOnPeer(peer, lobby::LobbyMessage::make(lobby::MessageKind::STILL_HERE));
    }
    connection.close();
    EXPECT_TRUE(over) << "the connection said goodbye";
    EXPECT_TRUE(listener.closed);
    EXPECT_EQ(listener.heardAfterClose, 0);
    enet_host_destroy(talker);
}
