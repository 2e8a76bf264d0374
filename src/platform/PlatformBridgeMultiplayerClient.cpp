// PlatformBridge::MultiplayerClient: connecting, sending and receiving over the host's two-player link.
#include <string_view>

#include "engine/base/Log.h"
#include "platform/HostApplication.h"
#include "platform/PlatformBridge.h"
#include "util/Base64.h"

// Tracks the two-player connection in one flag, which the host's answer sets and a local
// disconnect clears. Outgoing bytes are encoded as Base64 text for the host, and incoming text is
// decoded before it reaches the receiver. There is one slot for the connection callback and one
// for the receiver, so registering again replaces the earlier one.
bool PlatformBridge::MultiplayerClient::_connected = false;
PlatformBridge::MultiplayerClient::ConnectionCallback PlatformBridge::MultiplayerClient::_connectionCallback;
PlatformBridge::MultiplayerClient::MessageReceiver PlatformBridge::MultiplayerClient::_msgReceiver;

void PlatformBridge::MultiplayerClient::connect(bool openInvitations, int maxLevel) {
    if (_connected) return;
    if (_host) _host->connectMp(openInvitations, maxLevel);
    // Hidden when "mpConnected" arrives, whether the attempt succeeded or not.
    setLoadingAnimationVisible(true, LOADING_MULTIPLAYER_CONNECTION);
}

void PlatformBridge::MultiplayerClient::disconnect() {
    if (!_connected) return;
    if (_host) _host->disconnectMp();
    // Cleared here without waiting for the host, so later sends stop at once; the connection
    // callback isn't called.
    _connected = false;
}

void PlatformBridge::MultiplayerClient::sendMessageWithData(const std::string& name,
                                                            const std::vector<uint8_t>& data) {
    if (!_connected) return;
    // A view of the vector's own memory, without a copy; it is valid only as long as data is.
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    if (_host) _host->sendMpMessageWithData(name, Base64::encode(bytes));
}

bool PlatformBridge::MultiplayerClient::isConnected() {
    return _connected;
}

void PlatformBridge::MultiplayerClient::registerConnectionCallback(ConnectionCallback callback) {
    _connectionCallback = std::move(callback);
}

void PlatformBridge::MultiplayerClient::unregisterConnectionCallback() {
    _connectionCallback = nullptr;
}

void PlatformBridge::MultiplayerClient::registerMessageReceiver(MessageReceiver receiver) {
    _msgReceiver = std::move(receiver);
}

void PlatformBridge::MultiplayerClient::unregisterMessageReceiver() {
    _msgReceiver = nullptr;
}

void PlatformBridge::MultiplayerClient::_onConnected(const std::string& result, const std::string& message) {
    // Any result other than exactly "success" counts as disconnected. The flag is set before the
    // callback runs, so the callback can already send its first message.
    _connected = result == "success";
    // Copied, so that the callback may unregister itself while it runs.
    const ConnectionCallback callback = _connectionCallback;
    if (callback) callback(_connected, message);
}

void PlatformBridge::MultiplayerClient::_onReceiveMessage(const std::string& name,
                                                          const std::string& payload) {
    std::string bytes;
    if (!Base64::decode(payload, bytes)) {
        // The payload is the peer's: a malformed one is dropped rather than replayed as garbage.
        engine::log("PlatformBridge: message %s with a malformed payload dropped", name.c_str());
        return;
    }
    // Copied for the same reason as the connection callback: replacing the stored function while
    // it runs would destroy it. With no receiver registered the message is dropped.
    const MessageReceiver receiver = _msgReceiver;
    if (receiver) receiver(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}
