// DialogHost: the host calls every host answers alike, with in-game dialogs and local services.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/common/DialogOverlay.h"
#include "host/common/GameServicesFlow.h"
#include "host/common/HostEvents.h"
#include "host/common/LocalGameServices.h"
#include "host/common/VideoAdStandIn.h"
#include "platform/HostApplication.h"

// Messages, keyboard input and the store's support flow become in-game dialogs; the rewarded video
// is a countdown; game services and saved games are kept in the writable directory (the game
// draws their leaderboard and achievements from the events it is sent). Answers go to
// the event sink (the game's nativeReceiveEvent in the program), as a phone's host would send them.
// With a lobby the host puts the game services on the match service (GameServicesFlow, which keeps
// the local ones as stand-ins). The desktop and the web host add what differs: links, the kind of
// connection to the lobby, the two-player connection.
class DialogHost : public HostApplication {
public:
    DialogHost(std::string playerName, HostEventSink sink);
    ~DialogHost() override;
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;

    // Saves the game services and takes the dialogs out of the engine; before the engine shuts down.
    virtual void shutdown();

    DialogOverlay& getDialogs() { return _dialogs; }
    LocalGameServices& getGameServices() { return _services; }
    VideoAdStandIn& getVideoAd() { return _videoAd; }
    // The game services on the lobby when the host put them there, else null.
    GameServicesFlow* getServicesFlow() { return _servicesFlow.get(); }

    void showMessage(const std::string& text) override;
    void setLoadingAnimationVisible(bool visible, int kind) override;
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

protected:
    std::string _text(const std::string& key) const;
    // What the player typed, without the blanks and tabs around it.
    static std::string _trimmed(const std::string& text);
    // The bytes of a two-player message's payload as the game hands it over (Base64); false, and
    // logged, for a malformed one, which is not sent.
    static bool _payloadBytes(const std::string& name, const std::string& payload,
                              std::vector<uint8_t>& bytes);
    void _send(const std::string& name, const std::string& a1 = "", const std::string& a2 = "");
    void _sendLoginState();
    // The game services go to the match service from now on, as the player named there.
    void _useOnlineServices(const std::string& onlineName, const GameServicesFlow::Service& service);
    // Called once the player is signed in (an invitation can then reach the player).
    virtual void _signedIn() {}

    HostEventSink _sink;
    DialogOverlay _dialogs;

private:
    // Writes the game services' scores and achievements once they are due, or at a scene change.
    void _saveServicesLater();

    std::string _playerName;
    LocalGameServices _services;
    VideoAdStandIn _videoAd;
    std::set<int> _loadingKinds;
    bool _savingServices = false;
    std::unique_ptr<GameServicesFlow> _servicesFlow;
};
