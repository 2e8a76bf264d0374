// One attacker of a battle: walks its pathway, attacks its element, and pays when destroyed.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle/MonsterTemplate.h"
#include "player/AchievementData.h"

class Battle;
class Element;
class StateHasher;

// A monster is made from a template chosen by rank and level; its kind decides how it attacks
// (melee, shots, a single bomb hit), and whether it camouflages, transforms, heals or, as a boss,
// jumps to another pathway. Elements, towers and spells damage it through _reduceHealth.
class Monster {
public:
    // Ordinary monsters start between 1.0 and this value, which spreads out a wave; a draw of 0.5
    // gives 1.25.
    static constexpr float MAX_START_POSITION = 1.5f;
    // Seconds a boss is off the pathways after crossing a health threshold.
    static constexpr float CHANGING_PATHWAY_TIME_AS_BOSS = 4.5f;
    static constexpr float HEALING_RADIUS = 0.1f;
    // Also scales the damage of a shot, so changing it alters the firing pace but not the damage
    // per second.
    static constexpr float ATTACKING_SHOT_DELAY = 0.45f;
    static constexpr float ATTACKING_SHOT_SPEED = 1.0f;
    static constexpr float BOSS_START_POSITION = 1.1f;

    // Kill counts needed per tier ("single", "all") and the gems each tier pays ("reward").
    static inline const std::map<std::string, std::vector<int>>& ACHIEVEMENT_DATA =
        AchievementData::ACHIEVEMENT_DATA;

    // rank -1 creates the level's boss.
    Monster(Battle* battle, int rank, int level, int pathway, int wave);
    // Shots and wave lists refer to monsters by pointer, so a copy would be a separate monster
    // unknown to them.
    Monster(const Monster&) = delete;
    Monster& operator=(const Monster&) = delete;

    // The id a hashed reference records: 0 for none.
    static int idOf(const Monster* monster) { return monster == nullptr ? 0 : monster->_id; }
    static int getMaxRankForLevel(int level);
    static std::string getFirstOccuringForLevel(int level);
    static std::vector<std::pair<std::string, int>> getMonsterLevelPairs();
    static const std::map<std::string, MonsterTemplate>& getMonsterTemplates() { return MONSTER_TEMPLATES; }

    int getLevel() const { return _level; }
    bool isBoss() const { return _boss; }
    const std::string& getName() const { return _name; }
    int getRank() const { return _rank; }
    int getId() const { return _id; }
    int getPathway() const { return _pathway; }
    Element* getTargetElement() const { return _targetElement; }
    float getPosition() const { return _position; }
    int getWave() const { return _wave; }
    float getSpeed() const { return _speed; }
    int getBaseHealth() const { return _baseHealth; }
    int getHealth() const { return _health; }
    int getDamage() const { return _damage; }
    float getAttackOffset() const { return _attackOffset; }
    bool hasStarted() const { return _started; }
    bool isDestroyed() const { return _destroyed; }
    bool isFrozen() const { return !_frozenBy.empty(); }
    bool isAttacking() const { return _attacking; }
    const std::vector<float>& getAttackingShotPositions() const { return _attackingShotPositions; }
    bool isCamouflaged() const { return _camouflaged; }
    bool isTransformed() const { return _transformed; }
    int getNumCriticalHits() const { return _criticalHits; }
    // The timer is the state itself: above zero means the jump is still under way.
    bool isChangingPathwayAsBoss() const { return _pathwayChangeTimer > 0.0f; }
    int getLastElementShot() const { return _lastElementShot; }
    float getAttackingShotDelay() const { return ATTACKING_SHOT_DELAY; }
    // Depends on _rank, so anything that changes the rank changes the pay: rank 3 gives 4 coins.
    int getNumCoinsForDestroying() const { return _rank + 1; }
    int getNumGemsForDestroying() const { return _boss ? 2 : 0; }

    void _tick(float dt);
    void _reduceHealth(int amount);
    void _freeze(int effectId);
    void _unfreeze(int effectId);
    void _transform();

    // Every field below (the target element by its index).
    void hashState(StateHasher& hasher) const;

private:
    friend class Battle;
    friend class Element;
    friend class Tower;
    friend struct BattleTestSeam;

    static const std::map<std::string, MonsterTemplate> MONSTER_TEMPLATES;

    void _setTemplateAttributes(const MonsterTemplate& monsterTemplate);
    // The reference points into the constant table, so it stays valid.
    const MonsterTemplate& _chooseTemplate(int rank) const;
    void _initBoss();
    int _computeBossHealth() const;
    void _walk(float dt);
    void _attack(float dt);
    void _healNeighbours(float dt);
    void _takeTileDamage(float dt);
    void _moveShots(float dt);
    // Changes state when it returns true: health, pathway, target, freezing and the timer are all
    // updated.
    bool _crossesBossThreshold(int amount);
    void _destroy();
    void _recordState();
    void _dealToElement(float damage);

    Battle* _battle;
    int _level;
    bool _boss;
    std::string _name;
    // For a boss this is its template's rank, not the -1 passed to the constructor.
    int _rank = 0;
    int _id = 0;
    // Must change together with _targetElement, as attacks and tile damage use the element while
    // healing compares pathways.
    int _pathway;
    Element* _targetElement = nullptr;
    float _position = 0.0f;
    int _wave;
    float _speed = 0.0f;
    int _baseHealth = 0;
    int _health = 0;
    int _damage = 0;
    // Random shift within 0.05 either way, so monsters of one kind don't all stop or hide at the
    // same spot.
    float _attackOffset = 0.0f;
    bool _started = false;
    bool _destroyed = false;
    // Ids of the effects now freezing the monster; empty means it can move.
    std::vector<int> _frozenBy;
    bool _attacking = false;
    // Fraction of damage not yet dealt to the element, used by melee and shots alike and reset
    // when an attack begins.
    float _attackCarry = 0.0f;
    // Oldest shot first; _moveShots relies on this order.
    std::vector<float> _attackingShotPositions;
    float _shotTimer = 0.0f;
    bool _camouflaged = false;
    bool _transformed = false;
    float _healingCarry = 0.0f;
    int _criticalHits = 0;
    // Indexed up to Battle::NUM_ELEMENTS, so the two sizes must agree.
    bool _visitedPathways[4] = {false, false, false, false};
    float _pathwayChangeTimer = 0.0f;
    // Stays -1 until an element is recorded.
    int _lastElementShot = -1;
    // Tile damage below one point, kept for the next tick.
    float _tileCarry = 0.0f;
};
