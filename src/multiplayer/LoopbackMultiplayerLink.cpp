// LoopbackMultiplayerLink: sending, mistreating and delivering messages between two in-process peers.
#include "multiplayer/LoopbackMultiplayerLink.h"

#include <utility>

// Carries messages between two in-process endpoints under simulated network faults. Sending
// numbers a message, decides its loss, delay, hold and duplication at once, and queues it for its
// direction; update then advances the clock and hands over whatever has become deliverable.
// Nothing is delivered from within a send, so receivers run only inside update. Connection
// changes, by contrast, call the connection callbacks immediately.
void LoopbackMultiplayerLink::Endpoint::sendMessageWithData(const std::string& name,
                                                            const std::vector<uint8_t>& data) {
    if (_connected) {
        _link->_send(_peer, name, data);
    }
}

// Only the other peer's callback runs; the caller gets no notification and must do its own
// cleanup, as MultiplayerHandshake does on its timeout.
void LoopbackMultiplayerLink::Endpoint::disconnect() {
    if (_connected) {
        _link->_disconnect(_peer, false);
    }
}

void LoopbackMultiplayerLink::Endpoint::registerConnectionCallback(ConnectionCallback callback) {
    _connectionCallback = std::move(callback);
}

void LoopbackMultiplayerLink::Endpoint::unregisterConnectionCallback() {
    _connectionCallback = nullptr;
}

void LoopbackMultiplayerLink::Endpoint::registerMessageReceiver(MessageReceiver receiver) {
    _receiver = std::move(receiver);
}

void LoopbackMultiplayerLink::Endpoint::unregisterMessageReceiver() {
    _receiver = nullptr;
}

// _random is seeded from the stored conditions, which are declared before it. The endpoints keep a
// pointer to this link, so it must stay at its address.
LoopbackMultiplayerLink::LoopbackMultiplayerLink(LoopbackConditions conditions)
    : _conditions(std::move(conditions)), _random(_conditions.seed) {
    for (int peer = 0; peer < NUM_PEERS; ++peer) {
        _endpoints[static_cast<size_t>(peer)]._link = this;
        _endpoints[static_cast<size_t>(peer)]._peer = peer;
    }
}

void LoopbackMultiplayerLink::connect(const std::string& name0, const std::string& name1) {
    // Both ends are marked connected before any callback runs, because a callback may send
    // straight away and a send on an unconnected endpoint is discarded.
    for (Endpoint& endpoint : _endpoints) {
        endpoint._connected = true;
    }
    const std::string names[NUM_PEERS] = {name1, name0};
    for (int peer = 0; peer < NUM_PEERS; ++peer) {
        // Copied, so that a callback may replace itself while it runs.
        const auto callback = _endpoints[static_cast<size_t>(peer)]._connectionCallback;
        if (callback) callback(true, names[peer]);
    }
}

void LoopbackMultiplayerLink::dropConnection() {
    if (_endpoints[0]._connected || _endpoints[1]._connected) {
        // Peer 0 is an arbitrary choice here: with notifySelf set, neither side is skipped.
        _disconnect(0, true);
    }
}

// Flags and queues are reset before the callbacks, so a callback that sends or disconnects again
// finds its endpoint closed and does nothing.
void LoopbackMultiplayerLink::_disconnect(int peer, bool notifySelf) {
    for (Endpoint& endpoint : _endpoints) {
        endpoint._connected = false;
    }
    // Nothing in flight arrives after the connection is gone.
    _pending[0].clear();
    _pending[1].clear();
    for (int other = 0; other < NUM_PEERS; ++other) {
        if (other == peer && !notifySelf) {
            continue;
        }
        const auto callback = _endpoints[static_cast<size_t>(other)]._connectionCallback;
        if (callback) callback(false, "");
    }
}

bool LoopbackMultiplayerLink::_draw(double chance) {
    // A disabled fault consumes no random number, so it does not shift the draws of the others.
    if (chance <= 0.0) {
        return false;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(_random) < chance;
}

void LoopbackMultiplayerLink::_send(int fromPeer, const std::string& name, const std::vector<uint8_t>& data) {
    const auto direction = static_cast<size_t>(fromPeer);
    // Numbers start at 1, leaving 0 free to mean "not held". A message that is dropped below still
    // uses up its number, and so still counts towards releasing held ones.
    const uint64_t sequence = ++_lastSequence[direction];
    if (_sendObserver) {
        _sendObserver(fromPeer, sequence, name, data);
    }
    const bool reliable = _conditions.reliableNames.count(name) != 0;
    if (!reliable && _draw(_conditions.loss)) {
        return;
    }
    // Delay and jitter apply to reliable messages too; they are exempt only from loss, holding and
    // duplication.
    float due = _time + _conditions.delay;
    if (_conditions.jitter > 0.0f) {
        due += std::uniform_real_distribution<float>(0.0f, _conditions.jitter)(_random);
    }
    uint64_t releasedBy = 0;
    if (!reliable && _conditions.reorder > 0 && _draw(0.5)) {
        // Overtaken by the next 1..reorder messages of this direction.
        const int overtakers = std::uniform_int_distribution<int>(1, _conditions.reorder)(_random);
        // For sequence 10 and 2 overtakers this gives 13: messages 11 and 12 may pass, and sending
        // 13 releases number 10.
        releasedBy = sequence + static_cast<uint64_t>(overtakers) + 1;
    }
    _pending[direction].push_back({sequence, name, data, due, releasedBy});
    if (!reliable && _draw(_conditions.duplicate)) {
        // The copy has the same sequence number, comes due one more delay later and is never held,
        // so it can arrive before a held original.
        _pending[direction].push_back({sequence, name, data, due + _conditions.delay, 0});
    }
}

bool LoopbackMultiplayerLink::_isDeliverable(int direction, const PendingMessage& message) const {
    if (_time < message.due) {
        return false;
    }
    // The release test counts messages sent, not delivered. The time limit frees a held message
    // when the sender falls silent and the awaited number is never reached.
    return message.releasedBySequence == 0 ||
           _lastSequence[static_cast<size_t>(direction)] >= message.releasedBySequence ||
           _time >= message.due + MAX_HOLD_TIME;
}

bool LoopbackMultiplayerLink::_deliverOne(int direction) {
    auto& pending = _pending[static_cast<size_t>(direction)];
    // Searches from the oldest message and skips those not yet deliverable, which is how later
    // ones overtake.
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (!_isDeliverable(direction, *it)) {
            continue;
        }
        // Taken out of the queue before the callback, which may disconnect and clear the queue,
        // leaving the iterator and the element invalid.
        PendingMessage message = std::move(*it);
        pending.erase(it);
        const int receiver = 1 - direction;
        const auto callback = _endpoints[static_cast<size_t>(receiver)]._receiver;
        if (callback) callback(message.name, message.data);
        // Runs after the receiver, so the observer sees the effect of the message, and also when
        // no receiver is registered.
        if (_deliveryObserver) {
            _deliveryObserver(direction, message.sequence, message.name, message.data);
        }
        return true;
    }
    return false;
}

void LoopbackMultiplayerLink::update(float dt) {
    _time += dt;
    // One message at a time from each side in turn, so that a receiver's reaction (a reply, a
    // disconnect) takes effect before the next delivery.
    bool delivered = true;
    // Repeats until a full round delivers nothing. With zero delay, a reply sent during a delivery
    // can therefore arrive within the same update.
    while (delivered) {
        delivered = false;
        for (int direction = 0; direction < NUM_PEERS; ++direction) {
            // The call stands left of the "or" so that the second direction gets its turn even
            // when the first has delivered.
            delivered = _deliverOne(direction) || delivered;
        }
    }
}
