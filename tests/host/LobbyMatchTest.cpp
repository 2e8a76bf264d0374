// Two desktop hosts meeting through a lobby on loopback: quick match, a private room's code, an
// invitation by name, the game's messages through the relay, and a lobby that does not answer.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "host/common/MessageFrame.h"
#include "lobby/LobbyTestSupport.h"
#include "support/RedisServer.h"
#include "util/Base64.h"

namespace {

class LobbyMatchTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(_lobby.isServing());
        for (const char* key : {"host_lobby_searching", "host_lobby_room_code", "host_lobby_unreachable",
                                "host_lobby_refused_3", "host_lobby_refused_4", "host_lobby_refused_7",
                                "host_lobby_refused_8", "host_lobby_refused_9", "host_lobby_choose",
                                "host_lobby_choose_friendly", "host_lobby_battle_begins"})
            LOCALE[key] = key;
        // Texts with the other player's name in them.
        for (const char* key :
             {"host_lobby_opponent_found", "host_lobby_invitation_accepted", "host_lobby_invited_by",
              "host_lobby_inviting", "host_lobby_joining", "host_lobby_your_name"})
            LOCALE[key] = std::string(key) + " %";
    }

    // Port 0 stands for the fixture's own lobby; another value lets a test aim at a port where
    // nobody answers.
    std::unique_ptr<DesktopHost> lobbyHost(const std::string& name, EventRecorder* recorder, int port = 0) {
        HostOptions options;
        options.playerName = name;
        options.lobbyHost = "127.0.0.1";
        options.lobbyPort = port ? port : _lobby.port();
        return makeHost(options, recorder);
    }

    // Compares all four fields but not the position. It searches a copy, since events may be added
    // from a network thread meanwhile.
    bool has(const EventRecorder& recorder, const SentEvent& event) {
        const auto events = recorder.events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    // Gives an empty text when no dialog is open, so a wait for a key simply goes on.
    static std::string shown(DesktopHost& host) {
        const HostDialog* dialog = host.getDialogs().current();
        return dialog ? dialog->text : "";
    }

    // Waits until the host shows a dialog whose text starts with the key.
    bool showsDialog(DesktopHost& host, const std::string& key) {
        return waitFor([&] { return shown(host).rfind(key, 0) == 0; });
    }

    // Anna (this fixture's host) and Björn (the other) meet by quick match.
    std::unique_ptr<DesktopHost> quickMatch();

    lobbytest::ServedLobby _lobby;
    // A host's sink holds a pointer to its recorder, so the recorder must outlive the host. The
    // second host is a local variable of the test body and goes first.
    EventRecorder _otherEvents;
};

// Buttons of the choice dialogs, left to right: how to play, then what to do with a friend.
constexpr size_t QUICK_MATCH = 0, WITH_A_FRIEND = 1;
constexpr size_t CREATE_ROOM = 0, JOIN_ROOM = 1, INVITE = 2;

// The caller must keep the returned host, because destroying it would end the connection. ASSERT
// macros need a void function, so failures here are only EXPECTs, and callers check HasFailure
// before they go on.
std::unique_ptr<DesktopHost> LobbyMatchTest::quickMatch() {
    _host = lobbyHost("Anna", &_events);
    auto other = lobbyHost("Björn", &_otherEvents);
    for (DesktopHost* host : {_host.get(), other.get()}) {
        host->connectMp(false, 3);
        EXPECT_TRUE(showsDialog(*host, "host_lobby_choose"));
        host->getDialogs().press(QUICK_MATCH);
        frames(1);
    }
    // Both sides must hear of the match, each with the other's name.
    EXPECT_TRUE(waitFor([&] {
        return has(_events, {"mpConnected", "success", "Björn", ""}) &&
               has(_otherEvents, {"mpConnected", "success", "Anna", ""});
    }));
    return other;
}

TEST_F(LobbyMatchTest, QuickMatchConnectsBothAndCarriesTheGamesMessages) {
    auto other = quickMatch();
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(showsDialog(*_host, "host_lobby_opponent_found Björn\nhost_lobby_battle_begins"));
    EXPECT_TRUE(_host->getDialogs().current()->buttons.empty()) << "nothing to press: the battle is coming";

    const std::string seed = Base64::encode(std::string("\xfa\x00\x00\x00", 4));
    other->sendMpMessageWithData("battleInit", seed);
    _host->sendMpMessageWithData("readyToStartBattle", "");
    ASSERT_TRUE(waitFor([&] {
        return has(_events, {"mpReceiveMessage", "battleInit", seed, ""}) &&
               has(_otherEvents, {"mpReceiveMessage", "readyToStartBattle", "", ""});
    }));
    EXPECT_NE(_host->getDialogs().current(), nullptr) << "ready, but the battle has not begun";
    // Both ready: the battle runs and sends its first update, and the dialog goes by itself.
    _host->sendMpMessageWithData("battleUpdate", Base64::encode("x"));
    frames(1);
    EXPECT_EQ(_host->getDialogs().current(), nullptr);

    // The game ends the connection: the other side hears "disconnected" and may play again.
    _host->disconnectMp();
    ASSERT_TRUE(waitFor([&] { return has(_otherEvents, {"mpConnected", "disconnected", "", ""}); }));
    EXPECT_EQ(other->getLobby()->getLink().getState(), LobbyMultiplayerLink::State::READY);
}

TEST_F(LobbyMatchTest, TheLastMessageOfAGameThatEndsAtOnceStillArrives) {
    auto other = quickMatch();
    ASSERT_FALSE(HasFailure());
    // A side that has just lost says so once, and the player may quit the game right then.
    _host->sendMpMessageWithData("battleLost", "");
    // Destroys the host with no frame in between, so the message must still get out while the host
    // is being taken down.
    _host.reset();
    ASSERT_TRUE(waitFor([&] { return has(_otherEvents, {"mpReceiveMessage", "battleLost", "", ""}); }));
    ASSERT_TRUE(waitFor([&] { return has(_otherEvents, {"mpConnected", "disconnected", "", ""}); }));
    const auto events = _otherEvents.events();
    // Both events have arrived by now; what counts is that the loss stands before the
    // disconnection in the list.
    EXPECT_LT(std::find(events.begin(), events.end(), SentEvent{"mpReceiveMessage", "battleLost", "", ""}),
              std::find(events.begin(), events.end(), SentEvent{"mpConnected", "disconnected", "", ""}));
}

// As on the direct link, the updates the game repeats go unreliably (in order), so on a lossy line a
// lost one holds up none behind it; "battleLost", sent once, goes reliably.
TEST_F(LobbyMatchTest, BattleUpdatesGoUnreliablyThroughTheLobbyAndBattleLostReliably) {
    lobbytest::TestPlayer partner;
    ASSERT_TRUE(partner.join(_lobby.port(), "Partner", 3));
    partner.ask(lobby::MessageKind::QUICK_MATCH);
    ASSERT_TRUE(partner.expect(lobby::MessageKind::WAITING));
    _host = lobbyHost("Anna", &_events);
    _host->connectMp(false, 3);
    ASSERT_TRUE(showsDialog(*_host, "host_lobby_choose"));
    _host->getDialogs().press(QUICK_MATCH);
    ASSERT_TRUE(partner.expect(lobby::MessageKind::MATCHED));
    ASSERT_TRUE(waitFor([&] { return has(_events, {"mpConnected", "success", "Partner", ""}); }));

    for (const auto& [name, reliable] : {std::pair{"battleUpdate", false}, {"battleLost", true}}) {
        SCOPED_TRACE(name);
        _host->sendMpMessageWithData(name, Base64::encode(std::string("\x01\x02", 2)));
        const auto relayed = partner.expect(lobby::MessageKind::RELAY);
        ASSERT_TRUE(relayed);
        const auto frame = MessageFrame::decode(relayed->data.data(), relayed->data.size());
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->name, name);
        EXPECT_EQ(partner.client.lastArrivedReliably(), reliable);
    }
}

TEST_F(LobbyMatchTest, TwoPlayersWhoKeptTheDefaultNameBothPlayAndSeeTheirNames) {
    _host = lobbyHost(HostOptions::DEFAULT_PLAYER_NAME, &_events);
    auto other = lobbyHost(HostOptions::DEFAULT_PLAYER_NAME, &_otherEvents);
    for (DesktopHost* host : {_host.get(), other.get()}) {
        host->connectMp(false, 3);
        ASSERT_TRUE(showsDialog(*host, "host_lobby_choose"));
        // The name is asked from the link, because both hosts were given the same one and the
        // names in use must differ.
        const std::string name = host->getLobby()->getLink().getPlayerName();
        EXPECT_NE(shown(*host).find(name), std::string::npos) << "the dialog tells the player's name";
        host->getDialogs().press(QUICK_MATCH);
    }
    ASSERT_TRUE(waitFor([&] {
        // Exactly one event per side is awaited, so reading element 0 below is valid.
        return _events.named("mpConnected").size() == 1 && _otherEvents.named("mpConnected").size() == 1;
    }));
    const SentEvent mine = _events.named("mpConnected")[0], theirs = _otherEvents.named("mpConnected")[0];
    EXPECT_EQ(mine.a1, "success");
    EXPECT_EQ(theirs.a1, "success");
    EXPECT_EQ(mine.a2, other->getLobby()->getLink().getPlayerName());
    EXPECT_NE(mine.a2, theirs.a2);
}

TEST_F(LobbyMatchTest, AFriendJoinsWithTheRoomCodeAndAnInvitationIsAccepted) {
    _host = lobbyHost("Anna", &_events);
    auto other = lobbyHost("Björn", &_otherEvents);
    _host->connectMp(false, 3);
    ASSERT_TRUE(showsDialog(*_host, "host_lobby_choose"));
    _host->getDialogs().press(WITH_A_FRIEND);
    _host->getDialogs().press(CREATE_ROOM);
    ASSERT_TRUE(showsDialog(*_host, "host_lobby_room_code"));
    const std::string text = shown(*_host);
    const std::string code = text.substr(text.rfind('\n') + 1);
    ASSERT_TRUE(lobby::LobbyMessage::isValidRoomCode(code)) << text;

    other->connectMp(false, 8);
    ASSERT_TRUE(showsDialog(*other, "host_lobby_choose"));
    other->getDialogs().press(WITH_A_FRIEND);
    other->getDialogs().press(JOIN_ROOM);
    ASSERT_TRUE(other->getDialogs().isTextInputActive());
    std::string typed = " " + code;
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    other->getDialogs().insertText(typed);
    other->getDialogs().press(0);
    ASSERT_TRUE(waitFor([&] {
        return has(_events, {"mpConnected", "success", "Björn", ""}) &&
               has(_otherEvents, {"mpConnected", "success", "Anna", ""});
    }));
    other->disconnectMp();
    ASSERT_TRUE(waitFor([&] { return has(_events, {"mpConnected", "disconnected", "", ""}); }));
    _events.clear();
    _otherEvents.clear();
    frames(2);
    while (_host->getDialogs().current()) _host->getDialogs().press(0);
    while (other->getDialogs().current()) other->getDialogs().press(0);

    // Björn invites Anna by name; the invitation reaches her as the panel's count.
    other->connectMp(false, 8);
    ASSERT_TRUE(showsDialog(*other, "host_lobby_choose"));
    other->getDialogs().press(WITH_A_FRIEND);
    other->getDialogs().press(INVITE);
    other->getDialogs().insertText("Anna");
    other->getDialogs().press(0);
    EXPECT_TRUE(showsDialog(*other, "host_lobby_inviting Anna")) << "not a search for anybody";
    ASSERT_TRUE(waitFor([&] { return has(_events, {"mpInvited", "1", "Björn", ""}); }));
    _host->connectMp(true, 3);
    ASSERT_TRUE(waitFor([&] {
        return has(_events, {"mpConnected", "success", "Björn", ""}) &&
               has(_otherEvents, {"mpConnected", "success", "Anna", ""});
    }));
    // Each is told who the other is and how they met.
    EXPECT_TRUE(showsDialog(*_host, "host_lobby_invited_by Björn"));
    EXPECT_TRUE(showsDialog(*other, "host_lobby_invitation_accepted Anna"));
}

// The lobby refuses a name that looks like one online, or that hides characters; the player is told
// which of the two it was.
TEST_F(LobbyMatchTest, ARefusedNameIsToldWithTheReason) {
    lobbytest::TestPlayer victim;
    ASSERT_TRUE(victim.join(_lobby.port(), "Victim", 1));
    for (const auto& [name, key] :
         {std::pair{"v\u0456ctim", "host_lobby_refused_3"}, {"Vic\u200Btim", "host_lobby_refused_9"}}) {
        SCOPED_TRACE(name);
        _events.clear();
        _host = lobbyHost(name, &_events);
        _host->connectMp(false, 3);
        EXPECT_TRUE(showsDialog(*_host, key));
        EXPECT_TRUE(has(_events, {"mpConnected", "failure", "", ""}));
    }
}

TEST_F(LobbyMatchTest, AWrongCodeAndAnUnreachableLobbyAreToldAndReportedAsFailures) {
    _host = lobbyHost("Anna", &_events);
    _host->connectMp(false, 3);
    ASSERT_TRUE(showsDialog(*_host, "host_lobby_choose"));
    _host->getDialogs().press(WITH_A_FRIEND);
    _host->getDialogs().press(JOIN_ROOM);
    _host->getDialogs().insertText("ABCDEFGH");
    _host->getDialogs().press(0);
    ASSERT_TRUE(showsDialog(*_host, "host_lobby_refused_4"));
    EXPECT_TRUE(has(_events, {"mpConnected", "failure", "", ""}));

    // Nothing answers on this port: the lobby that had it has stopped.
    int port = 0;
    {
        const lobbytest::ServedLobby stopped;
        port = stopped.port();
    }
    auto other = lobbyHost("Björn", &_otherEvents, port);
    other->connectMp(false, 3);
    ASSERT_TRUE(waitFor(
        [&] {
            return has(_otherEvents, {"mpConnected", "failure", "", ""});
        },
        2 * LobbyConnection::CONNECT_TIMEOUT_MS));
    EXPECT_TRUE(showsDialog(*other, "host_lobby_unreachable"));
}

TEST_F(LobbyMatchTest, AFullLobbySendsTheGameOnOnceAndAFullServiceIsTold) {
    // Two processes share a Redis; the first holds as many players as it may.
    RedisServer redis;
    ASSERT_TRUE(redis.isRunning());
    lobby::LobbyServerLimits one;
    one.maxClients = 1;
    lobbytest::ServedLobby full(one, redis.url()), roomy({}, redis.url());
    lobbytest::TestPlayer holder, waiting;
    ASSERT_TRUE(holder.join(full.port(), "Holder", 3));
    // Once the full one has heard of the other (its heartbeat), a newcomer is sent on.
    ASSERT_TRUE(waitFor([&] {
        lobbytest::TestPlayer probe;
        probe.name = "Probe";
        probe.level = 3;
        if (!probe.client.connect("127.0.0.1", full.port(), lobbytest::WAIT_MS)) return false;
        probe.client.send(lobby::LobbyMessage::hello("Probe", 3));
        const auto answer = probe.next(lobbytest::WAIT_MS);
        holder.client.receive(0);
        return answer && answer->kind == lobby::MessageKind::WELCOME && probe.redirects == 1;
    }));
    ASSERT_TRUE(waiting.join(roomy.port(), "Waiting", 3));
    waiting.ask(lobby::MessageKind::QUICK_MATCH);
    ASSERT_TRUE(waiting.expect(lobby::MessageKind::WAITING));

    // The game asks the full one, is sent on, and plays on the other.
    _host = lobbyHost("Anna", &_events, full.port());
    _host->connectMp(false, 3);
    ASSERT_TRUE(showsDialog(*_host, "host_lobby_choose"));
    _host->getDialogs().press(QUICK_MATCH);
    ASSERT_TRUE(waitFor([&] {
        holder.client.receive(0);
        return has(_events, {"mpConnected", "success", "Waiting", ""});
    }));
    EXPECT_EQ(waiting.expect(lobby::MessageKind::MATCHED)->text, "Anna");

    // A lobby that is full with nowhere to send anyone says so, and the game tells the player.
    lobbytest::ServedLobby alone(one);
    lobbytest::TestPlayer only;
    ASSERT_TRUE(only.join(alone.port(), "Only", 3));
    auto other = lobbyHost("Björn", &_otherEvents, alone.port());
    other->connectMp(false, 3);
    ASSERT_TRUE(waitFor([&] {
        only.client.receive(0);
        return has(_otherEvents, {"mpConnected", "failure", "", ""});
    }));
    EXPECT_TRUE(showsDialog(*other, "host_lobby_refused_7"));
}

}  // namespace
