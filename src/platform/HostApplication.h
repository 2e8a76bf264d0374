// The calls the game makes on the application that embeds it (dialogs, game services, video, connection).
#pragma once

#include <string>

// The host owns the operating-system side: it shows dialogs, talks to the game services and the
// two-player transport and answers through events (nativeReceiveEvent). Every method does nothing by
// default, so a host that lacks a service simply leaves the call out and the game carries on.
class HostApplication {
public:
    virtual ~HostApplication() = default;

    virtual void showMessage(const std::string& /*text*/) {}
    // kind: 1 game services, 2 two-player connection, 3 two-player seed agreement, 4 video ad.
    virtual void setLoadingAnimationVisible(bool /*visible*/, int /*kind*/) {}
    virtual void openStorePage() {}
    virtual void openUrl(const std::string& /*address*/) {}
    // A host whose player quits from the game's menu (a desktop's) has the menu offer a quit button.
    virtual bool offersQuit() const { return false; }
    // The player asked to quit from the menu. True when the host asks first and ends the game
    // itself; false (a phone's host) lets the game end at once.
    virtual bool confirmQuit() { return false; }
    // Answered by the event "keyboardInput" carrying the tag and the entered text.
    virtual void requestKeyboardInput(const std::string& /*tag*/) {}
    // Answered by the event "storageCorruptionSupportFeedback".
    virtual void showStorageCorruptionSupportFeedback(const std::string& /*word*/) {}
    // Progress arrives as "videoAdEvent" events.
    virtual void playVideoAd(bool /*withSound*/) {}
    virtual void initTuneTracker(const std::string& /*userId*/, bool /*returningPlayer*/) {}
    virtual void trackTuneLevelAchievedEvent(int /*level*/) {}
    // Answered by "receivedGameServicesLoginState".
    virtual void requestGameServicesLoginState() {}
    virtual void loginToGameServices() {}
    virtual void logoutOfGameServices() {}
    virtual void showLeaderboard() {}
    virtual void showAchievements() {}
    virtual void uploadScore(int /*score*/) {}
    virtual void uploadAchievement(const std::string& /*id*/, int /*value*/) {}
    // A snapshot the player picks comes back as "loadedSnapshot" with its store text.
    virtual void showSnapshots(int /*maxLevel*/, const std::string& /*storeText*/) {}
    // Answered by "mpConnected".
    virtual void connectMp(bool /*openInvitations*/, int /*maxLevel*/) {}
    virtual void disconnectMp() {}
    // payload is standard Base64; the peer receives it as "mpReceiveMessage".
    virtual void sendMpMessageWithData(const std::string& /*name*/, const std::string& /*payload*/) {}
};
