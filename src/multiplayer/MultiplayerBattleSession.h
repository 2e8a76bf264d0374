// The battle half of a two-player match: starting together, exchanging updates, ending the battle.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/BattleMultiplayerUpdatePackage.h"
#include "battle/BattleOutcome.h"
#include "multiplayer/MultiplayerUpdateOutbox.h"

class Battle;
class MultiplayerLink;

// Shared by the battle scene and the simulator: it owns the match's timers and messages and advances
// both battles, so the scene only forwards the link's callbacks, calls markReady once its opening has
// finished, and calls update(dt) every frame (reading both battles' event flags afterwards, as it
// always does). update sends before it ticks the own battle, so that the package it fetches is
// emptied by the very next tick and no event recorded in between is lost.
class MultiplayerBattleSession {
public:
    static constexpr float SEND_INTERVAL = 0.33f;
    static constexpr float SILENCE_TIME_LIMIT = 10.0f;

    // Told about every replayed package, so the scene can play the mirror's shots and spells.
    using MirrorUpdateCallback = std::function<void(const BattleMultiplayerUpdatePackage& package)>;

    // own and mirror are built from seed (the agreed one) and must outlive the session.
    MultiplayerBattleSession(MultiplayerLink& link, Battle& own, Battle& mirror, int32_t seed);

    void setMirrorUpdateCallback(MirrorUpdateCallback callback) { _mirrorUpdated = std::move(callback); }

    void markReady();
    void update(float dt);
    void onConnectionChanged(bool connected, const std::string& message);
    void onMessage(const std::string& name, const std::vector<uint8_t>& data);

    bool isReady() const { return _ready; }
    // The match's end as this side sees it: the own battle's outcome once the session ended it.
    BattleOutcome getOutcome() const { return _outcome; }

private:
    void _sendPeriodic();
    void _start();
    void _finish(BattleOutcome outcome);
    static std::string _traceHash(const std::vector<uint8_t>& bytes);

    MultiplayerLink& _link;
    Battle& _own;
    Battle& _mirror;
    std::vector<uint8_t> _seedPayload;
    MirrorUpdateCallback _mirrorUpdated;
    MultiplayerUpdateOutbox _outbox;
    bool _ready = false;
    BattleOutcome _outcome = BattleOutcome::Running;
    float _clock = 0.0f;
    float _sinceSend = 0.0f;
    float _silence = 0.0f;
    // "battleUpdate" packages sent, numbered in the trace.
    int _numSentUpdates = 0;
};
