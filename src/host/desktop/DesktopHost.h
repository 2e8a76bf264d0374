// DesktopHost: what the phone platform does for the game, done on a Linux desktop.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/desktop/DialogOverlay.h"
#include "host/desktop/EnetMultiplayerLink.h"
#include "host/desktop/GameServicesFlow.h"
#include "host/desktop/HostEvents.h"
#include "host/desktop/HostOptions.h"
#include "host/desktop/LobbyMatchFlow.h"
#include "host/desktop/LocalGameServices.h"
#include "host/desktop/VideoAdStandIn.h"
#include "platform/HostApplication.h"

// Messages, keyboard input and the store's support flow become in-game dialogs; links open in the
// browser; the rewarded video is a countdown; game services and saved games are on the match
// service (with --lobby) or kept in the writable directory; the two-player connection runs over the
// network. Answers go to the event sink (the
// game's nativeReceiveEvent in the program), as a phone's host would send them.
class DesktopHost : public HostApplication {
public:
    // Starts a program from its argument vector (the browser opener); replaceable for tests.
    using CommandRunner = std::function<bool(const std::vector<std::string>& argv)>;

    explicit DesktopHost(HostOptions options, HostEventSink sink = nullptr, CommandRunner runner = nullptr);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Ends the link and takes the dialogs out of the engine; called before the engine shuts down.
    void shutdown();

    DialogOverlay& getDialogs() { return _dialogs; }
    LocalGameServices& getGameServices() { return _services; }
    GameServicesFlow& getServicesFlow() { return *_servicesFlow; }
    desktop::EnetMultiplayerLink& getLink() { return _link; }
    // The lobby's flow when one is configured (--lobby), else null.
    LobbyMatchFlow* getLobby() { return _lobby.get(); }
    VideoAdStandIn& getVideoAd() { return _videoAd; }

    void showMessage(const std::string& text) override;
    void setLoadingAnimationVisible(bool visible, int kind) override;
    void openStorePage() override;
    void openUrl(const std::string& address) override;
    bool offersQuit() const override { return true; }
    // Asks in a dialog; quitting there ends the game.
    bool confirmQuit() override;
    void requestKeyboardInput(const std::string& tag) override;
    void showStorageCorruptionSupportFeedback(const std::string& word) override;
    void playVideoAd(bool withSound) override;
    void initTuneTracker(const std::string& userId, bool returningPlayer) override;
    void trackTuneLevelAchievedEvent(int level) override;
    void requestGameServicesLoginState() override;
    void loginToGameServices() override;
    void logoutOfGameServices() override;
    void showLeaderboard() override;
    void showAchievements() override;
    void uploadScore(int score) override;
    void uploadAchievement(const std::string& id, int value) override;
    void showSnapshots(int maxLevel, const std::string& storeText) override;
    void connectMp(bool openInvitations, int maxLevel) override;
    void disconnectMp() override;
    void sendMpMessageWithData(const std::string& name, const std::string& payload) override;

private:
    std::string _text(const std::string& key) const;
    void _send(const std::string& name, const std::string& a1 = "", const std::string& a2 = "");
    void _sendLoginState();
    void _askForPeerAddress();
    // "host" or "host:port"; nothing waits for the other player instead.
    void _connectToTypedAddress(const std::string& field);
    void _startLink(const std::string& peerHost, int port, bool listen);
    void _watchLink();
    // Connects to the lobby (invitations can then arrive) and lets its dialogs follow each frame.
    void _goOnline();
    // Writes the game services' scores and achievements once they are due, or at a scene change.
    void _saveServicesLater();

    HostOptions _options;
    // The quit question is on screen: a second back key does not ask twice.
    bool _quitAsked = false;
    HostEventSink _sink;
    CommandRunner _runner;
    DialogOverlay _dialogs;
    LocalGameServices _services;
    std::unique_ptr<GameServicesFlow> _servicesFlow;
    VideoAdStandIn _videoAd;
    desktop::EnetMultiplayerLink _link;
    std::unique_ptr<LobbyMatchFlow> _lobby;
    bool _followingLobby = false;
    std::set<int> _loadingKinds;
    // The "waiting for the other player" dialog while the link is not connected yet.
    int _waitingDialog = 0;
    bool _watching = false;
    bool _savingServices = false;
};
