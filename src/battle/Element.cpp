// Element shots with pierce and critical draws, tiles, weakening, burning and health.
#include "battle/Element.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "battle/Battle.h"
#include "battle/BattleRandom.h"
#include "battle/Monster.h"
#include "battle/NameIndex.h"
#include "battle/StateHasher.h"
#include "player/Player.h"

namespace {

// The place here is the element's index, which is also passed to doForAllMonsters to select its
// pathway. Reordering would move elements to other pathways and change the replays' checksums.
const char* const ELEMENT_NAMES[] = {"ice", "nature", "fire", "stone"};
static_assert(std::size(ELEMENT_NAMES) == Battle::NUM_ELEMENTS);

// Builds the attribute key from its parts: "ice" and "_damage" give "element_ice_damage".
int readAttribute(const std::string& element, const char* suffix) {
    return Player::getInstance()->getAttributeValueAsInt("element_" + element + suffix);
}

}  // namespace

// The attributes are read once, so later profile changes do not reach a battle already built.
// _health copies _baseHealth, so _baseHealth must stay declared before it in the class.
Element::Element(Battle* battle, const std::string& name)
    : _battle(battle),
      _name(name),
      _index(nameToIndex(name)),
      _baseHealth(readAttribute(name, "_health")),
      _health(_baseHealth),
      _damage(readAttribute(name, "_damage")),
      _critChance(readAttribute(name, "_crit_chance")),
      _pierceChance(readAttribute(name, "_pierce_chance")),
      _tilesNumber(readAttribute(name, "_tiles_num")),
      _tilesDamage(readAttribute(name, "_tiles_damage")),
      _tilesCritChance(readAttribute(name, "_tiles_crit_chance")) {}

int Element::nameToIndex(const std::string& name) {
    return nameindex::indexOf(ELEMENT_NAMES, name);
}

std::string Element::indexToName(int index) {
    return nameindex::nameAt(ELEMENT_NAMES, index);
}

// In a synced battle the id and pierce count come from the caller and nothing is drawn. Otherwise
// both are chosen here, which may move the shared random sequence. Either way the shot joins the
// list and the battle's cooldown restarts.
void Element::_release(int shotId, int pierceCount) {
    Shot shot;
    if (_battle->isMultiplayerSynced()) {
        shot.id = shotId;
        shot.pierceCount = pierceCount;
    } else {
        shot.id = _shotCounter;
        _shotCounter = (_shotCounter + 1) % NUM_SHOT_IDS;
        shot.pierceCount = _drawPierceCount(_countMonstersOnPathway());
    }
    _shots.push_back(std::move(shot));
    _battle->_elementCooldown = _battle->getBaseElementCooldown();
    if (_battle->_isRecordingUpdates()) {
        BattleMultiplayerUpdatePackage::ShotData data;
        data.shotId = static_cast<uint8_t>(_shots.back().id);
        data.pierceCount = static_cast<uint8_t>(_shots.back().pierceCount);
        _battle->_getUpdatePackage().setElementShot(static_cast<uint8_t>(_index), data);
    }
}

int Element::_countMonstersOnPathway() const {
    int count = 0;
    _battle->doForAllMonsters([&count](Monster*) { ++count; }, true, true, _index);
    return count;
}

int Element::_drawPierceCount(int monstersOnPathway) const {
    // The number of lucky draws before the first failure, at most one more than there are monsters.
    int pierceCount = 0;
    // With two monsters the loop makes at most three draws, so the count ends between 0 and 3;
    // with none there is still one draw. The number of draws is part of the battle's random
    // sequence, so changing the loop's bound changes replays.
    while (pierceCount <= monstersOnPathway && BattleRandom::chance(_pierceChance)) {
        ++pierceCount;
    }
    return pierceCount;
}

void Element::_tick(float dt) {
    // Runs backwards so that erasing a shot does not make the loop skip another. A shot that
    // finishes stays in the list, marked done, until the next tick removes it.
    for (size_t i = _shots.size(); i-- > 0;) {
        if (_shots[i].done) {
            _shots.erase(_shots.begin() + static_cast<std::ptrdiff_t>(i));
            // A weakened shot is used up when it is removed, whether it hit something or flew off
            // the end.
            if (!_battle->isMultiplayerSynced() && _weakenedShots > 0) {
                --_weakenedShots;
            }
        } else {
            _shots[i].done = _moveShot(_shots[i], dt);
        }
    }
    if (!_battle->isMultiplayerSynced()) {
        _burn(dt);
    }
}

bool Element::_moveShot(Shot& shot, float dt) {
    shot.position += dt * SHOT_SPEED;
    // A synced shot with a target simply ends on reaching it, without going through _strike.
    if (_battle->isMultiplayerSynced() && shot.target != nullptr &&
        shot.position >= shot.target->getPosition()) {
        return true;
    }
    Monster* nearest = _findNearestMonster(shot);
    // Only one monster can be struck per tick, so a piercing shot that passes two at once reaches
    // the second on a later tick, unless it has already flown to the end.
    if (nearest != nullptr && shot.position >= nearest->getPosition()) {
        _strike(shot, nearest);
        if (shot.done) {
            return true;
        }
    }
    return shot.position >= 1.0f;
}

Monster* Element::_findNearestMonster(const Shot& shot) const {
    Monster* nearest = nullptr;
    _battle->doForAllMonsters(
        [&nearest, &shot](Monster* monster) {
            // Leaves out monsters that cannot be hit now and those this shot has already pierced;
            // without the last test a piercing shot would strike the same monster on every tick.
            if (monster->getPosition() > 1.0f || monster->isCamouflaged() ||
                monster->isChangingPathwayAsBoss() ||
                std::find(shot.hitMonsters.begin(), shot.hitMonsters.end(), monster) !=
                    shot.hitMonsters.end()) {
                return;
            }
            if (nearest == nullptr || monster->getPosition() < nearest->getPosition()) {
                nearest = monster;
            }
        },
        true, true, _index);
    return nearest;
}

void Element::_strike(Shot& shot, Monster* monster) {
    // A synced battle skips the draw and the damage but still counts pierced monsters below.
    if (!_battle->isMultiplayerSynced()) {
        int damage = _damage;
        if (BattleRandom::chance(_critChance)) {
            damage *= 2;
            monster->_criticalHits += 1;
        }
        if (_weakenedShots > 0) {
            damage = static_cast<int>(static_cast<float>(damage) * WEAKENED_DAMAGE_FACTOR);
        }
        // Set after this strike's damage has been worked out, so weakening starts with the next
        // strike. Hitting another such monster resets the count instead of adding to it.
        if (monster->getName() == "water" && !monster->isBoss()) {
            _weakenedShots = WEAKENED_SHOTS;
        }
        monster->_reduceHealth(damage);
    }
    // A pierce count of 2 lets the shot pass two monsters and stop at the third, so it strikes up
    // to pierceCount + 1.
    if (static_cast<int>(shot.hitMonsters.size()) < shot.pierceCount) {
        shot.hitMonsters.push_back(monster);
        return;
    }
    shot.done = true;
    if (_battle->_isRecordingUpdates()) {
        monster->_lastElementShot = shot.id;
        monster->_recordState();
    }
}

void Element::_burn(float dt) {
    if (_burnTime <= 0.0f) {
        return;
    }
    _burnTime -= dt;
    // Health is whole, so fractions are carried over. At 24 damage per second and ticks of 0.0625
    // s, the first tick adds 1.5, takes 1 and keeps 0.5; the second reaches 2.0 and takes 2.
    _burnCarry += dt * _burnDamage;
    const int whole = static_cast<int>(_burnCarry);
    if (whole >= 1) {
        _burnCarry -= static_cast<float>(whole);
        _reduceHealth(whole);
    }
    if (_burnTime <= 0.0f) {
        _burnTime = 0.0f;
    }
}

void Element::_reduceHealth(int amount) {
    _health = std::max(_health - amount, 0);
    // Destruction also clears weakening and burning, so _burn does nothing on later ticks.
    if (_health == 0) {
        _destroyed = true;
        _weakenedShots = 0;
        _burnTime = 0.0f;
    }
    if (_battle->_isRecordingUpdates()) {
        _battle->_getUpdatePackage().setElementHealth(static_cast<uint8_t>(_index), _health);
    }
}

void Element::_setHealth(int health) {
    // A value above full health ends at _baseHealth.
    _health = std::min(health, _baseHealth);
    if (_battle->_isRecordingUpdates()) {
        _battle->_getUpdatePackage().setElementHealth(static_cast<uint8_t>(_index), _health);
    }
}

float Element::_calculateTileDamage(float dt, float position) {
    // Beyond the last tile this returns before the critical draw, so distant monsters do not move
    // the random sequence.
    if (_battle->hasFinished() || position > POSITION + static_cast<float>(_tilesNumber) * TILE_WIDTH) {
        return 0.0f;
    }
    const float damage = dt * static_cast<float>(_tilesDamage);
    return BattleRandom::chance(_tilesCritChance) ? 2.0f * damage : damage;
}

// A new burn replaces the running one: time starts over, damage does not add up and the carried
// fraction is dropped.
void Element::_startBurning(float damagePerSecond) {
    _burnTime = BURN_TIME;
    _burnDamage = damagePerSecond;
    _burnCarry = 0.0f;
}

// Feeds the battle's checksum, so adding, removing or reordering fields changes the result for
// existing replays. Counts go in before the lists they describe, which keeps lists of different
// lengths apart. Monsters are hashed by id because their addresses differ between runs.
void Element::hashState(StateHasher& h) const {
    h.add(_index);
    h.add(_baseHealth);
    h.add(_health);
    h.add(_damage);
    h.add(_critChance);
    h.add(_pierceChance);
    h.add(_tilesNumber);
    h.add(_tilesDamage);
    h.add(_tilesCritChance);
    h.add(_shotCounter);
    h.add(_destroyed);
    h.add(_weakenedShots);
    h.add(_burnTime);
    h.add(_burnDamage);
    h.add(_burnCarry);
    h.addCount(_shots.size());
    for (const Shot& shot : _shots) {
        h.add(shot.id);
        h.add(shot.pierceCount);
        h.add(Monster::idOf(shot.target));
        h.add(shot.position);
        h.add(shot.done);
        h.addCount(shot.hitMonsters.size());
        for (const Monster* monster : shot.hitMonsters) {
            h.add(Monster::idOf(monster));
        }
    }
}
