// BridgeMultiplayerLink: forwards to the platform bridge's static two-player client.
#include "multiplayer/BridgeMultiplayerLink.h"

#include <utility>

using Client = PlatformBridge::MultiplayerClient;

// Links hold no state of their own: each call reaches the same static client, so two instances
// share one connection.
void BridgeMultiplayerLink::sendMessageWithData(const std::string& name, const std::vector<uint8_t>& data) {
    Client::sendMessageWithData(name, data);
}

bool BridgeMultiplayerLink::isConnected() const {
    return Client::isConnected();
}

void BridgeMultiplayerLink::disconnect() {
    Client::disconnect();
}

// A callback registered through one link can be removed through another, since the static client
// receives both calls.
void BridgeMultiplayerLink::registerConnectionCallback(ConnectionCallback callback) {
    Client::registerConnectionCallback(std::move(callback));
}

void BridgeMultiplayerLink::unregisterConnectionCallback() {
    Client::unregisterConnectionCallback();
}

void BridgeMultiplayerLink::registerMessageReceiver(MessageReceiver receiver) {
    // The receiver was passed by value, so it can be moved on without another copy.
    Client::registerMessageReceiver(std::move(receiver));
}

void BridgeMultiplayerLink::unregisterMessageReceiver() {
    Client::unregisterMessageReceiver();
}
