// The lobby over loopback with honest players: quick match, private rooms, invitations, relaying,
// and what a partner learns when the other side goes.
#include <gtest/gtest.h>

#include "lobby/LobbyTestSupport.h"
#include "lobby/protocol/ServiceCall.h"

using lobby::LeaveReason;
using lobby::MessageKind;
using lobby::RefusalReason;
using lobbytest::ServedLobby;
using lobbytest::TestPlayer;

// Far waits first, yet must be passed over: near (level 6) is 14 levels from far (20) and newcomer
// (5) is 15 away, while near and newcomer are only 1 apart.
TEST(LobbyServerTest, QuickMatchPairsTheNearestLevelAndRelaysOnlyBetweenThePair) {
    ServedLobby lobby;
    ASSERT_TRUE(lobby.isServing());
    TestPlayer far, near, newcomer;
    ASSERT_TRUE(far.join(lobby.port(), "Far", 20));
    ASSERT_TRUE(near.join(lobby.port(), "Near", 6));
    ASSERT_TRUE(newcomer.join(lobby.port(), "New", 5));
    far.ask(MessageKind::QUICK_MATCH);
    // Waiting for this answer makes sure far is already queued when the other two ask; requests on
    // separate connections have no order among themselves.
    ASSERT_TRUE(far.expect(MessageKind::WAITING));
    ASSERT_TRUE(lobbytest::matchQuickly(near, newcomer));
    EXPECT_TRUE(lobbytest::relaysBothWays(near, newcomer, "1"));
    // Thousands of bytes, any values, arrive as they were sent.
    std::string payload(lobby::LobbyMessage::MAX_DATA_SIZE, '\0');
    // Since 7 shares no factor with 256, any 256 neighbouring bytes take every value once; i = 37
    // gives 259, which is stored as 3. The zero bytes also show that the data is not cut off at a
    // terminator.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
    near.relay(payload);
    EXPECT_EQ(newcomer.relayed(), payload);
    // The lobby answers far in order: asked again, its refusal is the first thing far hears, so no
    // relay reached it before.
    far.ask(MessageKind::QUICK_MATCH);
    const auto answer = far.expect(MessageKind::REFUSED);
    ASSERT_TRUE(answer);
    // BUSY also tells that far is still in the queue: a second request while waiting is refused
    // and does not replace the first.
    EXPECT_EQ(answer->number, uint16_t(RefusalReason::BUSY));
}

// What the game repeats travels unreliably and in order on both legs, so a lost update never holds
// up the newer ones; what must arrive stays reliable.
TEST(LobbyServerTest, ARelayedMessageKeepsItsDeliveryOnTheWayToThePartner) {
    ServedLobby lobby;
    TestPlayer ann, bob;
    ASSERT_TRUE(ann.join(lobby.port(), "Ann", 2));
    ASSERT_TRUE(bob.join(lobby.port(), "Bob", 2));
    ASSERT_TRUE(lobbytest::matchQuickly(ann, bob));
    // Going back to sequenced after a reliable message shows that the delivery belongs to each
    // message and does not stick to the connection.
    for (const bool reliable : {false, true, false}) {
        SCOPED_TRACE(reliable ? "reliable" : "sequenced");
        ann.relay("update", reliable);
        EXPECT_EQ(bob.relayed(), "update");
        // Describes the message that arrived last, so it has to be read right after relayed() and
        // before bob receives anything else.
        EXPECT_EQ(bob.client.lastArrivedReliably(), reliable);
    }
}

TEST(LobbyServerTest, APrivateRoomCodeJoinsOnceAndOnlyWithTheRightCode) {
    ServedLobby lobby;
    TestPlayer host, friendOfHost, late;
    ASSERT_TRUE(host.join(lobby.port(), "Host", 3));
    // Level 40 against the host's 3: a room code joins players however far apart their levels are.
    ASSERT_TRUE(friendOfHost.join(lobby.port(), "Friend", 40));
    ASSERT_TRUE(late.join(lobby.port(), "Late", 3));
    host.ask(MessageKind::CREATE_ROOM);
    const auto opened = host.expect(MessageKind::ROOM_OPENED);
    ASSERT_TRUE(opened);
    std::string wrong = opened->text;
    // Changes one character but keeps the code well formed, for example "23456789" becomes
    // "A3456789". A malformed code would be refused by encode() and never reach the lobby, so
    // NO_ROOM could not be tested with it.
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    friendOfHost.ask(MessageKind::JOIN_ROOM, wrong);
    EXPECT_EQ(friendOfHost.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NO_ROOM));
    // The right code still works after the wrong try, so a failed guess neither closes the room
    // nor shuts out the player.
    friendOfHost.ask(MessageKind::JOIN_ROOM, opened->text);
    EXPECT_EQ(friendOfHost.expect(MessageKind::MATCHED)->text, "Host");
    EXPECT_EQ(host.expect(MessageKind::MATCHED)->text, "Friend");
    EXPECT_TRUE(lobbytest::relaysBothWays(host, friendOfHost, "room"));
    // The room was used up by the first join. Late gets the same NO_ROOM as for a code that never
    // existed.
    late.ask(MessageKind::JOIN_ROOM, opened->text);
    EXPECT_EQ(late.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NO_ROOM));
}

TEST(LobbyServerTest, AnInvitationByNameReachesThePlayerAndAcceptingJoinsThePair) {
    ServedLobby lobby;
    TestPlayer ann, bob;
    ASSERT_TRUE(ann.join(lobby.port(), "Ann", 10));
    ASSERT_TRUE(bob.join(lobby.port(), "Bob", 50));
    bob.ask(MessageKind::INVITE, "Nobody");
    EXPECT_EQ(bob.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NO_PLAYER));
    // Accepting with no invitation open is answered with NO_PLAYER, just like inviting a name
    // nobody holds. Neither refusal may keep the two from pairing below.
    ann.ask(MessageKind::ACCEPT_INVITATION);
    EXPECT_EQ(ann.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NO_PLAYER));
    bob.ask(MessageKind::INVITE, "Ann");
    ASSERT_TRUE(bob.expect(MessageKind::WAITING));
    const auto invited = ann.expect(MessageKind::INVITED);
    ASSERT_TRUE(invited);
    // The number is the count of open invitations and the text names an inviter; the request to
    // accept carries no name itself.
    EXPECT_EQ(invited->number, 1);
    EXPECT_EQ(invited->text, "Bob");
    ann.ask(MessageKind::ACCEPT_INVITATION);
    EXPECT_EQ(ann.expect(MessageKind::MATCHED)->text, "Bob");
    EXPECT_EQ(bob.expect(MessageKind::MATCHED)->text, "Ann");
    EXPECT_TRUE(lobbytest::relaysBothWays(ann, bob, "invited"));
}

TEST(LobbyServerTest, AWithdrawnInvitationLowersTheCount) {
    ServedLobby lobby;
    TestPlayer ann, bob;
    ASSERT_TRUE(ann.join(lobby.port(), "Ann", 1));
    ASSERT_TRUE(bob.join(lobby.port(), "Bob", 1));
    bob.ask(MessageKind::INVITE, "Ann");
    // Ann must have heard of the invitation before Bob withdraws it, so that the next INVITED can
    // only be the lowered count.
    EXPECT_EQ(ann.expect(MessageKind::INVITED)->number, 1);
    bob.ask(MessageKind::CANCEL);
    EXPECT_EQ(ann.expect(MessageKind::INVITED)->number, 0);
    ann.ask(MessageKind::ACCEPT_INVITATION);
    EXPECT_EQ(ann.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NO_PLAYER));
}

// Whether it is a desktop player or a browser that goes, and however it goes.
TEST(LobbyServerTest, APartnerLearnsWhyTheOtherSideWent) {
    lobby::LobbyServerLimits limits;
    // Shortened so that the two cases found only by timeout end within the test's wait of three
    // timeouts, 3000 ms.
    limits.peerTimeoutMs = 1000;
    ServedLobby lobby(limits);
    enum class Going { CANCELS, DISCONNECTS, VANISHES, FALLS_SILENT };
    const struct {
        const char* what;
        Going how;
        LeaveReason reason;
    } cases[] = {{"ends the match", Going::CANCELS, LeaveReason::LEFT},
                 {"disconnects", Going::DISCONNECTS, LeaveReason::LEFT},
                 {"vanishes", Going::VANISHES, LeaveReason::TIMED_OUT},
                 {"stops answering", Going::FALLS_SILENT, LeaveReason::TIMED_OUT}};
    // Eight rounds share one lobby and reuse the names "Stays" and "Goes", so each round also
    // depends on the one before having freed them.
    for (const bool browser : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(browser ? "a browser " : "a desktop player ") + c.what);
            TestPlayer stays;
            ASSERT_TRUE(stays.join(lobby.port(), "Stays", 1));
            // Generic because the desktop and the browser player are different types. An ASSERT
            // that fails in here returns from the lambda only, and the rest of the round still
            // runs.
            const auto play = [&](auto& goes, int port) {
                ASSERT_TRUE(goes.join(port, "Goes", 1));
                ASSERT_TRUE(lobbytest::matchQuickly(stays, goes));
                switch (c.how) {
                    case Going::CANCELS:
                        // Ends the match but keeps the connection, so this player holds on to its
                        // name, unlike in the other three cases.
                        goes.ask(MessageKind::CANCEL);
                        break;
                    case Going::DISCONNECTS:
                        // An orderly goodbye reaches the lobby at once, hence LEFT and not
                        // TIMED_OUT.
                        goes.client.disconnect();
                        break;
                    case Going::VANISHES:
                        // Without a word, as when the machine loses its network.
                        goes.client.abandon();
                        break;
                    case Going::FALLS_SILENT:
                        // Connected still, but it answers nothing (it is not serviced from now on).
                        break;
                }
                const auto left = stays.expect(MessageKind::PARTNER_LEFT, 3 * limits.peerTimeoutMs);
                ASSERT_TRUE(left);
                EXPECT_EQ(left->number, uint16_t(c.reason));
                // The one who stayed can play on; the one who went keeps its place, or its name is free.
                if (c.how == Going::CANCELS) {
                    ASSERT_TRUE(lobbytest::matchQuickly(stays, goes));
                    // Gives up the name, which the player named "Goes" that joins at the end of
                    // the round needs.
                    goes.client.disconnect();
                    // Takes the notice off the queue so that it is not mistaken for an answer in
                    // the match that follows.
                    stays.expect(MessageKind::PARTNER_LEFT);
                }
            };
            // Declared outside play() so that a player that fell silent still exists while its
            // name is taken again below: the lobby itself must have dropped it, not a destructor.
            TestPlayer desktop;
            lobbytest::WebTestPlayer web;
            browser ? play(web, lobby.webSocketPort()) : play(desktop, lobby.port());
            TestPlayer again;
            ASSERT_TRUE(again.join(lobby.port(), "Goes", 1));
            ASSERT_TRUE(lobbytest::matchQuickly(stays, again));
        }
    }
    // A browser with nothing to say answers the lobby's pings, and that keeps it.
    lobbytest::WebTestPlayer quiet;
    ASSERT_TRUE(quiet.join(lobby.webSocketPort(), "Quiet", 1));
    // Three full timeouts. The receive() calls in the loop keep the connection serviced, which is
    // what lets the browser side answer pings.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * limits.peerTimeoutMs);
    while (std::chrono::steady_clock::now() < until) EXPECT_FALSE(quiet.client.receive(50));
    EXPECT_TRUE(quiet.client.isConnected()) << quiet.client.closeCode();
}

TEST(LobbyServerTest, ANameIsServedOnceAtATime) {
    ServedLobby lobby;
    TestPlayer first, second;
    ASSERT_TRUE(first.join(lobby.port(), "Ann", 1));
    // Connects and says hello by hand, since join() is for players who get in and this one must be
    // refused.
    ASSERT_TRUE(second.client.connect("127.0.0.1", lobby.port(), lobbytest::WAIT_MS));
    second.client.send(lobby::LobbyMessage::hello("Ann", 1));
    EXPECT_EQ(second.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NAME_TAKEN));
    EXPECT_TRUE(second.isLetGo());
}

// Names whose letters are not all there is to see are refused, and the player hears why.
TEST(LobbyServerTest, ANameWithCharactersThatShowNothingOrTurnTheTextIsRefusedWithItsReason) {
    ServedLobby lobby;
    // A zero-width space, a right-to-left override, an isolate, a right-to-left mark and a soft
    // hyphen. The override shows "mitciv" reversed, so it reads as "victim".
    for (const char* name :
         {"Vic\u200Btim", "\u202Emitciv", "Vic\u2066tim", "Victim\u200F", "Vic\u00ADtim"}) {
        SCOPED_TRACE(name);
        TestPlayer hidden;
        ASSERT_TRUE(hidden.client.connect("127.0.0.1", lobby.port(), lobbytest::WAIT_MS));
        hidden.client.send(lobby::LobbyMessage::hello(name, 1));
        EXPECT_EQ(hidden.expect(MessageKind::REFUSED)->number, uint16_t(RefusalReason::NAME_HIDDEN));
        EXPECT_TRUE(hidden.isLetGo());
    }
    // The plain name is still free, so none of the refused look-alikes took a place, and ordinary
    // letters pass the check.
    TestPlayer plain;
    EXPECT_TRUE(plain.join(lobby.port(), "Victim", 1));
}

TEST(LobbyServerTest, ASilentPlayerIsLetGoAndOneThatSaysItIsStillHereStays) {
    lobby::LobbyServerLimits limits;
    // Idle time counts from what a player says, not from whether its connection answers, which is
    // why silent goes although it is serviced as often as talking.
    limits.idleTimeoutMs = 1000;
    ServedLobby lobby(limits);
    TestPlayer silent, talking;
    ASSERT_TRUE(silent.join(lobby.port(), "Silent", 1));
    ASSERT_TRUE(talking.join(lobby.port(), "Talking", 1));
    // Both keep their connections serviced; only one says anything to the lobby.
    for (int round = 0; round < 10; ++round) {
        talking.ask(MessageKind::STILL_HERE);
        talking.client.receive(100);
        silent.client.receive(100);
    }
    EXPECT_TRUE(silent.isLetGo());
    EXPECT_TRUE(talking.client.isConnected());
    TestPlayer partner;
    ASSERT_TRUE(partner.join(lobby.port(), "Partner", 1));
    EXPECT_TRUE(lobbytest::matchQuickly(talking, partner));
}

TEST(LobbyServerTest, ALobbyWithoutGameServicesSaysSoAndKeepsTheClient) {
    lobbytest::ServedLobby lobby;
    ASSERT_TRUE(lobby.isServing());
    lobbytest::TestPlayer player;
    ASSERT_TRUE(player.join(lobby.port(), "Ann", 3));
    player.client.send(lobby::ServiceFields::request(lobby::ServiceCall::SIGN_IN, {"a", "b"}));
    player.client.flush();
    const auto answer = player.expect(lobby::MessageKind::SERVICE_ANSWER);
    ASSERT_TRUE(answer);
    // The answer names the call it belongs to in number and carries the status in level; the
    // refusal is an ordinary answer, so the connection stays open.
    EXPECT_EQ(answer->number, uint16_t(lobby::ServiceCall::SIGN_IN));
    EXPECT_EQ(answer->level, uint16_t(lobby::ServiceStatus::NOT_SERVED));
    EXPECT_TRUE(player.client.isConnected());
}

// A browser (WebSocket) and a desktop player (ENet) meet every way there is and relay both ways;
// what the browser sends as repeated reaches the desktop player on the unreliable channel.
TEST(LobbyServerTest, ABrowserAndADesktopPlayerMeetByQuickMatchRoomCodeAndInvitation) {
    ServedLobby lobby;
    ASSERT_TRUE(lobby.isServing());
    ASSERT_GT(lobby.webSocketPort(), 0);
    lobbytest::WebTestPlayer browser;
    TestPlayer desktop;
    ASSERT_TRUE(browser.join(lobby.webSocketPort(), "Browser", 4));
    ASSERT_TRUE(desktop.join(lobby.port(), "Desktop", 4));

    ASSERT_TRUE(lobbytest::matchQuickly(browser, desktop));
    EXPECT_TRUE(lobbytest::relaysBothWays(browser, desktop, "quick"));
    // Only the desktop side is asked how a message arrived: WebSocket runs over TCP, where
    // everything comes reliably and in order.
    for (const bool reliable : {false, true}) {
        SCOPED_TRACE(reliable ? "reliable" : "sequenced");
        browser.relay("update", reliable);
        EXPECT_EQ(desktop.relayed(), "update");
        EXPECT_EQ(desktop.client.lastArrivedReliably(), reliable);
        desktop.relay("answer", reliable);
        EXPECT_EQ(browser.relayed(), "answer");
    }
    std::string payload(lobby::LobbyMessage::MAX_DATA_SIZE, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
    browser.relay(payload);
    EXPECT_EQ(desktop.relayed(), payload);
    desktop.ask(MessageKind::CANCEL);
    // Reading this notice completes the end of the match, so both players are free for the next
    // way of meeting. The same is done after the room.
    EXPECT_EQ(browser.expect(MessageKind::PARTNER_LEFT)->number, uint16_t(LeaveReason::LEFT));

    // The roles change from one way to the next: here the desktop player opens and the browser
    // joins, and below the browser invites.
    desktop.ask(MessageKind::CREATE_ROOM);
    const auto opened = desktop.expect(MessageKind::ROOM_OPENED);
    ASSERT_TRUE(opened);
    browser.ask(MessageKind::JOIN_ROOM, opened->text);
    EXPECT_EQ(browser.expect(MessageKind::MATCHED)->text, "Desktop");
    EXPECT_EQ(desktop.expect(MessageKind::MATCHED)->text, "Browser");
    EXPECT_TRUE(lobbytest::relaysBothWays(desktop, browser, "room"));
    browser.ask(MessageKind::CANCEL);
    EXPECT_EQ(desktop.expect(MessageKind::PARTNER_LEFT)->number, uint16_t(LeaveReason::LEFT));

    browser.ask(MessageKind::INVITE, "Desktop");
    ASSERT_TRUE(browser.expect(MessageKind::WAITING));
    EXPECT_EQ(desktop.expect(MessageKind::INVITED)->text, "Browser");
    desktop.ask(MessageKind::ACCEPT_INVITATION);
    EXPECT_EQ(desktop.expect(MessageKind::MATCHED)->text, "Browser");
    EXPECT_EQ(browser.expect(MessageKind::MATCHED)->text, "Desktop");
    EXPECT_TRUE(lobbytest::relaysBothWays(browser, desktop, "invited"));
}
