// RecordingHost: a host application for tests that records every call and sends events like a host.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/HostApplication.h"
#include "platform/NativeEntryPoints.h"
#include "platform/PlatformBridge.h"

// One recorded host call: the method's name and its arguments as text (bools "true"/"false").
struct HostCall {
    std::string method;
    std::vector<std::string> args;

    // Compares the method and all arguments in order, so a test can hold a whole list of calls
    // against the expected one.
    bool operator==(const HostCall&) const = default;
};

// Installs itself as the bridge's host for its lifetime. Calls and events may come from any thread.
class RecordingHost : public HostApplication {
public:
    // The bridge is given a plain pointer to this object, which is why the destructor has to take
    // it back and why copying is deleted.
    RecordingHost() { PlatformBridge::setHost(this); }
    ~RecordingHost() override {
        // Clears the bridge only while this host is still the installed one. If a second host has
        // replaced it, destroying the first leaves the second in place.
        if (PlatformBridge::getHost() == this) PlatformBridge::setHost(nullptr);
    }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    std::vector<HostCall> calls() const {
        // The copy is made under the lock, so the caller can walk through it while other threads
        // go on recording.
        std::lock_guard lock(_mutex);
        return _calls;
    }

    std::vector<HostCall> callsOf(const std::string& method) const {
        std::lock_guard lock(_mutex);
        // Matches keep their call order, and the method name must be equal in full.
        std::vector<HostCall> matching;
        for (const auto& call : _calls) {
            if (call.method == method) matching.push_back(call);
        }
        return matching;
    }

    void clearCalls() {
        // Lets a test drop the calls made during its set-up and check only what follows;
        // asksBeforeQuitting is left as it is.
        std::lock_guard lock(_mutex);
        _calls.clear();
    }

    // Delivers a host event through the game's entry point, on the calling thread.
    void sendEvent(const std::string& name, const std::string& a1 = "", const std::string& a2 = "",
                   const std::string& a3 = "") {
        // Arguments left out arrive as empty strings. No lock is held here, so calls the game
        // makes back to this host while handling the event can be recorded without deadlock.
        nativeReceiveEvent(name, a1, a2, a3);
    }

    void showMessage(const std::string& text) override { _record("showMessage", {text}); }
    void setLoadingAnimationVisible(bool visible, int kind) override {
        // Arguments are stored in parameter order: (true, 2) becomes {"true", "2"}.
        _record("setLoadingAnimationVisible", {_text(visible), std::to_string(kind)});
    }
    void openStorePage() override { _record("openStorePage", {}); }
    void openUrl(const std::string& address) override { _record("openUrl", {address}); }
    // Not recorded, so asking whether quitting is offered doesn't show up among the calls.
    bool offersQuit() const override { return asksBeforeQuitting; }
    bool confirmQuit() override {
        // The question is recorded whatever the answer. The answer comes from the same flag as
        // offersQuit, so by default both are false.
        _record("confirmQuit", {});
        return asksBeforeQuitting;
    }
    // A desktop's host: the menu has a quit button, and quitting asks first.
    bool asksBeforeQuitting = false;
    void requestKeyboardInput(const std::string& tag) override { _record("requestKeyboardInput", {tag}); }
    void showStorageCorruptionSupportFeedback(const std::string& word) override {
        _record("showStorageCorruptionSupportFeedback", {word});
    }
    void playVideoAd(bool withSound) override { _record("playVideoAd", {_text(withSound)}); }
    void initTuneTracker(const std::string& userId, bool returningPlayer) override {
        _record("initTuneTracker", {userId, _text(returningPlayer)});
    }
    void trackTuneLevelAchievedEvent(int level) override {
        _record("trackTuneLevelAchievedEvent", {std::to_string(level)});
    }
    void requestGameServicesLoginState() override { _record("requestGameServicesLoginState", {}); }
    void loginToGameServices() override { _record("loginToGameServices", {}); }
    void logoutOfGameServices() override { _record("logoutOfGameServices", {}); }
    void showLeaderboard() override { _record("showLeaderboard", {}); }
    void showAchievements() override { _record("showAchievements", {}); }
    void uploadScore(int score) override { _record("uploadScore", {std::to_string(score)}); }
    void uploadAchievement(const std::string& id, int value) override {
        _record("uploadAchievement", {id, std::to_string(value)});
    }
    void showSnapshots(int maxLevel, const std::string& storeText) override {
        _record("showSnapshots", {std::to_string(maxLevel), storeText});
    }
    void connectMp(bool openInvitations, int maxLevel) override {
        _record("connectMp", {_text(openInvitations), std::to_string(maxLevel)});
    }
    void disconnectMp() override { _record("disconnectMp", {}); }
    void sendMpMessageWithData(const std::string& name, const std::string& payload) override {
        _record("sendMpMessageWithData", {name, payload});
    }

private:
    // std::to_string would turn a bool into "1" or "0"; the words keep it apart from the int
    // arguments in a recorded call.
    static std::string _text(bool value) { return value ? "true" : "false"; }

    void _record(std::string method, std::vector<std::string> args) {
        // Every recorded call is appended here, under the lock, so calls from several threads are
        // listed in the order in which they got it. The arguments were already turned into text by
        // then, which keeps the locked part short.
        std::lock_guard lock(_mutex);
        _calls.push_back({std::move(method), std::move(args)});
    }

    // Mutable, so that the const readers calls() and callsOf() can lock it too.
    mutable std::mutex _mutex;
    std::vector<HostCall> _calls;
};
