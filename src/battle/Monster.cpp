// Monster creation, walking, attacking, special kinds, damage, boss pathway jumps and kill rewards.
#include "battle/Monster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/Battle.h"
#include "battle/BattleRandom.h"
#include "battle/Element.h"
#include "battle/StateHasher.h"
#include "engine/base/PortableUniform.h"
#include "engine/base/Variant.h"
#include "player/Player.h"
#include "vorn/storage/Storage.h"

namespace {

// Takes a monster from creation to its death and rewards. The constructor fixes kind, strength and
// start, then _tick walks it down from about 1 towards 0 until its element is in range and it
// attacks. Damage goes through _reduceHealth, which picks between a boss jump, a transformation
// and _destroy. Health is whole, so fractions of damage and healing wait in carry fields for later
// ticks. In a battle that is _multiplayerSynced the monster still moves and shoots, but it hurts
// no element, loses no battle and pays nothing.
const char* const BOSS_HEALTH_KEY = "boss_enemy_health";
// The order decides which boss a level gets: level 10 meets leggie, level 70 firebird, and level
// 80 starts over. _initBoss wraps with a literal 7, which must match the length of this list, and
// each entry must be a key of MONSTER_TEMPLATES or at() throws.
const char* const BOSS_KINDS[] = {"leggie", "pinkie", "splash", "spike", "atom", "water", "firebird"};

constexpr float SPEED_JITTER = 0.01f;
constexpr float ATTACK_OFFSET_RANGE = 0.05f;
constexpr float BOSS_DAMAGE_FACTOR = 3.5f;
constexpr float SPIKE_ATTACK_RANGE = 0.67f;
constexpr float ATOM_ATTACK_RANGE = 0.5f;
constexpr float CAMOUFLAGE_START = 0.67f;
constexpr float CAMOUFLAGE_END = 0.45f;
constexpr float BOSS_REENTRY_POSITION = 1.0f;

// Kinds named here stop where they come into range and hurt the element through shots. A
// transformed atom is called "atomsplitter", so it falls out of this group and fights hand to
// hand.
bool shootsFromDistance(const std::string& name) {
    return name == "spike" || name == "atom";
}

}  // namespace

Monster::Monster(Battle* battle, int rank, int level, int pathway, int wave)
    : _battle(battle), _level(level), _boss(rank == -1), _pathway(pathway), _wave(wave) {
    if (_boss) {
        _initBoss();
    } else {
        _setTemplateAttributes(_chooseTemplate(rank));
    }
    // Must follow the branch above, which sets the base health for both bosses and ordinary
    // monsters.
    _health = _baseHealth;
    // The battle's counter is read but not advanced here, so it has to move on before the next
    // monster is built or two would share an id.
    _id = _battle->_lastMonsterId + 1;
    _targetElement = _battle->getElement(pathway);
    _position = _boss ? BOSS_START_POSITION : 1.0f + BattleRandom::unit() * (MAX_START_POSITION - 1.0f);
    _attackOffset = (2.0f * BattleRandom::unit() - 1.0f) * ATTACK_OFFSET_RANGE;
    _started = _boss;
    _visitedPathways[pathway] = true;
}

// On level 12, whose debut is splash, a request for rank 3 always gives splash. On level 13 the
// same request draws between splash and "pinkie#2". Multiplayer battles skip the debut rule.
const MonsterTemplate& Monster::_chooseTemplate(int rank) const {
    // A kind's first level shows every monster of its rank as that kind.
    const std::string first = getFirstOccuringForLevel(_level);
    if (!_battle->isMultiplayer() && !first.empty() && MONSTER_TEMPLATES.at(first).rank == rank) {
        return MONSTER_TEMPLATES.at(first);
    }
    // The table has 12 rows, so 16 slots are enough; a table with more than 16 rows would need a
    // larger array.
    const MonsterTemplate* candidates[16];
    long count = 0;
    for (const auto& [key, monsterTemplate] : MONSTER_TEMPLATES) {
        if (monsterTemplate.firstLevel != -1 && monsterTemplate.firstLevel <= _level &&
            monsterTemplate.rank == rank) {
            candidates[count++] = &monsterTemplate;
        }
    }
    // Wave generation only asks for ranks that exist at the level, so count is never 0.
    return *candidates[lrand48() % count];
}

// Leaves _health alone, so callers set it afterwards. A leggie with health 20 and damage 10 gets
// 20 * 5^1.45 * 0.25, about 52 health, and 100 / 3, rounded to 33 damage, on level 10.
void Monster::_setTemplateAttributes(const MonsterTemplate& monsterTemplate) {
    _name = monsterTemplate.name;
    _rank = monsterTemplate.rank;
    _speed = monsterTemplate.speed + (2.0f * BattleRandom::unit() - 1.0f) * SPEED_JITTER;
    _baseHealth = static_cast<int>(lroundf(static_cast<float>(monsterTemplate.health) *
                                           powf(static_cast<float>(_level) * 0.5f, 1.45f) * 0.25f));
    _damage = static_cast<int>(lroundf(static_cast<float>(monsterTemplate.damage * _level) / 3.0f));
}

void Monster::_initBoss() {
    // Bosses come every tenth level; the wrap keeps the index inside the table for any level.
    const int kind = ((_level / Battle::BOSS_LEVEL_PERIOD - 1) % 7 + 7) % 7;
    const MonsterTemplate& monsterTemplate = MONSTER_TEMPLATES.at(BOSS_KINDS[kind]);
    _setTemplateAttributes(monsterTemplate);
    // A retry meets the same boss: its health is kept in the store until the level is won.
    _baseHealth = vorn::Storage::read(BOSS_HEALTH_KEY, engine::Variant(0)).asInt();
    // Zero means no boss health is stored yet. The value depends on the jittered speed and on the
    // elements' current strength, so it is written at once; otherwise each retry would compute a
    // different boss. Speed and name must already be set by _setTemplateAttributes.
    if (_baseHealth == 0) {
        _baseHealth = _computeBossHealth();
        vorn::Storage::write(BOSS_HEALTH_KEY, engine::Variant(_baseHealth));
    }
    _damage =
        static_cast<int>(lroundf(static_cast<float>(monsterTemplate.damage * _level) * BOSS_DAMAGE_FACTOR));
}

int Monster::_computeBossHealth() const {
    // Roughly what the player's elements and a tornado deal while the boss walks in.
    float health = _battle->_tornadoDamage;
    // Walking distance 1 at this speed, plus 2 extra units of time, divided by the cooldown: speed
    // 0.05 and a cooldown of 2 would give 22 / 2 = 11 hits from each element.
    const float hits = (1.0f / _speed + 2.0f) / _battle->_baseElementCooldown;
    for (int i = 0; i < Battle::NUM_ELEMENTS; ++i) {
        const Element* element = _battle->getElement(i);
        health +=
            hits * static_cast<float>(element->getDamage()) + static_cast<float>(element->getTilesDamage());
    }
    if (_name == "spike") {
        health *= 0.67f;
    } else if (_name == "atom") {
        health *= 0.75f;
    }
    return static_cast<int>(lroundf(health));
}

// A pending boss jump comes before walking and attacking, and freezing stops both. Tile damage and
// a sukkubus's healing go on while the monster is frozen.
void Monster::_tick(float dt) {
    if (!_destroyed) {
        if (_pathwayChangeTimer > 0.0f) {
            _pathwayChangeTimer -= dt;
            if (_pathwayChangeTimer <= 0.0f) {
                _pathwayChangeTimer = 0.0f;
                _position = BOSS_REENTRY_POSITION;
            }
        } else if (!_attacking && _frozenBy.empty()) {
            _walk(dt);
        } else if (_attacking && _frozenBy.empty()) {
            _attack(dt);
        }
        if (!_battle->_multiplayerSynced) {
            // During a jump the target element is already the new one while _position is still the
            // old one, so tiles would be checked at a place the boss has not entered.
            if (!isChangingPathwayAsBoss()) {
                _takeTileDamage(dt);
            }
            if (_name == "sukkubus") {
                _healNeighbours(dt);
            }
        }
    }
    // Runs for destroyed monsters too, so shots fired before death still reach the element.
    _moveShots(dt);
}

void Monster::_walk(float dt) {
    _position -= dt * _speed;
    // A standing element normally stops the monster at Element::POSITION, so getting to 0 means
    // that the element has fallen.
    if (_position <= 0.0f && !_battle->_multiplayerSynced && !_battle->hasFinished()) {
        _battle->_finish(BattleOutcome::Lost);
        return;
    }
    if (_name == "splash" && !_boss) {
        // The personal offset shifts both ends of the hidden stretch: with an offset of 0.05 a
        // splash vanishes at 0.72 and shows again at 0.50.
        if (!_camouflaged && _attackOffset + CAMOUFLAGE_END < _position &&
            _position <= _attackOffset + CAMOUFLAGE_START) {
            _camouflaged = true;
        } else if (_camouflaged && _position <= _attackOffset + CAMOUFLAGE_END) {
            _camouflaged = false;
        }
    }
    if (_targetElement->isDestroyed()) {
        return;
    }
    const bool distant = shootsFromDistance(_name);
    // The offset spreads out the shooters: a spike with -0.05 opens fire from 0.62, one with 0.05
    // from 0.72.
    const bool inRange = _position <= Element::POSITION ||
                         (_name == "spike" && _position <= _attackOffset + SPIKE_ATTACK_RANGE) ||
                         (_name == "atom" && _position <= _attackOffset + ATOM_ATTACK_RANGE);
    if (!inRange) {
        return;
    }
    if (distant) {
        // The first shot comes after half a delay, 0.225, and later ones after the full 0.45.
        _shotTimer = ATTACKING_SHOT_DELAY * 0.5f;
    } else {
        // Takes back the overshoot of the last step, so melee attackers stand exactly at the
        // element's position whatever dt was.
        _position = Element::POSITION;
    }
    _attacking = true;
    _attackCarry = 0.0f;
}

// A bomb deals its damage in one blow, shooters add a shot whose damage lands later in _moveShots,
// and the rest deal _damage per unit of time. With damage 33 and dt 0.016 a tick adds 0.528, so
// the second tick deals 1 and carries 0.056.
void Monster::_attack(float dt) {
    int damage = 0;
    if (_name == "bomb") {
        damage = _damage;
    } else if (shootsFromDistance(_name)) {
        _shotTimer -= dt;
        if (_shotTimer <= 0.0f) {
            _shotTimer = ATTACKING_SHOT_DELAY;
            _attackingShotPositions.push_back(_position);
        }
    } else {
        _attackCarry += dt * static_cast<float>(_damage);
        const int whole = static_cast<int>(_attackCarry);
        if (whole >= 1) {
            _attackCarry -= static_cast<float>(whole);
            damage = whole;
        }
    }
    if (_battle->_multiplayerSynced) {
        // The peer reports the damage; the mirror only notices that the element fell.
        if (_targetElement->isDestroyed()) {
            _attacking = false;
        }
        return;
    }
    if (damage > 0) {
        _targetElement->_reduceHealth(damage);
        if (_targetElement->isDestroyed()) {
            _attacking = false;
        }
        if (_name == "bomb") {
            // The bomb spends itself through the ordinary damage path, so its death is paid and
            // recorded like any other kill.
            _reduceHealth(_health);
        }
    }
}

void Monster::_takeTileDamage(float dt) {
    const float damage = _targetElement->_calculateTileDamage(dt, _position);
    if (damage <= 0.0f) {
        return;
    }
    _tileCarry += damage;
    const int whole = static_cast<int>(_tileCarry);
    if (whole >= 1) {
        _tileCarry -= static_cast<float>(whole);
        _reduceHealth(whole);
    }
}

void Monster::_healNeighbours(float dt) {
    _healingCarry += dt * static_cast<float>(_damage);
    const int whole = static_cast<int>(_healingCarry);
    if (whole < 1) {
        return;
    }
    // Taken off even when nobody nearby needs healing, so unused healing does not pile up. Each
    // neighbour gets the full amount; it is not shared out.
    _healingCarry -= static_cast<float>(whole);
    _battle->doForAllMonsters(
        [this, whole](Monster* other) {
            if (other == this || other->_boss || std::abs(other->_pathway - _pathway) > 1 ||
                std::fabs(other->_position - _position) > HEALING_RADIUS ||
                other->_health >= other->_baseHealth) {
                return;
            }
            other->_health += std::min(whole, other->_baseHealth - other->_health);
            // This health change bypasses _reduceHealth, which would otherwise have recorded it.
            if (_battle->_isRecordingUpdates()) {
                other->_recordState();
            }
        },
        true, true);
}

void Monster::_moveShots(float dt) {
    for (float& shot : _attackingShotPositions) {
        shot -= dt * ATTACKING_SHOT_SPEED;
    }
    // Shots move at one speed and new ones join at the back, so the front one is the oldest. At
    // most one is removed per tick. Over a fallen element it flies on until it is below 0.
    if (!_attackingShotPositions.empty() && _attackingShotPositions.front() <= Element::POSITION) {
        if (!_targetElement->isDestroyed()) {
            if (!_battle->_multiplayerSynced) {
                _dealToElement(static_cast<float>(_damage) * ATTACKING_SHOT_DELAY);
            }
            _attackingShotPositions.erase(_attackingShotPositions.begin());
        } else if (_attackingShotPositions.front() < 0.0f) {
            _attackingShotPositions.erase(_attackingShotPositions.begin());
        }
    }
    // Another monster may have brought the element down. Clearing the flag lets _walk take over on
    // the next tick.
    if (_targetElement->isDestroyed()) {
        _attacking = false;
    }
}

// A shot carries the damage of one whole delay, which keeps the rate at _damage per unit of time.
// A level 30 spike with damage 10 brings 4.5 per shot, so hits alternate between 4 and 5.
void Monster::_dealToElement(float damage) {
    _attackCarry += damage;
    const int whole = static_cast<int>(_attackCarry);
    if (whole >= 1) {
        _attackCarry -= static_cast<float>(whole);
        _targetElement->_reduceHealth(whole);
    }
}

// Stops a boss at 75, 50 and 25 percent of its base health and drops the rest of the hit. With
// base 400 and health 310, a hit of 250 leaves 300 and starts a jump. The strict comparison keeps
// 300 from triggering the same threshold again, and checking from the top keeps a big hit from
// skipping one.
bool Monster::_crossesBossThreshold(int amount) {
    for (int k = 3; k >= 1; --k) {
        const float threshold = static_cast<float>(k) * 0.25f * static_cast<float>(_baseHealth);
        if (static_cast<float>(_health) > threshold && static_cast<float>(_health - amount) <= threshold) {
            _health = static_cast<int>(threshold);
            _pathwayChangeTimer = CHANGING_PATHWAY_TIME_AS_BOSS;
            int freePathways[Battle::NUM_ELEMENTS];
            int count = 0;
            for (int pathway = 0; pathway < Battle::NUM_ELEMENTS; ++pathway) {
                if (!_visitedPathways[pathway]) {
                    freePathways[count++] = pathway;
                }
            }
            // Three thresholds and four pathways: a free pathway always exists.
            _pathway = freePathways[engine::portableUniformInt(_battle->_generalRandom, 0, count - 1)];
            _visitedPathways[_pathway] = true;
            _targetElement = _battle->getElement(_pathway);
            _attacking = false;
            // The jump shakes off every freeze. When those effects end later, _unfreeze finds no
            // entry and does nothing.
            _frozenBy.clear();
            _battle->_bossEscortPending = true;
            return true;
        }
    }
    return false;
}

void Monster::_reduceHealth(int amount) {
    if (!_boss || !_crossesBossThreshold(amount)) {
        _health = std::max(_health - amount, 0);
        // A monster is destroyed once; a later zero-damage replay must not pay it again.
        if (_health == 0 && !_destroyed) {
            // The first death of an ordinary atom pays nothing; it goes on as an atomsplitter,
            // whose new name leads the next death to _destroy.
            if (_name == "atom" && !_boss) {
                _transform();
            } else {
                _destroy();
            }
            // Cleared after _destroy, which still needs to know whether a firebird died while
            // attacking.
            _attacking = false;
        }
    }
    if (_battle->_isRecordingUpdates()) {
        _recordState();
    }
}

void Monster::_destroy() {
    const bool wasAttacking = _attacking;
    // Set before the wave is scanned below, so this monster already counts as destroyed when it is
    // the last one.
    _destroyed = true;
    _camouflaged = false;
    if (_battle->_multiplayerSynced) {
        return;
    }
    if (_name == "firebird" && wasAttacking && !_targetElement->isDestroyed()) {
        _targetElement->_startBurning(static_cast<float>(_damage) * Element::BURN_DAMAGE_FACTOR);
    }
    if (_battle->hasFinished()) {
        return;
    }
    _battle->_earnCoins(getNumCoinsForDestroying());
    _battle->_earnGems(getNumGemsForDestroying());
    const auto wave = _battle->_waves.find(_wave);
    bool waveCompleted = true;
    if (wave != _battle->_waves.end()) {
        for (const Monster* monster : wave->second) {
            // A boss blocks the bonus even when it is destroyed, so a wave that contains one never
            // pays for completion.
            if (!monster->_destroyed || monster->_boss) {
                waveCompleted = false;
                break;
            }
        }
    }
    if (waveCompleted) {
        _battle->_earnCoins(_battle->_getNumCoinsForCompletedWave());
    }
    // Reaching an achievement tier pays gems; they count as earned in this battle.
    const int achievementGems =
        Player::getInstance()->incrementAchievementStep(_name == "atomsplitter" ? "atom" : _name);
    if (achievementGems > 0) {
        _battle->_numEarnedGems += achievementGems;
    }
    _battle->_numDestroyedMonsters += 1;
}

// Keeps the atom's rank because the atomsplitter row has -1, which would make the kill worth 0
// coins instead of 4. Position and freezes carry over, while health starts full again.
void Monster::_transform() {
    const int rank = _rank;
    _setTemplateAttributes(MONSTER_TEMPLATES.at("atomsplitter"));
    _rank = rank;
    _health = _baseHealth;
    _transformed = true;
}

// Freezes are held by effect id, so overlapping effects do not cancel each other: with 3 and 5
// active, ending 3 leaves the monster frozen. Repeating an id changes nothing.
void Monster::_freeze(int effectId) {
    if (std::find(_frozenBy.begin(), _frozenBy.end(), effectId) != _frozenBy.end()) {
        return;
    }
    _frozenBy.push_back(effectId);
    if (_battle->_isRecordingUpdates()) {
        _recordState();
    }
}

void Monster::_unfreeze(int effectId) {
    const auto last = std::find(_frozenBy.rbegin(), _frozenBy.rend(), effectId);
    if (last == _frozenBy.rend()) {
        return;
    }
    // A reverse iterator's base() points one element past it, so stepping on first gives the
    // forward iterator to the entry that was found.
    _frozenBy.erase(std::next(last).base());
    if (_battle->_isRecordingUpdates()) {
        _recordState();
    }
}

void Monster::_recordState() {
    BattleMultiplayerUpdatePackage::MonsterState state;
    state.health = _health;
    // The mask turns -1, no element shot yet, into 255.
    state.lastElementShot = static_cast<uint8_t>(_lastElementShot & 0xFF);
    state.transformed = _transformed ? 1 : 0;
    state.frozen = _frozenBy.empty() ? 0 : 1;
    _battle->_getUpdatePackage().setMonsterState(static_cast<uint16_t>(_id), state);
}

void Monster::hashState(StateHasher& h) const {
    h.add(_level);
    h.add(_boss);
    h.add(_name);
    h.add(_rank);
    h.add(_id);
    h.add(_pathway);
    // The index stands in for the pointer, whose value would differ between two runs of the same
    // battle.
    h.add(_targetElement->getIndex());
    h.add(_position);
    h.add(_wave);
    h.add(_speed);
    h.add(_baseHealth);
    h.add(_health);
    h.add(_damage);
    h.add(_attackOffset);
    h.add(_started);
    h.add(_destroyed);
    // The length goes in before the entries, so ids cannot be confused with the values that
    // follow.
    h.addCount(_frozenBy.size());
    for (int effectId : _frozenBy) {
        h.add(effectId);
    }
    h.add(_attacking);
    h.add(_attackCarry);
    h.addCount(_attackingShotPositions.size());
    for (float shot : _attackingShotPositions) {
        h.add(shot);
    }
    h.add(_shotTimer);
    h.add(_camouflaged);
    h.add(_transformed);
    h.add(_healingCarry);
    h.add(_criticalHits);
    for (bool visited : _visitedPathways) {
        h.add(visited);
    }
    h.add(_pathwayChangeTimer);
    h.add(_lastElementShot);
    h.add(_tileCarry);
}
