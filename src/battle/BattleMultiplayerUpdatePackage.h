// The binary record of one battle's events between two fetches, sent to the opponent's mirror battle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Carries what happened in the local battle of a two-player game: tower targets, element shots, spells,
// element health and monster states. Each table keeps only the latest value per key, so a lost package
// is repaired by the next one. The wire form is little-endian with five counted sections.
class BattleMultiplayerUpdatePackage {
public:
    struct ShotData {
        uint8_t shotId = 0;
        uint8_t pierceCount = 0;
        bool operator==(const ShotData&) const = default;
    };

    struct EffectUse {
        uint8_t pathway = 0;
        float position = 0.0f;
        bool operator==(const EffectUse&) const = default;
    };

    struct MonsterState {
        int32_t health = 0;
        // Id of the element shot that last struck and stopped in the monster; NO_ELEMENT_SHOT for none.
        uint8_t lastElementShot = NO_ELEMENT_SHOT;
        uint8_t transformed = 0;
        uint8_t frozen = 0;
        bool operator==(const MonsterState&) const = default;
    };

    static constexpr uint8_t NO_ELEMENT_SHOT = 255;

    using TowerShots = std::unordered_map<uint8_t, uint16_t>;
    using ElementShots = std::unordered_map<uint8_t, ShotData>;
    using EffectUses = std::unordered_map<uint8_t, EffectUse>;
    using ElementHealth = std::unordered_map<uint8_t, int32_t>;
    using MonsterStates = std::unordered_map<uint16_t, MonsterState>;

    // Record sizes on the wire, count fields excluded.
    static constexpr size_t TOWER_SHOT_SIZE = 3;
    static constexpr size_t ELEMENT_SHOT_SIZE = 3;
    static constexpr size_t EFFECT_USE_SIZE = 9;
    static constexpr size_t ELEMENT_HEALTH_SIZE = 5;
    static constexpr size_t MONSTER_STATE_SIZE = 10;
    static constexpr size_t NUM_SECTIONS = 5;

    BattleMultiplayerUpdatePackage() = default;

    // A later write under the same key replaces the earlier one.
    void setTowerShot(uint8_t tower, uint16_t monsterId) { _towerShots[tower] = monsterId; }
    void setElementShot(uint8_t element, ShotData shot) { _elementShots[element] = shot; }
    void setEffectUse(uint8_t effect, EffectUse use) { _effectUses[effect] = use; }
    void setElementHealth(uint8_t element, int32_t health) { _elementHealth[element] = health; }
    void setMonsterState(uint16_t monsterId, MonsterState state) { _monsterStates[monsterId] = state; }

    const TowerShots& getTowerShots() const { return _towerShots; }
    const ElementShots& getElementShots() const { return _elementShots; }
    const EffectUses& getEffectUses() const { return _effectUses; }
    const ElementHealth& getElementHealth() const { return _elementHealth; }
    const MonsterStates& getMonsterStates() const { return _monsterStates; }

    bool isEmpty() const;
    void clear();

    // Exact wire length of the current tables.
    size_t getSerializedSize() const;
    std::vector<uint8_t> serialize() const;

    // Reads the wire form into the tables. Data that ends early rejects the whole package: the tables
    // stay empty and false is returned. Bytes after the fifth section are ignored.
    bool deserialize(const std::vector<uint8_t>& data);
    bool deserialize(const uint8_t* data, size_t size);

    bool operator==(const BattleMultiplayerUpdatePackage&) const = default;

private:
    TowerShots _towerShots;
    ElementShots _elementShots;
    EffectUses _effectUses;
    ElementHealth _elementHealth;
    MonsterStates _monsterStates;
};
