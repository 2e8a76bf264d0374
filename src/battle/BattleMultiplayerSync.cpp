// Replaying the peer's update package into the mirror battle, with bounded generation ahead.
#include <algorithm>

#include "battle/Battle.h"
#include "engine/base/Log.h"

using Package = BattleMultiplayerUpdatePackage;

void Battle::multiplayerSync(const Package& package) {
    if (!_multiplayerSynced) {
        engine::log("Battle: multiplayerSync on a battle that is not a mirror ignored");
        return;
    }
    // The package is the peer's: indices outside the tables are skipped, not trusted.
    for (const auto& [tower, monsterId] : package.getTowerShots()) {
        Monster* monster = tower < NUM_TOWERS ? _findSyncedMonster(monsterId) : nullptr;
        if (monster != nullptr) {
            _towers[tower]->_shoot(monster);
        }
    }
    for (const auto& [element, shot] : package.getElementShots()) {
        if (element < NUM_ELEMENTS) {
            _elements[element]->_release(shot.shotId, shot.pierceCount);
        }
    }
    for (const auto& [index, health] : package.getElementHealth()) {
        if (index >= NUM_ELEMENTS) {
            continue;
        }
        Element* element = _elements[index].get();
        // Clamped, so that no value makes the difference overflow; a peer never reports more.
        const int target = std::clamp(static_cast<int>(health), 0, element->getBaseHealth());
        element->_reduceHealth(element->getHealth() - target);
    }
    for (const auto& [id, state] : package.getMonsterStates()) {
        Monster* monster = _findSyncedMonster(id);
        if (monster != nullptr) {
            _syncMonsterState(monster, state);
        }
    }
}

Monster* Battle::_findSyncedMonster(int id) {
    if (Monster* monster = getMonsterById(id)) {
        return monster;
    }
    // Id 0 names no monster, and an id already handed out belongs to a pruned, destroyed monster.
    if (id <= _lastMonsterId) {
        return nullptr;
    }
    // A peer whose clock is ahead names monsters of waves the mirror has not generated yet. It can
    // only name what it has generated itself, so a few steps ahead suffice; further generation would
    // let a broken peer make the mirror generate without end. Before the start no step may run, as
    // the level rises only for steps after it.
    while (_lastMonsterId < id && hasStarted() && _getGenerationStepsAhead() < MAX_SYNC_STEPS_AHEAD) {
        _generateMonsterWaves();
    }
    return getMonsterById(id);
}

int Battle::_getGenerationStepsAhead() const {
    // The clock needs the waves up to the end of the current wave's step.
    const int neededByClock =
        (_currentWave / NUM_WAVES_PER_LEVEL_MULTIPLAYER + 1) * NUM_WAVES_PER_LEVEL_MULTIPLAYER - 1;
    return std::max(0, (_lastGeneratedWave - neededByClock) / NUM_WAVES_PER_LEVEL_MULTIPLAYER);
}

void Battle::_syncMonsterState(Monster* monster, const Package::MonsterState& state) {
    if (state.transformed != 0 && monster->getName() == "atom" && !monster->isBoss()) {
        monster->_transform();
    }
    const int target = std::clamp(static_cast<int>(state.health), 0, monster->getBaseHealth());
    monster->_reduceHealth(monster->getHealth() - target);
    if (state.lastElementShot != Package::NO_ELEMENT_SHOT) {
        // The peer's shot stopped in this monster, so the mirror's copy of it stops there too.
        for (Element::Shot& shot : _elements[monster->getPathway()]->getShots()) {
            if (shot.id == state.lastElementShot && !shot.done) {
                shot.target = monster;
                break;
            }
        }
    }
    if (state.frozen != 0) {
        monster->_freeze(-1);
    } else {
        monster->_unfreeze(-1);
    }
}
