// Tower targeting, homing shots, single and splash hits with critical draws.
#include "battle/Tower.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "battle/Battle.h"
#include "battle/BattleRandom.h"
#include "battle/Monster.h"
#include "battle/NameIndex.h"
#include "battle/StateHasher.h"
#include "player/Player.h"

namespace {

// Runs one tower's part of a battle tick: wait out the cooldown, pick a target, launch a shot,
// then move the shots in flight and deal damage on arrival. _tick drives this; _fire gathers the
// candidates that _chooseTarget consumes, and _shoot appends to the list that _tick walks
// afterwards. While the battle is multiplayer synced, shots still fly, but this code neither fires
// nor deals damage. Target choice, splash and critical hits draw from BattleRandom, so the order
// of the calls is part of the outcome.
const char* const TOWER_NAMES[] = {"blue", "violet"};
static_assert(std::size(TOWER_NAMES) == Battle::NUM_TOWERS);

bool isHittable(const Monster* monster) {
    return !monster->isDestroyed() && !monster->isCamouflaged() && !monster->isChangingPathwayAsBoss();
}

}  // namespace

Tower::Tower(Battle* battle, const std::string& name)
    : _battle(battle),
      _name(name),
      _index(nameToIndex(name)),
      _damage(Player::getInstance()->getAttributeValueAsInt("tower_" + name + "_damage")),
      _baseCooldown(Player::getInstance()->getAttributeValueAsFloat("tower_" + name + "_cooldown")),
      // Half a cooldown for "blue" so that the two towers fire out of step.
      _cooldown(name == "violet" ? _baseCooldown : _baseCooldown * 0.5f),
      _critChance(Player::getInstance()->getAttributeValueAsInt("tower_" + name + "_crit_chance")),
      _splashChance(Player::getInstance()->getAttributeValueAsInt("tower_" + name + "_splash_chance")) {}

int Tower::nameToIndex(const std::string& name) {
    return nameindex::indexOf(TOWER_NAMES, name);
}

std::string Tower::indexToName(int index) {
    return nameindex::nameAt(TOWER_NAMES, index);
}

void Tower::_tick(float dt) {
    if (!_battle->isMultiplayerSynced() && !_battle->hasFinished()) {
        _fire(dt);
    }
    // Walks backwards so that erasing a shot shifts only those already handled. A shot fired just
    // above is moved in this same tick.
    for (size_t i = _shots.size(); i-- > 0;) {
        Shot& shot = _shots[i];
        if (shot.done) {
            _shots.erase(_shots.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (_moveShot(shot, dt)) {
            if (!_battle->isMultiplayerSynced()) {
                _hit(shot);
            }
            // Snaps away any overshoot. The finished shot stays listed until the next tick erases
            // it, so its end position and splash flag can still be read.
            shot.position = shot.target->getPosition();
            shot.done = true;
        }
    }
}

void Tower::_fire(float dt) {
    _candidates.clear();
    _battle->doForAllMonsters(
        [this](Monster* monster) {
            if (monster->getPosition() > 0.0f && monster->getPosition() <= MAX_TARGET_POSITION &&
                !monster->isCamouflaged() && !monster->isChangingPathwayAsBoss()) {
                _candidates.push_back(monster);
            }
        },
        true, true);
    // The cooldown only runs while something is in reach.
    if (_candidates.empty()) {
        return;
    }
    _cooldown -= dt;
    if (_cooldown > 0.0f) {
        return;
    }
    Monster* target = _chooseTarget();
    if (target == nullptr) {
        // Every candidate was passed over: at zero the tower tries again on the next tick with a
        // monster in reach, not after a full cooldown.
        _cooldown = 0.0f;
        return;
    }
    _shoot(target);
    _cooldown = _baseCooldown;
    if (_battle->_isRecordingUpdates()) {
        _battle->_getUpdatePackage().setTowerShot(static_cast<uint8_t>(_index),
                                                  static_cast<uint16_t>(target->getId()));
    }
}

// With candidates at 0.3 and 0.5, the nearer is taken in 70 % of cases, the farther in 21 %, and
// none in 9 %. One at 0.15 is taken without a draw.
Monster* Tower::_chooseTarget() {
    // Nearest first; beyond the sure range each candidate is taken with a 70 % chance.
    while (!_candidates.empty()) {
        size_t nearest = 0;
        for (size_t i = 1; i < _candidates.size(); ++i) {
            if (_candidates[i]->getPosition() < _candidates[nearest]->getPosition()) {
                nearest = i;
            }
        }
        Monster* candidate = _candidates[nearest];
        if (candidate->getPosition() < SURE_TARGET_POSITION || BattleRandom::unit() <= TARGET_CHANCE) {
            return candidate;
        }
        _candidates.erase(_candidates.begin() + static_cast<std::ptrdiff_t>(nearest));
    }
    return nullptr;
}

void Tower::_shoot(Monster* target) {
    Shot shot;
    shot.position = 0.1f;
    shot.target = target;
    shot.pathway = target->getPathway();
    _shots.push_back(shot);
}

// Homes in from either side. A shot at 0.45 with its target at 0.5 and dt 0.1 moves to 0.55 and
// has arrived.
bool Tower::_moveShot(Shot& shot, float dt) const {
    const float targetPosition = shot.target->getPosition();
    if (targetPosition > shot.position) {
        shot.position += dt * SHOT_SPEED;
        return shot.position >= targetPosition;
    }
    shot.position -= dt * SHOT_SPEED;
    return shot.position <= targetPosition;
}

void Tower::_hit(Shot& shot) {
    if (!BattleRandom::chance(_splashChance)) {
        if (isHittable(shot.target)) {
            _hitOne(shot.target);
        }
        return;
    }
    shot.splash = true;
    // The splash centres on where the target is now but keeps the pathway from firing: pathway 2
    // reaches 1 to 3. The target gets no special treatment and must pass the same tests.
    const float center = shot.target->getPosition();
    _battle->doForAllMonsters(
        [this, &shot, center](Monster* monster) {
            if (std::abs(monster->getPathway() - shot.pathway) <= 1 &&
                std::fabs(center - monster->getPosition()) <= SPLASH_RADIUS && isHittable(monster)) {
                _hitOne(monster);
            }
        },
        true, true);
}

void Tower::_hitOne(Monster* monster) {
    int damage = _damage;
    // Drawn per monster, so one splash can mix normal and double damage.
    if (BattleRandom::chance(_critChance)) {
        damage *= 2;
        monster->_criticalHits += 1;
    }
    monster->_reduceHealth(damage);
}

void Tower::hashState(StateHasher& h) const {
    h.add(_index);
    h.add(_damage);
    h.add(_baseCooldown);
    h.add(_cooldown);
    h.add(_critChance);
    h.add(_splashChance);
    h.addCount(_shots.size());
    for (const Shot& shot : _shots) {
        h.add(shot.position);
        // The id stands in for the pointer, whose value can differ between runs.
        h.add(Monster::idOf(shot.target));
        h.add(shot.pathway);
        h.add(shot.splash);
        h.add(shot.done);
    }
}
