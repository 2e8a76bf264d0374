// MultiplayerHandshake: proposing, repeating and agreeing on the shared seed, and giving up.
#include "multiplayer/MultiplayerHandshake.h"

#include <cstdlib>

#include "battle/Battle.h"
#include "engine/base/Log.h"
#include "multiplayer/MultiplayerLink.h"
#include "multiplayer/MultiplayerMessage.h"
#include "platform/PlatformBridge.h"

MultiplayerHandshake::MultiplayerHandshake(MultiplayerLink& link) : _link(link) {}

void MultiplayerHandshake::onConnectionChanged(bool connected, const std::string& opponentName) {
    if (!connected) {
        _onDisconnected();
        return;
    }
    _elapsed = 0.0f;
    _sinceResend = 0.0f;
    _seed = static_cast<int32_t>(lrand48());
    _payload = MultiplayerMessage::encodeSeed(_seed);
    Battle::setMultiplayerRandomSeed(_seed);
    Battle::setMultiplayerOpponentName(opponentName);
    Battle::setMultiplayerInitiated(true);
    _initiated = true;
    _agreed = false;
    _resending = true;
    _sendSeed();
    PlatformBridge::setLoadingAnimationVisible(true, PlatformBridge::LOADING_MULTIPLAYER_SEED);
}

void MultiplayerHandshake::onMessage(const std::string& name, const std::vector<uint8_t>& data) {
    // Without a proposal of our own there is nothing to compare the peer's with; the peer repeats.
    if (!_initiated || name != MultiplayerMessage::BATTLE_INIT || _agreed) {
        return;
    }
    int32_t peerSeed = 0;
    if (!MultiplayerMessage::decodeSeed(data, peerSeed)) {
        engine::log("MultiplayerHandshake: battleInit with %zu bytes ignored", data.size());
        return;
    }
    _agreed = true;
    _resending = false;
    PlatformBridge::setLoadingAnimationVisible(false, PlatformBridge::LOADING_MULTIPLAYER_SEED);
    if (_seed < peerSeed) {
        _seed = peerSeed;
        Battle::setMultiplayerRandomSeed(peerSeed);
    }
    if (_seedAgreed) {
        _seedAgreed(_seed);
    }
}

void MultiplayerHandshake::update(float dt) {
    if (!_resending) {
        return;
    }
    // Like a scheduled callback: it runs once the interval has passed and adds the time since its
    // last run to the handshake timer.
    _sinceResend += dt;
    if (_sinceResend < RESEND_INTERVAL) {
        return;
    }
    _sendSeed();
    _elapsed += _sinceResend;
    _sinceResend = 0.0f;
    if (_elapsed > TIME_LIMIT) {
        engine::log("MultiplayerHandshake: no seed from the peer within %.1f s", TIME_LIMIT);
        _link.disconnect();
        // The host does not report a disconnect that this side asked for.
        _onDisconnected();
    }
}

void MultiplayerHandshake::_sendSeed() {
    _link.sendMessageWithData(MultiplayerMessage::BATTLE_INIT, _payload);
}

void MultiplayerHandshake::_onDisconnected() {
    if (_initiated) {
        PlatformBridge::showMessage(PlatformBridge::getLocaleString(CONNECTION_LOST_TEXT_KEY));
    }
    _initiated = false;
    Battle::setMultiplayerInitiated(false);
    _resending = false;
    PlatformBridge::setLoadingAnimationVisible(false, PlatformBridge::LOADING_MULTIPLAYER_SEED);
    if (_disconnected) {
        _disconnected();
    }
}
