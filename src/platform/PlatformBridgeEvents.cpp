// PlatformBridge: host events, moved to the main thread and dispatched by name.
#include <algorithm>

#include "engine/base/Log.h"
#include "platform/PlatformBridge.h"
#include "vorn/storage/Storage.h"

void PlatformBridge::setMainThreadQueue(MainThreadQueue queue) {
    _mainThreadQueue = std::move(queue);
}

int PlatformBridge::addEventHandler(const std::string& name, EventHandler handler) {
    const int id = _nextSubscriptionId++;
    _subscriptions.push_back({id, name, std::move(handler)});
    return id;
}

void PlatformBridge::removeEventHandler(int id) {
    std::erase_if(_subscriptions, [id](const Subscription& subscription) { return subscription.id == id; });
}

void PlatformBridge::receiveEvent(const std::string& name, const std::string& a1, const std::string& a2,
                                  const std::string& a3) {
    if (!_mainThreadQueue) {
        engine::log("PlatformBridge: no main-thread queue, event %s dropped", name.c_str());
        return;
    }
    // The host's strings may die as soon as this call returns, so the task owns copies.
    _mainThreadQueue([name, a1, a2, a3] { _dispatchEvent(name, a1, a2, a3); });
}

void PlatformBridge::_dispatchEvent(const std::string& name, const std::string& a1, const std::string& a2,
                                    const std::string& a3) {
    if (name == "mpConnected") {
        MultiplayerClient::_onConnected(a1, a2);
        setLoadingAnimationVisible(false, LOADING_MULTIPLAYER_CONNECTION);
    } else if (name == "mpReceiveMessage") {
        MultiplayerClient::_onReceiveMessage(a1, a2);
    } else if (name == "loadedSnapshot" && !_installSnapshot(a1)) {
        // The game goes on with the store it had; nobody may act as if a saved game was loaded.
        return;
    }
    _runEventHandlers(name, a1, a2, a3);
    // The indicators were shown when the request went out; the answer hides them after the handlers.
    if (name == "videoAdEvent") {
        setLoadingAnimationVisible(false, LOADING_VIDEO_AD);
    } else if (name == "receivedGameServicesLoginState") {
        setLoadingAnimationVisible(false, LOADING_GAME_SERVICES);
        // The next start signs in silently exactly when the player is signed in now, whatever was
        // stored when the host's dialog opened: a sign-out cancelled there keeps it, a sign-in given
        // up clears it.
        const bool signedIn = a1 == "success";
        if (vorn::Storage::read(AUTO_LOGIN_KEY, engine::Variant(false)).asBool() != signedIn)
            vorn::Storage::write(AUTO_LOGIN_KEY, engine::Variant(signedIn));
    }
}

bool PlatformBridge::_installSnapshot(const std::string& storeText) {
    // A saved game is outside input: an edited one would become signed progress with the next
    // write, and a truncated or empty one would wipe the player.
    const bool installed = vorn::Storage::isSignedStoreText(storeText) && vorn::Storage::writeRaw(storeText);
    if (!installed) {
        engine::log("PlatformBridge: the loaded saved game is not a signed store; the store is kept");
        showMessage(getLocaleString(SNAPSHOT_REFUSED_MESSAGE_KEY));
        return false;
    }
    vorn::Storage::reinit();
    return true;
}

void PlatformBridge::_runEventHandlers(const std::string& name, const std::string& a1, const std::string& a2,
                                       const std::string& a3) {
    // A handler may subscribe or unsubscribe while it runs; work on a snapshot of the matching ids.
    std::vector<int> ids;
    for (const auto& subscription : _subscriptions) {
        if (subscription.name == name) ids.push_back(subscription.id);
    }
    for (int id : ids) {
        const auto it =
            std::find_if(_subscriptions.begin(), _subscriptions.end(),
                         [id](const Subscription& subscription) { return subscription.id == id; });
        if (it == _subscriptions.end()) continue;
        const EventHandler handler = it->handler;
        if (handler) handler(a1, a2, a3);
    }
}
