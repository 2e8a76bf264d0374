// The two-player connection as the match logic sees it: sending, the connection state and callbacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PlatformBridge.h"

// The handshake and the battle exchange talk to this small interface instead of the bridge's static
// client, so the same logic runs over the host's connection in the game and over an in-process
// loopback in tests and the simulator. It has the shape of PlatformBridge::MultiplayerClient.
class MultiplayerLink {
public:
    using ConnectionCallback = PlatformBridge::MultiplayerClient::ConnectionCallback;
    using MessageReceiver = PlatformBridge::MultiplayerClient::MessageReceiver;

    virtual ~MultiplayerLink() = default;

    // Sends only while connected.
    virtual void sendMessageWithData(const std::string& name, const std::vector<uint8_t>& data) = 0;
    virtual bool isConnected() const = 0;
    // Ends the connection; like the host's, this side gets no callback for its own disconnect.
    virtual void disconnect() = 0;

    virtual void registerConnectionCallback(ConnectionCallback callback) = 0;
    virtual void unregisterConnectionCallback() = 0;
    virtual void registerMessageReceiver(MessageReceiver receiver) = 0;
    virtual void unregisterMessageReceiver() = 0;
};
