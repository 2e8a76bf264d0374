// DesktopHost: what the phone platform does for the game, done on a Linux desktop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/common/DialogHost.h"
#include "host/common/LobbyMatchFlow.h"
#include "host/desktop/EnetMultiplayerLink.h"
#include "host/desktop/HostOptions.h"

// The dialogs and local services of every host, plus links opened in the user's browser, the
// two-player connection over the network (directly, or through the lobby) and, with a lobby, the
// game services on the match service (GameServicesFlow, which keeps the local ones as stand-ins).
class DesktopHost : public DialogHost {
public:
    // Starts a program from its argument vector (the browser opener); replaceable for tests.
    using CommandRunner = std::function<bool(const std::vector<std::string>& argv)>;

    explicit DesktopHost(HostOptions options, HostEventSink sink = nullptr, CommandRunner runner = nullptr);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Ends the link and takes the dialogs out of the engine; called before the engine shuts down.
    void shutdown() override;

    desktop::EnetMultiplayerLink& getLink() { return _link; }
    // The lobby's flow when one is configured (--lobby), else null.
    LobbyMatchFlow* getLobby() { return _lobby.get(); }

    void openStorePage() override;
    void openUrl(const std::string& address) override;
    bool offersQuit() const override { return true; }
    // Asks in a dialog; quitting there ends the game.
    bool confirmQuit() override;
    void connectMp(bool openInvitations, int maxLevel) override;
    void disconnectMp() override;
    void sendMpMessageWithData(const std::string& name, const std::string& payload) override;

protected:
    void _signedIn() override;

private:
    void _askForPeerAddress();
    // "host" or "host:port"; nothing waits for the other player instead.
    void _connectToTypedAddress(const std::string& field);
    void _startLink(const std::string& peerHost, int port, bool listen);
    void _watchLink();
    // Connects to the lobby (invitations can then arrive) and lets its dialogs follow each frame.
    void _goOnline();
    // How the saved games list names this computer.
    static std::string _computerName();

    HostOptions _options;
    // The quit question is on screen: a second back key does not ask twice.
    bool _quitAsked = false;
    CommandRunner _runner;
    desktop::EnetMultiplayerLink _link;
    std::unique_ptr<LobbyMatchFlow> _lobby;
    // The "waiting for the other player" dialog while the link is not connected yet.
    int _waitingDialog = 0;
    bool _watching = false;
};
