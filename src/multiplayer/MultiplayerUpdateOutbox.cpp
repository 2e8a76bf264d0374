// MultiplayerUpdateOutbox: merging fetched packages into the repeated latest states.
#include "multiplayer/MultiplayerUpdateOutbox.h"

using Package = BattleMultiplayerUpdatePackage;

// Builds the outgoing package in two layers: events are copied straight from the fetched package,
// while health and monster states first update the maps kept between calls and are then sent from
// there. Calls therefore need a clock that doesn't run backwards.
Package MultiplayerUpdateOutbox::compose(const Package& fetched, float now) {
    Package outgoing;
    for (const auto& [tower, monster] : fetched.getTowerShots()) {
        outgoing.setTowerShot(tower, monster);
    }
    for (const auto& [element, shot] : fetched.getElementShots()) {
        outgoing.setElementShot(element, shot);
    }
    for (const auto& [effect, use] : fetched.getEffectUses()) {
        outgoing.setEffectUse(effect, use);
    }
    for (const auto& [element, health] : fetched.getElementHealth()) {
        _elementHealth[element] = health;
    }
    for (const auto& [element, health] : _elementHealth) {
        outgoing.setElementHealth(element, health);
    }
    for (const auto& [id, state] : fetched.getMonsterStates()) {
        // Each newly fetched state restarts the retention time.
        _monsters[id] = {state, now};
        outgoing.setMonsterState(id, state);
    }
    for (auto it = _monsters.begin(); it != _monsters.end();) {
        const auto& [id, entry] = *it;
        const bool alive = entry.state.health > 0;
        // A monster destroyed at 20.0 is still repeated at 31.0 and is dropped by the first call
        // after that.
        if (!alive && now - entry.changedAt > RETENTION_TIME) {
            it = _monsters.erase(it);
            continue;
        }
        // A state fetched in this call is already in the package with its shot intact.
        if (fetched.getMonsterStates().count(id) == 0) {
            // A repeated state must not stop a newer shot that reuses the same shot id.
            Package::MonsterState repeated = entry.state;
            repeated.lastElementShot = Package::NO_ELEMENT_SHOT;
            outgoing.setMonsterState(id, repeated);
        }
        ++it;
    }
    return outgoing;
}
