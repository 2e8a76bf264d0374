// One of the four defended elements at the left end of a pathway: health, shots, tiles and burning.
#pragma once

#include <string>
#include <vector>

class Battle;
class Monster;
class StateHasher;

// An element fires piercing shots along its pathway when the player taps it, lays damaging tiles in
// front of itself, and can be weakened by "water" monsters and set burning by a dying "firebird".
// Its strength comes from the player's attributes.
class Element {
public:
    static constexpr float POSITION = 0.1f;
    static constexpr float SHOT_SPEED = 1.2f;
    static constexpr float TILE_WIDTH = 0.05f;
    static constexpr int NUM_SHOT_IDS = 16;
    static constexpr int WEAKENED_SHOTS = 3;
    static constexpr float WEAKENED_DAMAGE_FACTOR = 0.25f;
    static constexpr float BURN_TIME = 3.0f;
    static constexpr float BURN_DAMAGE_FACTOR = 0.1f;

    struct Shot {
        int id = 0;
        // The shot may pass through this many monsters, so it strikes at most pierceCount + 1.
        int pierceCount = 0;
        // Mirror battle only: the last monster the peer's shot struck.
        Monster* target = nullptr;
        float position = POSITION;
        bool done = false;
        std::vector<Monster*> hitMonsters;
    };

    Element(Battle* battle, const std::string& name);

    static int nameToIndex(const std::string& name);
    static std::string indexToName(int index);
    static float getTileWidth() { return TILE_WIDTH; }

    const std::string& getName() const { return _name; }
    int getIndex() const { return _index; }
    int getBaseHealth() const { return _baseHealth; }
    int getHealth() const { return _health; }
    int getDamage() const { return _damage; }
    int getCritChance() const { return _critChance; }
    int getPierceChance() const { return _pierceChance; }
    int getTilesNum() const { return _tilesNumber; }
    int getTilesDamage() const { return _tilesDamage; }
    int getTilesCritChance() const { return _tilesCritChance; }
    const std::vector<Shot>& getShots() const { return _shots; }
    // The mirror battle points a replayed shot at the monster the peer's shot stopped in.
    std::vector<Shot>& getShots() { return _shots; }
    bool isDestroyed() const { return _destroyed; }
    bool isWeakened() const { return _weakenedShots > 0; }
    int getNumWeakenedShots() const { return _weakenedShots; }
    bool isBurning() const { return _burnTime > 0.0f; }
    float getBurnTime() const { return _burnTime; }
    float getBurnDamage() const { return _burnDamage; }

    // The shot leaves now: the battle's own once its delay is over (it ignores the arguments and draws
    // them), the peer's in the mirror (with the peer's values).
    void _release(int shotId, int pierceCount);
    void _tick(float dt);
    void _reduceHealth(int amount);
    float _calculateTileDamage(float dt, float position);
    // A dying "firebird" sets the element burning; a new burn replaces a running one.
    void _startBurning(float damagePerSecond);
    // Healing sets the health directly (never above the base health).
    void _setHealth(int health);

    // Every field below, the shots with the ids of the monsters they name.
    void hashState(StateHasher& hasher) const;

private:
    friend struct BattleTestSeam;

    int _countMonstersOnPathway() const;
    int _drawPierceCount(int monstersOnPathway) const;
    // Returns true when the shot is finished.
    bool _moveShot(Shot& shot, float dt);
    Monster* _findNearestMonster(const Shot& shot) const;
    void _strike(Shot& shot, Monster* monster);
    void _burn(float dt);

    Battle* _battle;
    std::string _name;
    int _index;
    int _baseHealth;
    int _health;
    int _damage;
    int _critChance;
    int _pierceChance;
    int _tilesNumber;
    int _tilesDamage;
    int _tilesCritChance;
    std::vector<Shot> _shots;
    int _shotCounter = 0;
    bool _destroyed = false;
    int _weakenedShots = 0;
    float _burnTime = 0.0f;
    float _burnDamage = 0.0f;
    float _burnCarry = 0.0f;
};
