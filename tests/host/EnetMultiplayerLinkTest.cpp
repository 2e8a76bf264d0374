// The two-player link: two desktop hosts over loopback, and a hostile peer's packets.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "HostFixture.h"
#include "engine/base/Log.h"
#include "host/common/MessageFrame.h"
#include "lobby/protocol/LobbyClient.h"
#include "support/EnetForgery.h"
#include "util/Base64.h"

namespace {

// Runs real links over loopback and checks what reaches the game as events. One side listens, the
// other connects, each sends a hello, and once CONNECTED, messages pass both ways until a side
// leaves. A link works on its own thread, so tests poll with waitFor instead of checking right
// after a call. Listening sides take port 0, and the port they got is read back before anyone
// connects. Later tests replace one side by a raw ENet client or add forged datagrams, and expect
// the match to go on.
class EnetMultiplayerLinkTest : public HostFixture {
protected:
    // Looks for an event that is equal in full, wherever it stands in the list. The search runs on
    // a local copy, so both iterators belong to the same list even if the link's thread records
    // more meanwhile.
    bool hasEvent(const EventRecorder& recorder, const SentEvent& event) {
        const auto events = recorder.events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    // What the other side reports, kept apart from _events so that a test can tell who was told
    // what. As a member of the fixture it outlives the hosts and links that a test body creates
    // and that report to it.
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
    // The leading space must be tolerated. The port has to be typed along with the address,
    // because the listening side took any free one.
    peer->getDialogs().insertText(" 127.0.0.1:" + std::to_string(_host->getLink().getLocalPort()));
    peer->getDialogs().press(0);
    // How far the link has got by now depends on its thread, so the check is just that it has left
    // IDLE.
    EXPECT_NE(peer->getLink().getState(), desktop::EnetMultiplayerLink::State::IDLE)
        << "connecting to the typed address";

    // Each side reports the other's name. Both reports must be in before messages are sent, as the
    // two sides need not finish at the same moment.
    ASSERT_TRUE(waitFor([&] {
        return hasEvent(_events, {"mpConnected", "success", "Björn", ""}) &&
               hasEvent(_peerEvents, {"mpConnected", "success", "Anna", ""});
    }));
    frames(1);
    EXPECT_EQ(_host->getDialogs().current(), nullptr) << "the waiting dialog closes once connected";
    EXPECT_EQ(peer->getDialogs().current(), nullptr);

    // Payloads are handed to the host as Base64 text. The length 4 is given because of the zero
    // bytes: without it the string would end after its first byte.
    const std::string seed = Base64::encode(std::string("\xfa\x00\x00\x00", 4));
    peer->sendMpMessageWithData("battleInit", seed);
    _host->sendMpMessageWithData("battleInit", Base64::encode(std::string("\x64\x00\x00\x00", 4)));
    _host->sendMpMessageWithData("readyToStartBattle", "");
    // readyToStartBattle was sent last, so once it is in, the battleInit before it must be there
    // too and the count of two below is final.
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

    // The side that leaves has its event as soon as the call returns; the other side learns of it
    // over the network, hence the wait.
    _host->disconnectMp();
    EXPECT_TRUE(hasEvent(_events, {"mpConnected", "disconnected", "", ""}));
    ASSERT_TRUE(waitFor([&] { return hasEvent(_peerEvents, {"mpConnected", "disconnected", "", ""}); }));
    EXPECT_EQ(peer->getLink().getState(), desktop::EnetMultiplayerLink::State::IDLE);
    EXPECT_FALSE(peer->getLink().send("battleLost", {})) << "nothing is sent without a connection";
}

// A side that has just lost sends "battleLost" once and leaves the battle, which disconnects at once.
TEST_F(EnetMultiplayerLinkTest, MessagesSentRightBeforeLeavingStillArrive) {
    HostOptions listening;
    listening.mpListen = true;
    listening.mpPort = 0;
    _host = makeHost(listening);
    _host->connectMp(false, 1);
    HostOptions connecting;
    connecting.mpHost = "127.0.0.1";
    // Read after connectMp, because the port is known once the link is listening.
    connecting.mpPort = _host->getLink().getLocalPort();
    auto peer = makeHost(connecting, &_peerEvents);
    peer->connectMp(false, 1);
    ASSERT_TRUE(waitFor([&] {
        return _host->getLink().getState() == desktop::EnetMultiplayerLink::State::CONNECTED &&
               peer->getLink().getState() == desktop::EnetMultiplayerLink::State::CONNECTED;
    }));

    const std::string update = Base64::encode(std::string(10, '\0'));
    // Twenty updates go ahead of battleLost, so that it may still be waiting in the queue when the
    // disconnect follows at once.
    for (int i = 0; i < 20; ++i) _host->sendMpMessageWithData("battleUpdate", update);
    _host->sendMpMessageWithData("battleLost", "");
    _host->disconnectMp();
    // The disconnect is the last thing the peer hears, so battleLost is checked afterwards without
    // any more waiting.
    ASSERT_TRUE(waitFor([&] { return hasEvent(_peerEvents, {"mpConnected", "disconnected", "", ""}); }));
    EXPECT_TRUE(hasEvent(_peerEvents, {"mpReceiveMessage", "battleLost", "", ""}))
        << "the message sent once arrives before the goodbye";
}

TEST_F(EnetMultiplayerLinkTest, WaitingCanBeCancelledAndAddressesAreAskedForWithoutOptions) {
    HostOptions listening;
    listening.mpListen = true;
    listening.mpPort = 0;
    _host = makeHost(listening);
    _host->connectMp(false, 1);
    _host->connectMp(false, 1);  // a second request while waiting changes nothing
    tapButton(0);
    // One event for two requests: had the second request opened another dialog, it would still be
    // showing after the frames below.
    EXPECT_EQ(_events.events(), (std::vector<SentEvent>{{"mpConnected", "cancelled", "", ""}}));
    EXPECT_EQ(_host->getLink().getState(), desktop::EnetMultiplayerLink::State::IDLE);
    frames(2);
    EXPECT_EQ(_host->getDialogs().current(), nullptr);

    _events.clear();
    // Without options there is neither a listening role nor an address, so the host has to ask for
    // one.
    _host = makeHost({});
    _host->connectMp(false, 1);
    ASSERT_TRUE(_host->getDialogs().isTextInputActive());
    _host->getDialogs().insertText("not an address!");
    key(engine::KeyCode::KEY_RETURN);
    EXPECT_EQ(_events.events(), (std::vector<SentEvent>{{"mpConnected", "failure", "", ""}}));
    ASSERT_NE(_host->getDialogs().current(), nullptr) << "the mistake is shown";
    // Closes the message about the mistake, so that the next request's input field is the current
    // dialog when the back key comes.
    _host->getDialogs().press(0);
    _host->connectMp(false, 1);
    key(engine::KeyCode::KEY_BACK);
    // Looks at the last entry because the failure from before is still in the list.
    EXPECT_EQ(_events.named("mpConnected").back(), (SentEvent{"mpConnected", "cancelled", "", ""}));
}

// A raw ENet client stands in for a hostile or broken peer.
class RawPeer {
public:
    // Creates a client host, as no address is given to listen on, with one peer and one channel.
    // The checksum is set before the connect so that the very first packet goes out with it. The
    // connect is merely begun here; waitForConnection() carries it through.
    explicit RawPeer(int port) {
        _host = enet_host_create(nullptr, 1, 1, 0, 0);
        lobby::checksumPackets(_host);
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        _peer = enet_host_connect(_host, &address, 1, 0);
    }
    // The peer belongs to the host and goes with it, so _peer needs no release of its own. The
    // other side gets no goodbye from this.
    ~RawPeer() { enet_host_destroy(_host); }

    // Gives up after 200 rounds of at most 10 ms, about two seconds. ENet sends and receives while
    // it is being serviced, so the connect goes out in here.
    bool waitForConnection() {
        ENetEvent event;
        for (int i = 0; i < 200; ++i) {
            if (enet_host_service(_host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                return true;
        }
        return false;
    }
    // Reliable packets on one channel arrive in the order sent, which the tests build on. ENet
    // copies the bytes, so a temporary may be passed, and service() then sends the packet without
    // waiting for another call.
    void send(const std::vector<uint8_t>& bytes) {
        enet_peer_send(_peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        service();
    }
    // Handles what is there and returns, since the timeout is 0. This class has no thread, so
    // tests call it inside their waitFor loops; otherwise nothing would be acknowledged or sent
    // again while they wait. A received packet belongs to the caller and is destroyed here.
    void service() {
        ENetEvent event;
        while (enet_host_service(_host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) _disconnected = true;
        }
    }
    // As fresh as the last service() call, which is where the flag is set.
    bool isDisconnected() const { return _disconnected; }
    // Together with peer(), this lets a test forge datagrams from the real connection's own socket
    // and fields.
    ENetHost* host() const { return _host; }
    const ENetPeer& peer() const { return *_peer; }

private:
    bool _disconnected = false;
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
};

TEST_F(EnetMultiplayerLinkTest, MalformedFramesAreDroppedAndTheLinkGoesOn) {
    // Written under the log's lock, read once the link's thread has ended.
    std::vector<std::string> lines;
    engine::setLogHandler([&lines](const std::string& line) { lines.push_back(line); });
    const auto started = std::chrono::steady_clock::now();
    desktop::EnetMultiplayerLink link(_events.sink(), "Anna");
    ASSERT_TRUE(link.listen(0));
    RawPeer peer(link.getLocalPort());
    ASSERT_TRUE(peer.waitForConnection());

    // Builds frames by hand so that broken ones can be made as well: a byte for the kind, one for
    // the name's length, two for the payload's length with the low byte first, then name and
    // payload. For "battleUpdate" with "abcd" the lengths are 12, 4 and 0, and the frame has 4 +
    // 12 + 4 = 20 bytes.
    const auto frame = [](MessageFrame::Kind kind, const std::string& name, const std::string& payload) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(kind), static_cast<uint8_t>(name.size()),
                                   static_cast<uint8_t>(payload.size() & 0xFF),
                                   static_cast<uint8_t>(payload.size() >> 8)};
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    };
    // Before a hello: a message waits for it (the peer's hello may be overtaken on a poor line),
    // and a hello of another protocol is no hello.
    peer.send(frame(MessageFrame::Kind::MESSAGE, "battleLost", ""));
    peer.send(frame(MessageFrame::Kind::HELLO, "Mallory", "other-game/1"));
    // The header claims a name of 255 bytes and a payload of 65535, but three bytes follow.
    peer.send({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});
    peer.send(frame(MessageFrame::Kind::HELLO, "Mallory", MessageFrame::PROTOCOL));
    ASSERT_TRUE(waitFor([&] {
        peer.service();
        return link.getState() == desktop::EnetMultiplayerLink::State::CONNECTED;
    }));

    // One byte too few and one too many: the lengths in the header must match the packet exactly.
    std::vector<uint8_t> truncated = frame(MessageFrame::Kind::MESSAGE, "battleUpdate", "abcd");
    truncated.pop_back();
    std::vector<uint8_t> trailing = frame(MessageFrame::Kind::MESSAGE, "battleUpdate", "abcd");
    trailing.push_back('!');
    // Besides those two: an empty packet, a header that ends after two bytes, a name with a space,
    // an empty name, and the kind number 9.
    for (const std::vector<uint8_t>& garbage :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{2, 0}, truncated, trailing,
          frame(MessageFrame::Kind::MESSAGE, "battle Init", "x"), frame(MessageFrame::Kind::MESSAGE, "", "x"),
          frame(static_cast<MessageFrame::Kind>(9), "battleInit", "x")}) {
        peer.send(garbage);
    }
    constexpr int FLOOD = 200;
    for (int i = 0; i < FLOOD; ++i) peer.send(truncated);
    peer.send(frame(MessageFrame::Kind::MESSAGE, "battleInit", std::string("\x01\x02\x03\x04", 4)));
    // All of it went in order on one reliable channel: once the last message is in, the link has
    // handled every packet before it.
    ASSERT_TRUE(waitFor([&] {
        peer.service();
        return _events.named("mpReceiveMessage").size() == 2;
    }));
    // Comparing the whole list shows that no dropped packet left an event, and that the early
    // battleLost was held back until after the success.
    EXPECT_EQ(
        _events.events(),
        (std::vector<SentEvent>{{"mpConnected", "success", "Mallory", ""},
                                {"mpReceiveMessage", "battleLost", "", ""},
                                {"mpReceiveMessage", "battleInit", Base64::encode("\x01\x02\x03\x04"), ""}}));
    EXPECT_EQ(link.getState(), desktop::EnetMultiplayerLink::State::CONNECTED);

    // Every dropped packet is counted, in a line a second at most.
    link.stop("");
    // The sum below has to cover the last drops too, so the log is read after the link has ended
    // and written what it still had to report.
    link.waitUntilEnded();
    engine::setLogHandler({});
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    const std::string prefix = "EnetMultiplayerLink: malformed or unexpected packets dropped: ";
    int dropped = 0;
    int droppedLines = 0;
    for (const std::string& line : lines) {
        // rfind from position 0 tests whether the line begins with the prefix; other log lines are
        // skipped.
        if (line.rfind(prefix, 0) != 0) continue;
        ++droppedLines;
        dropped += std::stoi(line.substr(prefix.size()));
    }
    // Two came before the valid hello (the foreign hello and the seven odd bytes), seven from the
    // list and 200 from the flood, 209 in all.
    EXPECT_EQ(dropped, 2 + 7 + FLOOD);
    // The time is cut to whole seconds, hence the allowance of two: a run of 3.7 s permits 3 + 2 =
    // 5 lines, far fewer than the drops.
    EXPECT_LE(droppedLines, seconds.count() + 2);
}

// Datagrams from anyone on the network, sent from a plain UDP socket of ENet's.
class UdpSender {
public:
    UdpSender() {
        _socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        enet_socket_set_option(_socket, ENET_SOCKOPT_NONBLOCK, 1);
    }
    ~UdpSender() { enet_socket_destroy(_socket); }

    void send(int port, const std::vector<uint8_t>& bytes) {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        ENetBuffer buffer;
        // ENetBuffer holds a pointer to non-const data, but sending just reads from it.
        buffer.data = const_cast<uint8_t*>(bytes.data());
        buffer.dataLength = bytes.size();
        ASSERT_EQ(enet_socket_send(_socket, &address, &buffer, 1), static_cast<int>(bytes.size()));
    }
    // Whether anything came back within a second.
    bool answered() {
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        // enet_socket_wait also returns 0 when the time runs out, so the condition it leaves
        // behind has to be tested as well.
        return enet_socket_wait(_socket, &condition, 1000) == 0 && (condition & ENET_SOCKET_WAIT_RECEIVE);
    }

private:
    ENetSocket _socket;
};

class HostileNetworkTest : public EnetMultiplayerLinkTest {
protected:
    // Joins two links and waits until both have reported success. The first one must be listening
    // already, because its port is read here. The roles are fixed by the events awaited: Anna
    // listens and reports to _events, Björn connects and reports to _peerEvents.
    void connect(desktop::EnetMultiplayerLink& listening, desktop::EnetMultiplayerLink& connecting,
                 int milliseconds = 5000) {
        ASSERT_TRUE(connecting.connect("127.0.0.1", listening.getLocalPort()));
        ASSERT_TRUE(waitFor(
            [&] {
                return hasEvent(_events, {"mpConnected", "success", "Björn", ""}) &&
                       hasEvent(_peerEvents, {"mpConnected", "success", "Anna", ""});
            },
            milliseconds));
    }
};

TEST_F(HostileNetworkTest, DatagramsFromAnyoneNeitherEndTheLinkNorTheMatch) {
    desktop::EnetMultiplayerLink listening(_events.sink(), "Anna");
    desktop::EnetMultiplayerLink connecting(_peerEvents.sink(), "Björn");
    ASSERT_TRUE(listening.listen(0));
    connect(listening, connecting);

    UdpSender stranger;
    const int port = listening.getLocalPort();
    // The fixed seed gives the same 300 datagrams in each run, with lengths from 0 to 1499 bytes,
    // so a failure can be repeated.
    std::mt19937 random(13);
    std::vector<std::vector<uint8_t>> datagrams = {
        std::vector<uint8_t>(5000, 0x41),
        std::vector<uint8_t>(65000, 0x00),  // larger than ENet reads
        {0x00},
        {0x80, 0x00, 0x01},  // shorter than a header
        enetforgery::connect(1, true),
        enetforgery::connect(2, true),  // the only slot is taken
    };
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bytes(random() % 1500);
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        datagrams.push_back(std::move(bytes));
    }
    for (const auto& bytes : datagrams) stranger.send(port, bytes);

    // The match goes on: both sides still exchange messages.
    ASSERT_TRUE(connecting.send("battleUpdate", {1, 2, 3}));
    ASSERT_TRUE(listening.send("battleUpdate", {4, 5}));
    ASSERT_TRUE(waitFor([&] {
        return !_events.named("mpReceiveMessage").empty() && !_peerEvents.named("mpReceiveMessage").empty();
    }));
    EXPECT_EQ(_events.named("mpReceiveMessage").front().a2, Base64::encode(std::string("\x01\x02\x03", 3)));
    EXPECT_EQ(_peerEvents.named("mpReceiveMessage").front().a2, Base64::encode(std::string("\x04\x05", 2)));
    EXPECT_EQ(listening.getState(), desktop::EnetMultiplayerLink::State::CONNECTED);
    EXPECT_EQ(connecting.getState(), desktop::EnetMultiplayerLink::State::CONNECTED);
    EXPECT_EQ(_events.named("mpConnected").size(), 1u) << "nothing but the success";
    EXPECT_EQ(_peerEvents.named("mpConnected").size(), 1u);
}

// A sender that knows the peer's address, port and connection fields forges disconnects from them
// (here from the peer's own socket): without the random connect id in the sum, the match goes on.
TEST_F(HostileNetworkTest, ForgedDisconnectsDoNotEndTheMatch) {
    desktop::EnetMultiplayerLink link(_events.sink(), "Anna");
    ASSERT_TRUE(link.listen(0));
    RawPeer peer(link.getLocalPort());
    ASSERT_TRUE(peer.waitForConnection());
    // The raw peer joins properly first, since there must be a running match for the forgeries to
    // end.
    peer.send(MessageFrame::hello("Mallory").encode());
    ASSERT_TRUE(waitFor([&] {
        peer.service();
        return link.getState() == desktop::EnetMultiplayerLink::State::CONNECTED;
    }));
    for (const auto& forged : enetforgery::disconnectsFor(peer.peer()))
        ASSERT_TRUE(enetforgery::send(peer.host()->socket, peer.peer().address, forged));
    // This genuine message follows the forged disconnects from the same socket, so its arrival
    // shows that the connection outlived them.
    peer.send(MessageFrame::message("battleUpdate", {9}).encode());
    ASSERT_TRUE(waitFor([&] {
        peer.service();
        return !_events.named("mpReceiveMessage").empty();
    }));
    EXPECT_EQ(link.getState(), desktop::EnetMultiplayerLink::State::CONNECTED);
    EXPECT_EQ(_events.named("mpConnected").size(), 1u) << "nothing but the success";
    // The same seen from the other end: the link has not said goodbye to the raw peer either.
    EXPECT_FALSE(peer.isDisconnected());
}

// A stranger forging a connect five times a second (each one answered, never completed) keeps
// no slot from the real peer, who connects as it would without them.
TEST_F(HostileNetworkTest, ForgedConnectsKeepNoSlotFromTheRealPeer) {
    desktop::EnetMultiplayerLink listening(_events.sink(), "Anna");
    desktop::EnetMultiplayerLink connecting(_peerEvents.sink(), "Björn");
    ASSERT_TRUE(listening.listen(0));
    UdpSender first;
    // Sent before the real peer tries, so that the slot is contested from the start.
    first.send(listening.getLocalPort(), enetforgery::connect(1, true, 2));
    ASSERT_TRUE(first.answered()) << "the listening side took the forged connect";
    // Written by this thread and read by the stranger's, hence atomic.
    std::atomic<bool> connected{false};
    std::thread stranger([&] {
        UdpSender sender;
        // At most 40 s.
        for (enet_uint32 id = 2; !connected && id < 200; ++id) {
            sender.send(listening.getLocalPort(), enetforgery::connect(id, true, 2));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // Well within the time a forged connect used to hold the only slot.
    connect(listening, connecting, 6000);
    // Reached even if connect() failed, because a failed ASSERT leaves just that helper. The
    // stranger must be stopped and joined in either case, as destroying a thread that is still
    // joinable ends the program.
    connected = true;
    stranger.join();
}

}  // namespace
