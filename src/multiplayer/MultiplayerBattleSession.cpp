// MultiplayerBattleSession: the battle exchange's messages, timers and per-frame order.
#include "multiplayer/MultiplayerBattleSession.h"

#include "battle/Battle.h"
#include "engine/base/Log.h"
#include "multiplayer/BattleMirrorSnapshot.h"
#include "multiplayer/MultiplayerLink.h"
#include "multiplayer/MultiplayerMessage.h"
#include "multiplayer/MultiplayerTrace.h"

MultiplayerBattleSession::MultiplayerBattleSession(MultiplayerLink& link, Battle& own, Battle& mirror,
                                                   int32_t seed)
    : _link(link), _own(own), _mirror(mirror), _seedPayload(MultiplayerMessage::encodeSeed(seed)) {}

void MultiplayerBattleSession::markReady() {
    if (_ready) {
        return;
    }
    _ready = true;
    _sinceSend = 0.0f;
    MultiplayerTrace::write("ready");
    _link.sendMessageWithData(MultiplayerMessage::READY_TO_START_BATTLE, {});
}

void MultiplayerBattleSession::update(float dt) {
    _clock += dt;
    _sinceSend += dt;
    if (_sinceSend >= SEND_INTERVAL) {
        _sinceSend = 0.0f;
        _sendPeriodic();
    }
    if (_ready) {
        _silence += dt;
        if (_silence > SILENCE_TIME_LIMIT && !_own.hasFinished()) {
            engine::log("MultiplayerBattleSession: no message for %.1f s", SILENCE_TIME_LIMIT);
            _finish(BattleOutcome::ConnectionLost);
        }
    }
    _own.tick(dt);
    if (!_own.hasFinished()) {
        _mirror.tick(dt);
    }
    // A two-player battle ends by itself only when a monster got through.
    if (_own.hasFinished() && _outcome == BattleOutcome::Running) {
        _outcome = BattleOutcome::Lost;
        _link.sendMessageWithData(MultiplayerMessage::BATTLE_LOST, {});
        MultiplayerTrace::write("end", outcomeName(_outcome));
    }
}

void MultiplayerBattleSession::_sendPeriodic() {
    if (_own.hasStarted()) {
        if (_ready) {
            const BattleMultiplayerUpdatePackage& fetched = _own.fetchMultiplayerUpdatePackage();
            const std::vector<uint8_t> bytes = _outbox.compose(fetched, _clock).serialize();
            _link.sendMessageWithData(MultiplayerMessage::BATTLE_UPDATE, bytes);
            ++_numSentUpdates;
            // The package holds every event of the own battle so far, so a mirror that has
            // applied it must now show this state. Packages may be lost on the way; the
            // receiver names the one it applied by the hash of its bytes.
            if (MultiplayerTrace::isOpen())
                MultiplayerTrace::write("send", std::to_string(_numSentUpdates) + " " + _traceHash(bytes) +
                                                    " " + BattleMirrorSnapshot::take(_own).digest());
        }
        return;
    }
    // The peer stops repeating its seed once it has ours, which may have been lost on the way; it is
    // repeated here until this battle starts, which needs the peer in its battle, past its handshake.
    _link.sendMessageWithData(MultiplayerMessage::BATTLE_INIT, _seedPayload);
    if (_ready) {
        _link.sendMessageWithData(MultiplayerMessage::READY_TO_START_BATTLE, {});
    }
}

void MultiplayerBattleSession::onConnectionChanged(bool connected, const std::string&) {
    if (!connected && !_own.hasFinished()) {
        _finish(BattleOutcome::ConnectionLost);
    }
}

void MultiplayerBattleSession::onMessage(const std::string& name, const std::vector<uint8_t>& data) {
    _silence = 0.0f;
    if (name == MultiplayerMessage::READY_TO_START_BATTLE) {
        if (_ready && !_own.hasStarted()) {
            _start();
        }
    } else if (name == MultiplayerMessage::BATTLE_UPDATE) {
        // A peer that sends updates has started, so it has seen our "readyToStartBattle"; the
        // repetitions of its own stopped when it started and may all have come before we were ready.
        if (_ready && !_own.hasStarted()) {
            _start();
        }
        BattleMultiplayerUpdatePackage package;
        if (!package.deserialize(data)) {
            MultiplayerTrace::write("reject", _traceHash(data));
            return;
        }
        _mirror.multiplayerSync(package);
        if (MultiplayerTrace::isOpen())
            MultiplayerTrace::write("apply",
                                    _traceHash(data) + " " + BattleMirrorSnapshot::take(_mirror).digest());
        if (_mirrorUpdated) {
            _mirrorUpdated(package);
        }
    } else if (name == MultiplayerMessage::BATTLE_LOST) {
        if (!_own.hasFinished()) {
            _finish(BattleOutcome::Won);
        }
    }
}

std::string MultiplayerBattleSession::_traceHash(const std::vector<uint8_t>& bytes) {
    return MultiplayerTrace::hash(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void MultiplayerBattleSession::_start() {
    MultiplayerTrace::write("start");
    _own.start();
    _mirror.start();
}

void MultiplayerBattleSession::_finish(BattleOutcome outcome) {
    _outcome = outcome;
    _own.multiplayerFinish(outcome == BattleOutcome::ConnectionLost);
    MultiplayerTrace::write("end", outcomeName(outcome));
}
