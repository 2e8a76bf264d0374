// The match logic's link over the host's two-player connection.
#pragma once

#include "multiplayer/MultiplayerLink.h"

// What the scenes hand to the handshake and the battle exchange in the game: every call goes to
// PlatformBridge::MultiplayerClient, which marshals the host's callbacks to the main thread.
class BridgeMultiplayerLink : public MultiplayerLink {
public:
    void sendMessageWithData(const std::string& name, const std::vector<uint8_t>& data) override;
    bool isConnected() const override;
    void disconnect() override;
    void registerConnectionCallback(ConnectionCallback callback) override;
    void unregisterConnectionCallback() override;
    void registerMessageReceiver(MessageReceiver receiver) override;
    void unregisterMessageReceiver() override;
};
