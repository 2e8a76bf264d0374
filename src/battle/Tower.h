// One of the two towers that fire on their own at monsters near the defence line.
#pragma once

#include <string>
#include <vector>

class Battle;
class Monster;
class StateHasher;

// A tower waits out its cooldown while monsters are in reach, picks one near the elements, and sends a
// homing shot that hits it alone or, on a splash draw, everything around it. Its strength comes from
// the player's attributes.
class Tower {
public:
    static constexpr float SPLASH_RADIUS = 0.1f;
    static constexpr float SHOT_SPEED = 1.0f;
    static constexpr float MAX_TARGET_POSITION = 0.75f;
    static constexpr float SURE_TARGET_POSITION = 0.2f;
    static constexpr float TARGET_CHANCE = 0.7f;

    struct Shot {
        float position = 0.1f;
        Monster* target = nullptr;
        // The target's pathway when the shot was fired; a splash hits around it.
        int pathway = 0;
        bool splash = false;
        bool done = false;
    };

    Tower(Battle* battle, const std::string& name);

    static int nameToIndex(const std::string& name);
    static std::string indexToName(int index);

    const std::string& getName() const { return _name; }
    int getIndex() const { return _index; }
    int getDamage() const { return _damage; }
    float getBaseCooldown() const { return _baseCooldown; }
    float getCooldown() const { return _cooldown; }
    int getCritChance() const { return _critChance; }
    int getSplashChance() const { return _splashChance; }
    const std::vector<Shot>& getShots() const { return _shots; }

    void _tick(float dt);
    void _shoot(Monster* target);

    // Every field below but the reused candidate list, the shots with their targets' ids.
    void hashState(StateHasher& hasher) const;

private:
    friend struct BattleTestSeam;

    void _fire(float dt);
    Monster* _chooseTarget();
    // Returns true when the shot arrived at its target.
    bool _moveShot(Shot& shot, float dt) const;
    void _hit(Shot& shot);
    void _hitOne(Monster* monster);

    Battle* _battle;
    std::string _name;
    int _index;
    int _damage;
    float _baseCooldown;
    float _cooldown;
    int _critChance;
    int _splashChance;
    std::vector<Shot> _shots;
    // Reused between ticks so that choosing a target allocates nothing.
    std::vector<Monster*> _candidates;
};
