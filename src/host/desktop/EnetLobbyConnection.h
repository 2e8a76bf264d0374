// EnetLobbyConnection: the desktop's connection to the match service, an ENet LobbyClient on a thread.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "host/common/LobbyConnection.h"

namespace lobby {
class LobbyClient;
}

namespace desktop {

// ENet resends and answers the lobby's pings only while its owner services it, so a network thread
// owns the client and services it every few milliseconds, reporting there; what the game's thread
// sends waits in a queue for it.
class EnetLobbyConnection : public LobbyConnection {
public:
    static constexpr size_t MAX_QUEUED = 256;

    explicit EnetLobbyConnection(LobbyConnectionListener& listener);
    ~EnetLobbyConnection() override;
    EnetLobbyConnection(const EnetLobbyConnection&) = delete;
    EnetLobbyConnection& operator=(const EnetLobbyConnection&) = delete;

    static LobbyConnector connector();

    void open(const std::string& host, int port) override;
    bool send(const lobby::LobbyMessage& message) override;
    void close() override;

private:
    bool _onNetworkThread() const { return std::this_thread::get_id() == _networkThread.load(); }
    void _run(std::string host, int port);
    // Connected to one lobby process until it ends, the connection closes or another is named.
    void _serve(lobby::LobbyClient& client);
    void _sendQueued(lobby::LobbyClient& client);

    LobbyConnectionListener& _listener;
    std::thread _thread;
    std::atomic<std::thread::id> _networkThread;
    std::atomic<bool> _closing{false};
    // The network thread's client while it runs: what the listener sends from a report goes out at once.
    lobby::LobbyClient* _client = nullptr;
    std::mutex _mutex;
    std::deque<lobby::LobbyMessage> _outgoing;
    // The lobby process a report asked to go on to.
    std::optional<std::pair<std::string, int>> _next;
};

}  // namespace desktop
