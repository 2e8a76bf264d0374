// Profile reload after a loaded saved game, and the two-player invitation count.
#include "app/GameHostEvents.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "scenes/shop/ShopScene.h"

std::vector<int> GameHostEvents::_subscriptions;

void GameHostEvents::listen() {
    if (!_subscriptions.empty()) return;
    // The bridge has installed the snapshot's store before its handlers run; the profile in memory
    // still holds the old values and would write them over the restored game at its next change.
    _subscriptions.push_back(PlatformBridge::addEventHandler(
        "loadedSnapshot",
        [](const std::string&, const std::string&, const std::string&) { Player::destroyInstance(); }));
    _subscriptions.push_back(PlatformBridge::addEventHandler(
        "mpInvited", [](const std::string& count, const std::string&, const std::string&) {
            ShopScene::setMultiplayerInvitationCount(readInvitationCount(count.c_str()));
        }));
}

void GameHostEvents::stopListening() {
    for (int id : _subscriptions) PlatformBridge::removeEventHandler(id);
    _subscriptions.clear();
}

int GameHostEvents::readInvitationCount(const char* text) {
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    // Out-of-range host text is clamped rather than wrapped into a nonsense count.
    if (errno == ERANGE || value > INT_MAX) return value < 0 ? INT_MIN : INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}
