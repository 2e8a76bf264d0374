// PlatformBridge: the calls to the host and their side effects on settings and loading indicators.
#include "platform/PlatformBridge.h"

#include <cstdint>

#include "engine/base/MissingLookups.h"
#include "engine/base/RandomHelper.h"
#include "engine/base/Variant.h"
#include "platform/HostApplication.h"
#include "util/Globals.h"
#include "vorn/storage/Storage.h"

// Forwards the game's requests to the installed host and does the game's share around them: stored
// login setting, loading indicators, locale lookups and the tracker id. Most requests return
// nothing; their answers come back later through receiveEvent, whose dispatch hides the indicators
// shown here. The static state below is shared with that event side, so it belongs to the whole
// process and not to a scene.
HostApplication* PlatformBridge::_host = nullptr;
PlatformBridge::MainThreadQueue PlatformBridge::_mainThreadQueue;
std::vector<PlatformBridge::Subscription> PlatformBridge::_subscriptions;
int PlatformBridge::_nextSubscriptionId = 1;
std::string PlatformBridge::_trackerUserId;

// Only the pointer is kept, so the host must stay alive until another one, or null, is set.
void PlatformBridge::setHost(HostApplication* host) {
    _host = host;
}

HostApplication* PlatformBridge::getHost() {
    return _host;
}

void PlatformBridge::showMessage(const std::string& text) {
    if (_host) _host->showMessage(text);
}

void PlatformBridge::setLoadingAnimationVisible(bool visible, int kind) {
    if (_host) _host->setLoadingAnimationVisible(visible, kind);
}

void PlatformBridge::openStorePage() {
    if (_host) _host->openStorePage();
}

// Without a host this is false, so the menu offers no quit button.
bool PlatformBridge::offersQuit() {
    return _host && _host->offersQuit();
}

bool PlatformBridge::confirmQuit() {
    return _host && _host->confirmQuit();
}

void PlatformBridge::openUrl(const std::string& address) {
    if (_host) _host->openUrl(address);
}

void PlatformBridge::requestKeyboardInput(const std::string& tag) {
    if (_host) _host->requestKeyboardInput(tag);
}

void PlatformBridge::showStorageCorruptionSupportFeedback(const std::string& word) {
    if (_host) _host->showStorageCorruptionSupportFeedback(word);
}

void PlatformBridge::playVideoAd(bool withSound) {
    if (_host) _host->playVideoAd(withSound);
    // Stays up until a "videoAdEvent" is dispatched, which hides this same kind.
    setLoadingAnimationVisible(true, LOADING_VIDEO_AD);
}

void PlatformBridge::initTuneTracker(const std::string& userId, bool returningPlayer) {
    if (_host) _host->initTuneTracker(userId, returningPlayer);
}

void PlatformBridge::trackTuneLevelAchievedEvent(int level) {
    if (_host) _host->trackTuneLevelAchievedEvent(level);
}

void PlatformBridge::requestGameServicesLoginState() {
    if (_host) _host->requestGameServicesLoginState();
}

void PlatformBridge::loginToGameServices(bool remember) {
    if (_host) _host->loginToGameServices();
    // A silent login skips both steps, so it neither changes the setting nor covers the screen.
    // For an explicit one the setting is stored before the outcome is known; the dispatched login
    // state corrects it if the sign-in fails.
    if (remember) {
        vorn::Storage::write(AUTO_LOGIN_KEY, engine::Variant(true));
        setLoadingAnimationVisible(true, LOADING_GAME_SERVICES);
    }
}

void PlatformBridge::logoutOfGameServices() {
    if (_host) _host->logoutOfGameServices();
    vorn::Storage::write(AUTO_LOGIN_KEY, engine::Variant(false));
}

void PlatformBridge::showLeaderboard() {
    if (_host) _host->showLeaderboard();
    setLoadingAnimationVisible(true, LOADING_GAME_SERVICES);
}

void PlatformBridge::showAchievements() {
    if (_host) _host->showAchievements();
    setLoadingAnimationVisible(true, LOADING_GAME_SERVICES);
}

void PlatformBridge::uploadScore(int score) {
    if (_host) _host->uploadScore(score);
}

void PlatformBridge::uploadAchievement(const std::string& id, int value) {
    if (_host) _host->uploadAchievement(id, value);
}

void PlatformBridge::showSnapshots() {
    // The profile writes every change through at once, so the stored highest level is the live one;
    // reading it here keeps this layer below the profile.
    const int maxLevel = vorn::Storage::read("max_level", engine::Variant(1)).asInt();
    // The store text is read only when a host is there to take it.
    if (_host) _host->showSnapshots(maxLevel, vorn::Storage::readRaw());
    setLoadingAnimationVisible(true, LOADING_GAME_SERVICES);
}

std::string PlatformBridge::getLocaleString(const std::string& key) {
    // A find leaves the table unchanged on a miss, which matters because nativeGetLocaleString
    // gets here on the host's calling thread.
    const auto it = LOCALE.find(key);
    if (it != LOCALE.end()) return it->second;
    engine::MissingLookups::count(engine::MissingLookups::Kind::LOCALE_KEY);
    return key;
}

std::string PlatformBridge::getTrackerUserId() {
    // A drawn id has at least one digit, so empty text can only mean that none has been loaded or
    // made yet.
    if (!_trackerUserId.empty()) return _trackerUserId;
    _trackerUserId = vorn::Storage::read(TRACKER_USER_ID_KEY, engine::Variant(std::string())).asString();
    if (_trackerUserId.empty()) {
        uint32_t drawn = 0;
        // Draws above 0x7FFFFFFF are thrown away and repeated, leaving 31 bits.
        do {
            drawn = static_cast<uint32_t>(engine::RandomHelper::getEngine()());
        } while (drawn > 0x7FFFFFFFu);
        // The shift halves the draw, so ids run from 0 to 1073741823; a draw of 7 gives "3".
        _trackerUserId = std::to_string(drawn >> 1);
        // Stored at once, so that the next start reads this id and does not draw another.
        vorn::Storage::write(TRACKER_USER_ID_KEY, engine::Variant(_trackerUserId));
    }
    return _trackerUserId;
}
