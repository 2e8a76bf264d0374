// LobbyMultiplayerLink over a scripted connection: what the lobby says, in the order that crossings
// on the line bring it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/common/LobbyMultiplayerLink.h"

using lobby::LobbyMessage;
using lobby::MessageKind;
using State = LobbyMultiplayerLink::State;

namespace {

// Carries nothing: the test speaks for the lobby through the listener it was given.
class ScriptedConnection : public LobbyConnection {
public:
    explicit ScriptedConnection(LobbyConnectionListener*& listener, LobbyConnectionListener& given)
        : _listener(listener) {
        _listener = &given;
    }
    void open(const std::string&, int) override { _listener->connectionOpened(); }
    bool send(const LobbyMessage&) override { return true; }
    void close() override {}

private:
    LobbyConnectionListener*& _listener;
};

}  // namespace

// The opponent leaves as this player does, and the player asks again at once: the lobby's word that
// the old match ended comes after the new request and must not end it.
TEST(LobbyMultiplayerLinkTest, APartnerLeftOfTheLastMatchArrivingDuringTheNextSearchKeepsTheSearch) {
    LobbyConnectionListener* lobbySide = nullptr;
    std::vector<std::string> reports;
    LobbyMultiplayerLink link(
        [&](const std::string& name, const std::string& a1, const std::string&, const std::string&) {
            if (name == "mpConnected") reports.push_back(a1);
        },
        "Anna",
        [&](LobbyConnectionListener& listener) {
            return std::make_unique<ScriptedConnection>(lobbySide, listener);
        });
    link.open("127.0.0.1", 1, 3);
    ASSERT_TRUE(lobbySide);
    lobbySide->messageArrived(LobbyMessage::make(MessageKind::WELCOME));
    ASSERT_TRUE(link.request({MessageKind::QUICK_MATCH, ""}, 3));
    lobbySide->messageArrived(LobbyMessage::make(MessageKind::MATCHED, 0, "Bo", 3));
    ASSERT_EQ(link.getState(), State::CONNECTED);

    link.leave("");
    ASSERT_TRUE(link.request({MessageKind::QUICK_MATCH, ""}, 3));
    lobbySide->messageArrived(LobbyMessage::make(MessageKind::PARTNER_LEFT));
    EXPECT_EQ(link.getState(), State::SEARCHING);
    lobbySide->messageArrived(LobbyMessage::make(MessageKind::MATCHED, 1, "Cleo", 3));
    EXPECT_EQ(link.getState(), State::CONNECTED);
    EXPECT_EQ(link.getOpponent(), "Cleo");
    EXPECT_EQ(reports, (std::vector<std::string>{"success", "success"}));

    // A match that ends while it is played is told as before.
    lobbySide->messageArrived(LobbyMessage::make(MessageKind::PARTNER_LEFT));
    EXPECT_EQ(link.getState(), State::READY);
    EXPECT_EQ(reports.back(), "disconnected");
}
