// FNV-1a over every field of a battle, in a fixed order.
#include "battle/BattleChecksum.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle/Battle.h"

namespace {

// 64-bit FNV-1a, fed field by field.
class Hasher {
public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            _hash = (_hash ^ p[i]) * 1099511628211ull;
        }
    }
    void add(int64_t value) { bytes(&value, sizeof(value)); }
    void add(float value) { add(static_cast<int64_t>(std::bit_cast<uint32_t>(value))); }
    void add(bool value) { add(static_cast<int64_t>(value ? 1 : 0)); }
    void add(int value) { add(static_cast<int64_t>(value)); }
    void add(uint32_t value) { add(static_cast<int64_t>(value)); }
    void add(uint64_t value) { add(static_cast<int64_t>(value)); }
    void add(const std::string& value) {
        add(static_cast<int64_t>(value.size()));
        bytes(value.data(), value.size());
    }
    uint64_t get() const { return _hash; }

private:
    uint64_t _hash = 14695981039346656037ull;
};

int idOf(const Monster* monster) {
    return monster == nullptr ? 0 : monster->getId();
}

}  // namespace

uint64_t BattleChecksum::readRand48State() {
    unsigned short probe[3] = {0, 0, 0};
    unsigned short saved[3];
    std::memcpy(saved, seed48(probe), sizeof(saved));
    seed48(saved);
    return static_cast<uint64_t>(saved[0]) | (static_cast<uint64_t>(saved[1]) << 16) |
           (static_cast<uint64_t>(saved[2]) << 32);
}

uint64_t BattleChecksum::compute(const Battle& battle) {
    Hasher h;
    h.add(battle._level);
    h.add(battle._multiplayer);
    h.add(battle._multiplayerSynced);
    h.add(battle._randomSeed);
    for (const auto& element : battle._elements) {
        const Element& e = *element;
        h.add(e._index);
        h.add(e._baseHealth);
        h.add(e._health);
        h.add(e._damage);
        h.add(e._critChance);
        h.add(e._pierceChance);
        h.add(e._tilesNumber);
        h.add(e._tilesDamage);
        h.add(e._tilesCritChance);
        h.add(e._shotCounter);
        h.add(e._destroyed);
        h.add(e._weakenedShots);
        h.add(e._burnTime);
        h.add(e._burnDamage);
        h.add(e._burnCarry);
        h.add(static_cast<int>(e._shots.size()));
        for (const Element::Shot& shot : e._shots) {
            h.add(shot.id);
            h.add(shot.pierceCount);
            h.add(idOf(shot.target));
            h.add(shot.position);
            h.add(shot.done);
            h.add(static_cast<int>(shot.hitMonsters.size()));
            for (const Monster* monster : shot.hitMonsters) {
                h.add(idOf(monster));
            }
        }
    }
    for (const auto& tower : battle._towers) {
        const Tower& t = *tower;
        h.add(t._index);
        h.add(t._damage);
        h.add(t._baseCooldown);
        h.add(t._cooldown);
        h.add(t._critChance);
        h.add(t._splashChance);
        h.add(static_cast<int>(t._shots.size()));
        for (const Tower::Shot& shot : t._shots) {
            h.add(shot.position);
            h.add(idOf(shot.target));
            h.add(shot.pathway);
            h.add(shot.splash);
            h.add(shot.done);
        }
    }
    // Every monster ever created, pruned ones included, in creation order.
    h.add(static_cast<int>(battle._monsters.size()));
    for (const auto& monster : battle._monsters) {
        const Monster& m = *monster;
        h.add(m._level);
        h.add(m._boss);
        h.add(m._name);
        h.add(m._rank);
        h.add(m._id);
        h.add(m._pathway);
        h.add(m._targetElement->getIndex());
        h.add(m._position);
        h.add(m._wave);
        h.add(m._speed);
        h.add(m._baseHealth);
        h.add(m._health);
        h.add(m._damage);
        h.add(m._attackOffset);
        h.add(m._started);
        h.add(m._destroyed);
        h.add(static_cast<int>(m._frozenBy.size()));
        for (int effectId : m._frozenBy) {
            h.add(effectId);
        }
        h.add(m._attacking);
        h.add(m._attackCarry);
        h.add(static_cast<int>(m._attackingShotPositions.size()));
        for (float shot : m._attackingShotPositions) {
            h.add(shot);
        }
        h.add(m._shotTimer);
        h.add(m._camouflaged);
        h.add(m._transformed);
        h.add(m._healingCarry);
        h.add(m._criticalHits);
        for (bool visited : m._visitedPathways) {
            h.add(visited);
        }
        h.add(m._pathwayChangeTimer);
        h.add(m._lastElementShot);
        h.add(m._tileCarry);
    }
    h.add(static_cast<int>(battle._waves.size()));
    for (const auto& [key, monsters] : battle._waves) {
        h.add(key);
        h.add(static_cast<int>(monsters.size()));
        for (const Monster* monster : monsters) {
            h.add(idOf(monster));
        }
    }
    h.add(battle._lastMonsterId);
    h.add(static_cast<int>(battle._monstersById.size()));
    h.add(battle._baseElementCooldown);
    h.add(battle._elementCooldown);
    h.add(battle._tornadoDamage);
    h.add(battle._healingRate);
    h.add(battle._frostTime);
    for (int i = 0; i < Battle::NUM_EFFECTS; ++i) {
        h.add(battle._effectBaseRechargeTime[i]);
        h.add(battle._effectRechargeTime[i]);
        h.add(battle._effectManaCosts[i]);
    }
    h.add(static_cast<int>(battle._runningEffects.size()));
    for (const auto& effect : battle._runningEffects) {
        h.add(effect->name);
        h.add(effect->id);
        h.add(effect->pathway);
        h.add(effect->position);
        h.add(effect->carry);
        h.add(effect->elapsed);
    }
    h.add(battle._effectCounter);
    // Hashed only while a shot waits, so that states without one keep their recorded checksums.
    if (battle._pendingShotPathway != -1) {
        h.add(battle._pendingShotPathway);
        h.add(battle._pendingShotTime);
    }
    h.add(battle._elapsedTime);
    h.add(battle._currentWave);
    h.add(battle._lastGeneratedWave);
    h.add(battle._mana);
    h.add(battle._manaTimer);
    h.add(battle._bossEscortPending);
    h.add(battle._eventFlag);
    h.add(battle._finished);
    h.add(battle._numDestroyedMonsters);
    h.add(battle._numEarnedCoins);
    h.add(battle._numEarnedGems);
    const std::vector<uint8_t> package = battle._updatePackage.serialize();
    h.add(static_cast<int>(package.size()));
    h.bytes(package.data(), package.size());
    h.add(battle._packageFetched);
    h.add(readRand48State());
    // A copy of the general generator shows its state without advancing the original.
    std::mt19937 general = battle._generalRandom;
    h.add(static_cast<uint32_t>(general()));
    return h.get();
}
