// The two-player link: two desktop hosts over loopback, and a hostile peer's packets.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "host/desktop/MessageFrame.h"
#include "util/Base64.h"

namespace {

class EnetMultiplayerLinkTest : public HostFixture {
protected:
    bool hasEvent(const EventRecorder& recorder, const SentEvent& event) {
        const auto events = recorder.events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    EventRecorder _peerEvents;
};

TEST_F(EnetMultiplayerLinkTest, TwoHostsExchangeMessagesBothWaysAndReportTheDisconnect) {
    HostOptions listening;
    listening.mpListen = true;
    listening.mpPort = 0;  // any free port
    listening.playerName = "Anna";
    _host = makeHost(listening);
    _host->connectMp(false, 3);
    ASSERT_EQ(_host->getLink().getState(), desktop::EnetMultiplayerLink::State::WAITING);
    ASSERT_NE(_host->getDialogs().current(), nullptr);
    EXPECT_EQ(_host->getDialogs().current()->title, "Two players");

    // The other player has no address option and types it.
    HostOptions connecting;
    connecting.playerName = "Björn";
    auto peer = makeHost(connecting, &_peerEvents);
    peer->connectMp(false, 5);
    ASSERT_TRUE(peer->getDialogs().isTextInputActive());
    peer->getDialogs().insertText(" 127.0.0.1:" + std::to_string(_host->getLink().getLocalPort()));
    peer->getDialogs().press(0);
    EXPECT_NE(peer->getLink().getState(), desktop::EnetMultiplayerLink::State::IDLE) << "connecting to the typed address";

    ASSERT_TRUE(waitFor([&] {
        return hasEvent(_events, {"mpConnected", "success", "Björn", ""}) &&
               hasEvent(_peerEvents, {"mpConnected", "success", "Anna", ""});
    }));
    frames(1);
    EXPECT_EQ(_host->getDialogs().current(), nullptr) << "the waiting dialog closes once connected";
    EXPECT_EQ(peer->getDialogs().current(), nullptr);

    const std::string seed = Base64::encode(std::string("\xfa\x00\x00\x00", 4));
    peer->sendMpMessageWithData("battleInit", seed);
    _host->sendMpMessageWithData("battleInit", Base64::encode(std::string("\x64\x00\x00\x00", 4)));
    _host->sendMpMessageWithData("readyToStartBattle", "");
    ASSERT_TRUE(waitFor([&] {
        return hasEvent(_events, {"mpReceiveMessage", "battleInit", seed, ""}) &&
               hasEvent(_peerEvents, {"mpReceiveMessage", "readyToStartBattle", "", ""});
    }));
    const auto received = _peerEvents.named("mpReceiveMessage");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].a1, "battleInit") << "in the order sent";
    std::string bytes;
    ASSERT_TRUE(Base64::decode(received[0].a2, bytes));
    EXPECT_EQ(bytes, std::string("\x64\x00\x00\x00", 4));

    _host->disconnectMp();
    EXPECT_TRUE(hasEvent(_events, {"mpConnected", "disconnected", "", ""}));
    ASSERT_TRUE(waitFor([&] { return hasEvent(_peerEvents, {"mpConnected", "disconnected", "", ""}); }));
    EXPECT_EQ(peer->getLink().getState(), desktop::EnetMultiplayerLink::State::IDLE);
    EXPECT_FALSE(peer->getLink().send("battleLost", {})) << "nothing is sent without a connection";
}

TEST_F(EnetMultiplayerLinkTest, WaitingCanBeCancelledAndAddressesAreAskedForWithoutOptions) {
    HostOptions listening;
    listening.mpListen = true;
    listening.mpPort = 0;
    _host = makeHost(listening);
    _host->connectMp(false, 1);
    _host->connectMp(false, 1);  // a second request while waiting changes nothing
    tapButton(0);
    EXPECT_EQ(_events.events(), (std::vector<SentEvent>{{"mpConnected", "cancelled", "", ""}}));
    EXPECT_EQ(_host->getLink().getState(), desktop::EnetMultiplayerLink::State::IDLE);
    frames(2);
    EXPECT_EQ(_host->getDialogs().current(), nullptr);

    _events.clear();
    _host = makeHost({});
    _host->connectMp(false, 1);
    ASSERT_TRUE(_host->getDialogs().isTextInputActive());
    _host->getDialogs().insertText("not an address!");
    key(engine::KeyCode::KEY_RETURN);
    EXPECT_EQ(_events.events(), (std::vector<SentEvent>{{"mpConnected", "failure", "", ""}}));
    ASSERT_NE(_host->getDialogs().current(), nullptr) << "the mistake is shown";
    _host->getDialogs().press(0);
    _host->connectMp(false, 1);
    key(engine::KeyCode::KEY_BACK);
    EXPECT_EQ(_events.named("mpConnected").back(), (SentEvent{"mpConnected", "cancelled", "", ""}));
}

// A raw ENet client stands in for a hostile or broken peer.
class RawPeer {
public:
    explicit RawPeer(int port) {
        _host = enet_host_create(nullptr, 1, 1, 0, 0);
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        _peer = enet_host_connect(_host, &address, 1, 0);
    }
    ~RawPeer() { enet_host_destroy(_host); }

    bool waitForConnection() {
        ENetEvent event;
        for (int i = 0; i < 200; ++i) {
            if (enet_host_service(_host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                return true;
        }
        return false;
    }
    void send(const std::vector<uint8_t>& bytes) {
        enet_peer_send(_peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        service();
    }
    void service() {
        ENetEvent event;
        while (enet_host_service(_host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }

private:
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
};

TEST_F(EnetMultiplayerLinkTest, MalformedFramesAreDroppedAndTheLinkGoesOn) {
    desktop::EnetMultiplayerLink link(_events.sink(), "Anna");
    ASSERT_TRUE(link.listen(0));
    RawPeer peer(link.getLocalPort());
    ASSERT_TRUE(peer.waitForConnection());

    const auto frame = [](MessageFrame::Kind kind, const std::string& name, const std::string& payload) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(kind), static_cast<uint8_t>(name.size()),
                                   static_cast<uint8_t>(payload.size() & 0xFF),
                                   static_cast<uint8_t>(payload.size() >> 8)};
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    };
    // Before a hello: messages do not count, and a hello of another protocol is no hello.
    peer.send(frame(MessageFrame::Kind::MESSAGE, "battleLost", ""));
    peer.send(frame(MessageFrame::Kind::HELLO, "Mallory", "other-game/1"));
    peer.send({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});
    peer.send(frame(MessageFrame::Kind::HELLO, "Mallory", MessageFrame::PROTOCOL));
    ASSERT_TRUE(waitFor([&] {
        peer.service();
        return link.getState() == desktop::EnetMultiplayerLink::State::CONNECTED;
    }));

    std::vector<uint8_t> truncated = frame(MessageFrame::Kind::MESSAGE, "battleUpdate", "abcd");
    truncated.pop_back();
    std::vector<uint8_t> trailing = frame(MessageFrame::Kind::MESSAGE, "battleUpdate", "abcd");
    trailing.push_back('!');
    for (const std::vector<uint8_t>& garbage :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{2, 0}, truncated, trailing,
          frame(MessageFrame::Kind::MESSAGE, "battle Init", "x"), frame(MessageFrame::Kind::MESSAGE, "", "x"),
          frame(static_cast<MessageFrame::Kind>(9), "battleInit", "x")}) {
        peer.send(garbage);
    }
    peer.send(frame(MessageFrame::Kind::MESSAGE, "battleInit", std::string("\x01\x02\x03\x04", 4)));
    ASSERT_TRUE(waitFor([&] {
        peer.service();
        return !_events.named("mpReceiveMessage").empty();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(
        _events.events(),
        (std::vector<SentEvent>{{"mpConnected", "success", "Mallory", ""},
                                {"mpReceiveMessage", "battleInit", Base64::encode("\x01\x02\x03\x04"), ""}}));
    EXPECT_EQ(link.getState(), desktop::EnetMultiplayerLink::State::CONNECTED);
}

}  // namespace
