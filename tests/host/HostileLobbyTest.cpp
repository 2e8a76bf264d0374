// A lobby that says what it likes: the game takes a match only while it asks for one, and never
// shows a second "opponent found".
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "HostFixture.h"
#include "lobby/protocol/LobbyClient.h"

namespace {

using lobby::LobbyMessage;
using lobby::MessageKind;

// Welcomes every hello; answers a quick match with a match, a second match, the partner leaving
// and a match nobody asked for, all at once.
class HostileLobby {
public:
    // Port 0 lets the system pick a free port, which is then read back from the socket for port().
    // The thread starts last because _serve() uses _host from its first step.
    HostileLobby() {
        lobby::initialiseEnet();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        _host = enet_host_create(&address, 2, lobby::LOBBY_CHANNELS, 0, 0);
        lobby::checksumPackets(_host);
        ENetAddress bound{};
        enet_socket_get_address(_host->socket, &bound);
        _port = bound.port;
        _thread = std::thread([this] { _serve(); });
    }
    // The thread must have ended before the ENet host is destroyed, since it may still be inside
    // enet_host_service().
    ~HostileLobby() {
        _stop = true;
        _thread.join();
        enet_host_destroy(_host);
    }
    int port() const { return _port; }

private:
    void _serve() {
        ENetEvent event;
        while (!_stop) {
            // The wait of at most 5 ms keeps _stop checked often. Timeouts, errors, connects and
            // disconnects are all passed over; only a receive event carries a packet.
            if (enet_host_service(_host, &event, 5) <= 0 || event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            const auto heard = LobbyMessage::decode(event.packet->data, event.packet->dataLength);
            // A received packet belongs to the receiver, so it is freed here, after decoding and
            // before any path leaves the loop body.
            enet_packet_destroy(event.packet);
            if (!heard) continue;
            const auto say = [&](const LobbyMessage& message) { lobby::sendOnPeer(event.peer, message); };
            if (heard->kind == MessageKind::HELLO) say(LobbyMessage::make(MessageKind::WELCOME));
            if (heard->kind != MessageKind::QUICK_MATCH) continue;
            say(LobbyMessage::make(MessageKind::MATCHED, 1, "Eve", 3));
            // Comes while the match with Eve still stands; the one with Trudy below comes after
            // that match has ended.
            say(LobbyMessage::make(MessageKind::MATCHED, 1, "Mallory", 3));
            say(LobbyMessage::make(MessageKind::PARTNER_LEFT, uint16_t(lobby::LeaveReason::LEFT)));
            say(LobbyMessage::make(MessageKind::MATCHED, 0, "Trudy", 3));
            // Sends the queued answers now instead of at the next service call, so they reach the
            // game close together.
            enet_host_flush(_host);
        }
    }

    ENetHost* _host = nullptr;
    int _port = 0;
    // Written by the test's thread and read by the serving one, hence atomic.
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

TEST_F(HostFixture, AHostileLobbysExtraMatchesAreIgnored) {
    for (const char* key : {"host_lobby_searching", "host_lobby_opponent_found", "host_lobby_choose"})
        LOCALE[key] = key;
    HostileLobby lobby;
    HostOptions options;
    options.playerName = "Anna";
    options.lobbyHost = "127.0.0.1";
    options.lobbyPort = lobby.port();
    _host = makeHost(options);
    _host->connectMp(false, 3);
    ASSERT_TRUE(waitFor([&] {
        const HostDialog* dialog = _host->getDialogs().current();
        return dialog && dialog->text.rfind("host_lobby_choose", 0) == 0;
    }));
    _host->getDialogs().press(0);
    // Two events are due: the success with Eve and the disconnect when she leaves.
    ASSERT_TRUE(waitFor([&] { return _events.named("mpConnected").size() >= 2; }));
    // The last match went nowhere: the link waits, ready, as after any match.
    ASSERT_TRUE(waitFor(
        [&] { return _host->getLobby()->getLink().getState() == LobbyMultiplayerLink::State::READY; }));
    // Gives a late event from the unwanted matches time to show up before the exact comparison,
    // which allows neither Mallory nor Trudy.
    frames(10);
    EXPECT_EQ(_events.named("mpConnected"),
              (std::vector<SentEvent>{{"mpConnected", "success", "Eve", ""},
                                      {"mpConnected", "disconnected", "", ""}}));
    int found = 0;
    // Closes the dialogs one after another and counts those that announce an opponent. The limit
    // of ten ends the loop even if a dialog keeps coming back.
    for (int shown = 0; shown < 10 && _host->getDialogs().current(); ++shown) {
        found += _host->getDialogs().current()->text.rfind("host_lobby_opponent_found", 0) == 0;
        _host->getDialogs().press(0);
    }
    // None at all passes too; the rule is only that there is no second one.
    EXPECT_LE(found, 1);
}

}  // namespace
