// Two peers' two-player link inside one process, with seeded loss, duplication, delay and reordering.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "multiplayer/MultiplayerLink.h"

// How the loopback mistreats messages. Every choice is drawn from one generator seeded with seed, so
// a run is repeatable.
struct LoopbackConditions {
    // Chance that a message is dropped.
    double loss = 0.0;
    // Chance that a delivered message arrives a second time.
    double duplicate = 0.0;
    // A message may be overtaken by up to this many later messages of the same direction.
    int reorder = 0;
    // One-way latency in seconds, and a random extra of up to jitter seconds.
    float delay = 0.05f;
    float jitter = 0.0f;
    uint32_t seed = 1;
    // Messages the host sends on its reliable channel: never dropped, duplicated or held back.
    std::set<std::string> reliableNames = {"battleLost"};
};

// Lets tests and the simulator play a whole match without a host: each endpoint is one peer's
// MultiplayerLink, and update(dt) moves the link's clock and delivers what is due, on the caller's
// thread. Observers see every message sent and delivered with its per-direction sequence number.
class LoopbackMultiplayerLink {
public:
    static constexpr int NUM_PEERS = 2;
    // A held-back message is released at the latest this long after it was due.
    static constexpr float MAX_HOLD_TIME = 2.0f;

    using Observer = std::function<void(int fromPeer, uint64_t sequence, const std::string& name,
                                        const std::vector<uint8_t>& data)>;

    class Endpoint : public MultiplayerLink {
    public:
        void sendMessageWithData(const std::string& name, const std::vector<uint8_t>& data) override;
        bool isConnected() const override { return _connected; }
        void disconnect() override;
        void registerConnectionCallback(ConnectionCallback callback) override;
        void unregisterConnectionCallback() override;
        void registerMessageReceiver(MessageReceiver receiver) override;
        void unregisterMessageReceiver() override;

    private:
        friend class LoopbackMultiplayerLink;

        LoopbackMultiplayerLink* _link = nullptr;
        int _peer = 0;
        bool _connected = false;
        ConnectionCallback _connectionCallback;
        MessageReceiver _receiver;
    };

    explicit LoopbackMultiplayerLink(LoopbackConditions conditions = {});
    LoopbackMultiplayerLink(const LoopbackMultiplayerLink&) = delete;
    LoopbackMultiplayerLink& operator=(const LoopbackMultiplayerLink&) = delete;

    Endpoint& getEndpoint(int peer) { return _endpoints[static_cast<size_t>(peer)]; }

    // Connects both peers; each connection callback gets (true, the other peer's name).
    void connect(const std::string& name0, const std::string& name1);
    // A network failure: both peers are told that the connection is gone.
    void dropConnection();
    void update(float dt);

    void setSendObserver(Observer observer) { _sendObserver = std::move(observer); }
    void setDeliveryObserver(Observer observer) { _deliveryObserver = std::move(observer); }

private:
    struct PendingMessage {
        uint64_t sequence;
        std::string name;
        std::vector<uint8_t> data;
        float due;
        // Held back until the message with this sequence number has been sent (0: not held).
        uint64_t releasedBySequence;
    };

    void _send(int fromPeer, const std::string& name, const std::vector<uint8_t>& data);
    void _disconnect(int peer, bool notifySelf);
    bool _isDeliverable(int direction, const PendingMessage& message) const;
    // Delivers the first deliverable message of the direction; false when there is none.
    bool _deliverOne(int direction);
    bool _draw(double chance);

    LoopbackConditions _conditions;
    std::mt19937 _random;
    std::array<Endpoint, NUM_PEERS> _endpoints;
    // Per direction (index = sending peer), in sending order.
    std::array<std::deque<PendingMessage>, NUM_PEERS> _pending;
    std::array<uint64_t, NUM_PEERS> _lastSequence = {0, 0};
    float _time = 0.0f;
    Observer _sendObserver;
    Observer _deliveryObserver;
};
