// Battle construction, the per-tick order of the simulation, spells at work, mana, the wave clock,
// rewards and the battle's state hash.
#include "battle/Battle.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "battle/NameIndex.h"
#include "battle/StateHasher.h"
#include "engine/base/PortableUniform.h"
#include "engine/base/RandomHelper.h"
#include "platform/PlatformBridge.h"
#include "player/AchievementData.h"
#include "player/Player.h"
#include "vorn/storage/Storage.h"

// Runs one battle from construction to reward. The constructor builds elements, towers and the
// first waves, start opens wave 0, and each tick then moves the pending shot, elements, towers,
// monsters, spells and wave clock on in that order. The mirror of an opponent's battle runs the
// same tick without cooldown, mana, spells or a verdict of its own. News for the scene goes
// through the single event flag, and the wave clock waits until that flag has been read. Rewards
// go straight to the player profile, and hashState condenses the simulation state for comparison.
bool Battle::_multiplayerInitiated = false;
// The constructor copies the flag and the seed, so both must be set before a two-player battle is
// created.
int Battle::_multiplayerRandomSeed = 0;
std::string Battle::_multiplayerOpponentName;
Battle::ReseedClock Battle::_reseedClock;

namespace {

// The order is fixed: _tickEffect switches on these positions, and the static_assert checks only
// the count. The names also form attribute keys such as "effect_frost_recharge_time".
const char* const EFFECT_NAMES[] = {"healing", "frost", "tornado"};
static_assert(std::size(EFFECT_NAMES) == Battle::NUM_EFFECTS);
const char* const BOSS_HEALTH_KEY = "boss_enemy_health";

// Level 1 and 2 open with monsters placed to teach firing before the random waves take over.
constexpr float GUIDED_FIRST_POSITION = 1.0f;
// Halfway between 1 and the farthest start position; a maximum of 3 would give 2.
constexpr float GUIDED_OTHER_POSITION = (Monster::MAX_START_POSITION - 1.0f) * 0.5f + 1.0f;

}  // namespace

// The opponent argument counts only while the two-player flag is set; a single-player battle is
// never a mirror.
Battle::Battle(int level, bool opponent)
    : _level(level),
      _multiplayer(_multiplayerInitiated),
      _multiplayerSynced(_multiplayerInitiated && opponent),
      // The general generator starts from the engine's, so seeding that one reproduces a whole battle.
      _generalRandom(engine::RandomHelper::randomInt<uint32_t>(0, UINT32_MAX)) {
    for (int i = 0; i < NUM_ELEMENTS; ++i) {
        _elements[i] = std::make_unique<Element>(this, Element::indexToName(i));
    }
    for (int i = 0; i < NUM_TOWERS; ++i) {
        _towers[i] = std::make_unique<Tower>(this, Tower::indexToName(i));
    }
    // The seed has to be in place before the waves are generated; a single-player battle keeps 0.
    if (_multiplayer) {
        _randomSeed = static_cast<uint32_t>(_multiplayerRandomSeed);
    }
    _generateMonsterWaves();
    // The guided opening rewrites monsters of wave 0 and points them at elements, so it must
    // follow both steps above.
    if (!_multiplayer && _level < 3) {
        _guideOpening();
    }
    _readAttributes();
    // Both battles of a two-player game share one player profile, so the mirror leaves this flag
    // alone.
    if (!_multiplayerSynced) {
        Player::getInstance()->setWonLastLevel(false);
    }
}

Battle::~Battle() = default;

// Needs level 1 or 2, because the level picks the row of the table.
void Battle::_guideOpening() {
    // Level 1 shows one monster on "nature"; level 2 one on "fire" and one on "stone".
    const int guidedPathways[2][2] = {{1, -1}, {2, 3}};
    std::vector<Monster*>& wave = _waves.at(0);
    for (size_t i = 0; i < wave.size(); ++i) {
        Monster* monster = wave[i];
        // Only the first two monsters can be guided, and -1 means not guided. On level 1, monster
        // 0 goes to pathway 1, while the others keep their generated pathway and start at the
        // farther position.
        const int pathway = i < 2 ? guidedPathways[_level - 1][i] : -1;
        if (pathway == -1) {
            monster->_position = GUIDED_OTHER_POSITION;
            continue;
        }
        monster->_position = GUIDED_FIRST_POSITION;
        monster->_pathway = pathway;
        // Pathways and elements share their indexes, so the target has to change together with the
        // pathway.
        monster->_targetElement = _elements[pathway].get();
        // The start pathway is the only one a monster has visited.
        std::fill(std::begin(monster->_visitedPathways), std::end(monster->_visitedPathways), false);
        monster->_visitedPathways[pathway] = true;
    }
}

void Battle::_readAttributes() {
    Player* player = Player::getInstance();
    _baseElementCooldown = player->getAttributeValueAsFloat("elements_cooldown");
    // Shots and spells start ready: the remaining times begin at 0 and only the base times come
    // from the profile.
    _elementCooldown = 0.0f;
    _tornadoDamage = player->getAttributeValueAsFloat("effect_tornado_damage");
    _healingRate = player->getAttributeValueAsInt("effect_healing_healingrate");
    _frostTime = player->getAttributeValueAsFloat("effect_frost_frosttime");
    for (int i = 0; i < NUM_EFFECTS; ++i) {
        const std::string prefix = std::string("effect_") + EFFECT_NAMES[i];
        _effectBaseRechargeTime[i] = player->getAttributeValueAsFloat(prefix + "_recharge_time");
        _effectRechargeTime[i] = 0.0f;
        _effectManaCosts[i] = player->getAttributeValueAsInt(prefix + "_mana_costs");
    }
}

// A negative result stands for an unknown name; the getters below turn it into null or 0.
int Battle::effectNameToIndex(const std::string& name) {
    return nameindex::indexOf(EFFECT_NAMES, name);
}

std::string Battle::effectIndexToName(int index) {
    return nameindex::nameAt(EFFECT_NAMES, index);
}

Element* Battle::getElement(const std::string& name) const {
    const int index = Element::nameToIndex(name);
    return index < 0 ? nullptr : _elements[index].get();
}

Tower* Battle::getTower(const std::string& name) const {
    const int index = Tower::nameToIndex(name);
    return index < 0 ? nullptr : _towers[index].get();
}

float Battle::getEffectBaseRechargeTime(const std::string& name) const {
    const int index = effectNameToIndex(name);
    return index < 0 ? 0.0f : _effectBaseRechargeTime[index];
}

// Time left until the spell is ready. 0 means ready, and an unknown name gives 0 as well.
float Battle::getEffectRechargeTime(const std::string& name) const {
    const int index = effectNameToIndex(name);
    return index < 0 ? 0.0f : _effectRechargeTime[index];
}

int Battle::getEffectManaCosts(const std::string& name) const {
    const int index = effectNameToIndex(name);
    return index < 0 ? 0 : _effectManaCosts[index];
}

Monster* Battle::getMonsterById(int id) const {
    const auto found = _monstersById.find(id);
    return found == _monstersById.end() ? nullptr : found->second;
}

// There is one slot and no queue: a later event replaces an unread one, and reading frees the slot
// so that the wave clock can go on.
int Battle::readEventFlag() {
    const int flag = _eventFlag;
    _eventFlag = EVENT_NONE;
    return flag;
}

// Until this sets wave 0, hasStarted is false and tick returns without doing anything.
void Battle::start() {
    _currentWave = 0;
    _startCurrentWave();
}

void Battle::_startCurrentWave() {
    for (Monster* monster : _waves[_currentWave]) {
        monster->_started = true;
    }
    _eventFlag = EVENT_WAVE_STARTED;
}

void Battle::tick(float dt) {
    if (!hasStarted()) {
        return;
    }
    // This scope must live until the tick returns, since its lifetime marks what the recording
    // counts as the battle's own work.
    const BattleRecorder::Scope recorded = _recorder ? _recorder->tick(dt) : BattleRecorder::Scope(nullptr);
    _elapsedTime += dt;
    _releasePendingShot(dt);
    if (!_multiplayerSynced && _elementCooldown > 0.0f) {
        _elementCooldown -= dt;
        if (_elementCooldown <= 0.0f) {
            _elementCooldown = 0.0f;
        }
    }
    // The package is emptied here and not in the fetch, because the fetch hands out a reference
    // the caller still has to read. Without a fetch the records stay for a later one.
    if (_isRecordingUpdates() && _packageFetched) {
        _updatePackage.clear();
        _packageFetched = false;
    }
    for (auto& element : _elements) {
        element->_tick(dt);
    }
    for (auto& tower : _towers) {
        tower->_tick(dt);
    }
    int aliveMonsters = 0;
    bool bossVisited = false;
    // Destroyed monsters are visited too, so a boss that has been killed still counts as having
    // appeared. The alive count is taken after each monster's own tick, so one that dies in this
    // tick is already left out.
    doForAllMonsters(
        [&aliveMonsters, &bossVisited, dt](Monster* monster) {
            monster->_tick(dt);
            aliveMonsters += monster->isDestroyed() ? 0 : 1;
            bossVisited = bossVisited || monster->isBoss();
        },
        true, false);
    if (!_multiplayerSynced) {
        if (!hasFinished()) {
            if (!_multiplayer && aliveMonsters == 0 && _currentWave == LAST_WAVE) {
                // Every tenth level needs its boss beaten as well. Level 7 is won once the last
                // wave is dead; on level 10 that moment brings the boss, and the win comes when no
                // monster is alive after it.
                if (_level % BOSS_LEVEL_PERIOD != 0 || bossVisited) {
                    _finish(BattleOutcome::Won);
                    return;
                }
                _spawnBoss();
            }
            _rechargeAndRegenerate(dt);
        }
        // Running spells go on after the battle has finished, unlike recharge and mana.
        _tickEffects(dt);
    }
    // An unread event holds the next wave back, so the clock cannot overwrite it. No time is lost,
    // because the due wave is worked out from the total elapsed time.
    if (_eventFlag == EVENT_NONE) {
        _advanceWaveClock();
    }
}

void Battle::_rechargeAndRegenerate(float dt) {
    for (float& recharge : _effectRechargeTime) {
        if (recharge > 0.0f) {
            recharge -= dt;
            if (recharge <= 0.0f) {
                recharge = 0.0f;
            }
        }
    }
    if (_mana < MAX_MANA) {
        // At most one point returns per tick and overshoot is dropped: with 0.01 left and a dt of
        // 0.05, the next wait is again the full MANA_INCREASE_TIME.
        _manaTimer -= dt;
        if (_manaTimer <= 0.0f) {
            _mana += 1;
            // The timer rests at 0 while mana is full, so the first point after a spell returns at once.
            _manaTimer = _mana == MAX_MANA ? 0.0f : MANA_INCREASE_TIME;
        }
    }
}

// Enters the monster in all three tables. Growth of the owning vector moves only the unique
// pointers, so the raw pointers in the wave and id tables stay valid.
Monster* Battle::_addMonster(int rank, int pathway, int wave) {
    _monsters.push_back(std::make_unique<Monster>(this, rank, _level, pathway, wave));
    Monster* monster = _monsters.back().get();
    _lastMonsterId = monster->getId();
    _waves[wave].push_back(monster);
    _monstersById[monster->getId()] = monster;
    return monster;
}

// Rank -1 asks for a boss. The tick calls this only in the last wave, which is where
// _spawnBossEscorts looks for it.
void Battle::_spawnBoss() {
    _addMonster(-1, engine::portableUniformInt(_generalRandom, 0, NUM_ELEMENTS - 1), _currentWave);
    _eventFlag = EVENT_BOSS_APPEARED;
}

void Battle::_spawnBossEscorts() {
    int bossPathway = -1;
    for (const Monster* monster : _waves[LAST_WAVE]) {
        if (monster->isBoss()) {
            bossPathway = monster->getPathway();
            break;
        }
    }
    const int maxRank = Monster::getMaxRankForLevel(_level);
    // One escort for each pathway without the boss: a boss on 2 gives escorts on 0, 1 and 3. They
    // are started at once because their wave is already running.
    for (int pathway = 0; pathway < NUM_ELEMENTS; ++pathway) {
        if (pathway != bossPathway) {
            const int escortRank = engine::portableUniformInt(_generalRandom, 1, maxRank);
            _addMonster(escortRank, pathway, LAST_WAVE)->_started = true;
        }
    }
    _bossEscortPending = false;
    _eventFlag = EVENT_BOSS_ESCORTS_APPEARED;
}

void Battle::_advanceWaveClock() {
    // WAVE_TIME is 60 / 10 = 6 seconds, so 13 seconds give wave 2. If the clock is several waves
    // ahead, each call still starts only one.
    const int clockWave = static_cast<int>(_elapsedTime / WAVE_TIME);
    if (!_multiplayer) {
        if (_currentWave < LAST_WAVE && clockWave > _currentWave) {
            _currentWave += 1;
            _startCurrentWave();
        }
        if (_currentWave == LAST_WAVE && _bossEscortPending) {
            _spawnBossEscorts();
        }
        return;
    }
    if (!hasFinished() && clockWave > _currentWave) {
        _currentWave += 1;
        // Two-player battles run past LAST_WAVE and generate as they go. A mirror may already have
        // generated ahead while syncing, hence the check. Generation comes before the start, which
        // marks only monsters already in the wave.
        if (_lastGeneratedWave < _currentWave) {
            _generateMonsterWaves();
        }
        _startCurrentWave();
    }
}

void Battle::_tickEffects(float dt) {
    // Walks backwards so that erasing an entry does not shift those still to be visited.
    for (size_t i = _runningEffects.size(); i-- > 0;) {
        BattleEffect& effect = *_runningEffects[i];
        effect.elapsed += dt;
        if (_tickEffect(effect, dt)) {
            _runningEffects.erase(_runningEffects.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Returns true when the spell is over and can be removed, which for healing is after one tick and
// for an unknown name at once.
bool Battle::_tickEffect(BattleEffect& effect, float dt) {
    switch (effectNameToIndex(effect.name)) {
        case 0:
            _heal(effect);
            return true;
        case 1:
            // Repeated every tick, so monsters that come into reach later freeze too.
            _freezeAround(effect);
            if (effect.elapsed >= _frostTime) {
                _unfreezeAll(effect);
                return true;
            }
            return false;
        case 2:
            _blowTornado(effect, dt);
            return effect.elapsed >= EFFECT_TORNADO_DURATION;
        default:
            return true;
    }
}

void Battle::_heal(const BattleEffect& effect) {
    // Healing works only when cast close to the line of elements, not out among the monsters.
    if (std::fabs(effect.position - Element::POSITION) > EFFECT_RADIUS) {
        return;
    }
    for (auto& element : _elements) {
        // Covers the pathway and its direct neighbours; a destroyed element is not revived.
        if (std::abs(element->getIndex() - effect.pathway) > 1 || element->isDestroyed()) {
            continue;
        }
        // The rate is a percentage of base health, not of what is left: 40 of 200 at rate 25 gives
        // 40 + 50 = 90. Fractions are cut off.
        const float healed =
            static_cast<float>(element->getHealth()) +
            static_cast<float>(_healingRate) / 100.0f * static_cast<float>(element->getBaseHealth());
        element->_setHealth(static_cast<int>(healed));
    }
}

namespace {

// Frost and tornado reach one pathway to either side and EFFECT_RADIUS along x.
bool isInEffectReach(const BattleEffect& effect, const Monster* monster) {
    return std::abs(monster->getPathway() - effect.pathway) <= 1 &&
           std::fabs(effect.position - monster->getPosition()) <= Battle::EFFECT_RADIUS;
}

}  // namespace

void Battle::_freezeAround(const BattleEffect& effect) {
    doForAllMonsters(
        [&effect](Monster* monster) {
            if (isInEffectReach(effect, monster)) {
                monster->_freeze(effect.id);
            }
        },
        true, true);
}

void Battle::_unfreezeAll(const BattleEffect& effect) {
    // Reaches every started living monster, wherever it is, since one may have left the frost's
    // reach after freezing. The id names the frost that ends.
    doForAllMonsters([&effect](Monster* monster) { monster->_unfreeze(effect.id); }, true, true);
}

void Battle::_blowTornado(BattleEffect& effect, float dt) {
    // Spreads the damage evenly over the duration. Health is whole, so fractions wait in carry:
    // damage 30 at a dt of 0.02 gives 0.4, then 0.8, then 1.2, which hits for 1 and keeps 0.2.
    const float value = dt * _tornadoDamage / EFFECT_TORNADO_DURATION + effect.carry;
    const int whole = static_cast<int>(value);
    if (whole < 1) {
        effect.carry = value;
        return;
    }
    effect.carry = value - static_cast<float>(whole);
    doForAllMonsters(
        [&effect, whole](Monster* monster) {
            // The points are spent for this tick even on monsters spared here, so leaving
            // camouflage later brings no saved-up damage.
            if (isInEffectReach(effect, monster) && !monster->isCamouflaged() &&
                !monster->isChangingPathwayAsBoss()) {
                monster->_reduceHealth(whole);
            }
        },
        true, true);
}

void Battle::setRecording(BattleReplay* replay) {
    // The replay remains the caller's and must outlive the recording; the battle owns only the
    // recorder.
    _recorder = replay ? std::make_unique<BattleRecorder>(*replay) : nullptr;
}

void Battle::notePause(bool paused) {
    // The result is kept in a variable because a discarded scope would end before the function
    // does.
    const auto recorded =
        _recordInput(paused ? BattleReplay::InputKind::PAUSE : BattleReplay::InputKind::RESUME);
}

void Battle::noteSpeed(int ticksPerFrame) {
    const auto recorded = _recordInput(BattleReplay::InputKind::SPEED, ticksPerFrame);
}

void Battle::meetKind(const std::string& kind) {
    const auto& kinds = AchievementData::MONSTER_KINDS;
    const auto known = std::find(kinds.begin(), kinds.end(), kind);
    // Unknown kinds leave before anything is recorded. A recording stores the position in
    // MONSTER_KINDS, so reordering that list changes what older recordings mean.
    if (known == kinds.end()) return;
    const auto recorded =
        _recordInput(BattleReplay::InputKind::KIND_MET, static_cast<int>(known - kinds.begin()));
    Player* player = Player::getInstance();
    // Step -1 means not met yet; a later meeting leaves the progress as it is.
    if (player->getAchievementStep(kind) == -1) player->setAchievementStep(kind, 0);
}

// The next tick may empty the package, so the caller has to use the reference before then.
const BattleMultiplayerUpdatePackage& Battle::fetchMultiplayerUpdatePackage() {
    _packageFetched = true;
    return _updatePackage;
}

void Battle::multiplayerFinish(bool connectionLost) {
    _finish(connectionLost ? BattleOutcome::ConnectionLost : BattleOutcome::Won);
}

void Battle::_earnCoins(int amount) {
    if (amount <= 0) {
        return;
    }
    Player* player = Player::getInstance();
    player->setNumCoins(player->getNumCoins() + amount);
    // Kept apart from the profile's balance, as the total this battle has earned.
    _numEarnedCoins += amount;
}

void Battle::_earnGems(int amount) {
    if (amount <= 0) {
        return;
    }
    Player* player = Player::getInstance();
    player->setNumGems(player->getNumGems() + amount);
    _numEarnedGems += amount;
}

int Battle::_getNumCoinsForCompletedWave() const {
    return _getNumMonstersPerWave(_level) + _getTotalRankPerWave(_level);
}

int Battle::_getNumCoinsForCompletedBattle(bool won) const {
    int percentSum = 0;
    for (const auto& element : _elements) {
        // Each element's percentage is rounded up, so a last point of health still counts. Four
        // full elements sum to 400, worth 40 coins on top of ten per monster in a won battle, or
        // 20 coins otherwise.
        percentSum = static_cast<int>(static_cast<float>(percentSum) +
                                      std::ceil(static_cast<float>(element->getHealth()) * 100.0f /
                                                static_cast<float>(element->getBaseHealth())));
    }
    return won ? _getNumMonstersPerWave(_level) * 10 + percentSum / 10 : percentSum / 20;
}

// Rewards are paid on every call, so a battle must be finished only once. The finish event
// replaces any unread one.
void Battle::_finish(BattleOutcome outcome) {
    _outcome = outcome;
    _eventFlag = EVENT_FINISHED;
    _earnCoins(_getNumCoinsForCompletedBattle(outcome == BattleOutcome::Won));
    // A lost battle or connection has earned its coins by now; gems and progress are for wins
    // only.
    if (outcome != BattleOutcome::Won) return;
    Player* player = Player::getInstance();
    if (_multiplayer) {
        _earnGems(2);
        // Counted before the uploads, so that they include this win.
        player->setNumWonMultiplayerBattles(player->getNumWonMultiplayerBattles() + 1);
        PlatformBridge::uploadAchievement("first_mp_game", 1);
        PlatformBridge::uploadAchievement("25_mp_games", player->getNumWonMultiplayerBattles());
        PlatformBridge::uploadAchievement("100_mp_games", player->getNumWonMultiplayerBattles());
    } else {
        _earnGems(1);
        player->setMaxLevel(player->getMaxLevel() + 1);
        player->setWonLastLevel(true);
        // The next boss recomputes its health from the upgraded elements.
        vorn::Storage::clear(BOSS_HEALTH_KEY);
        PlatformBridge::trackTuneLevelAchievedEvent(player->getMaxLevel());
    }
}

// The order and choice of values define the checksum: adding, dropping or moving one changes it
// for the same battle. Counts go in ahead of lists so that neighbouring lists cannot run into each
// other.
void Battle::hashState(StateHasher& h) const {
    h.add(_level);
    h.add(_multiplayer);
    h.add(_multiplayerSynced);
    h.add(_randomSeed);
    for (const auto& element : _elements) element->hashState(h);
    for (const auto& tower : _towers) tower->hashState(h);
    // Every monster ever created, pruned ones included, in creation order.
    h.addCount(_monsters.size());
    for (const auto& monster : _monsters) monster->hashState(h);
    h.addCount(_waves.size());
    for (const auto& [key, monsters] : _waves) {
        h.add(key);
        h.addCount(monsters.size());
        // Ids stand in for the pointers, whose addresses differ from run to run.
        for (const Monster* monster : monsters) h.add(Monster::idOf(monster));
    }
    h.add(_lastMonsterId);
    // The size is enough: the monsters are hashed above, and an unordered map has no dependable
    // order to walk.
    h.addCount(_monstersById.size());
    h.add(_baseElementCooldown);
    h.add(_elementCooldown);
    h.add(_tornadoDamage);
    h.add(_healingRate);
    h.add(_frostTime);
    for (int i = 0; i < NUM_EFFECTS; ++i) {
        h.add(_effectBaseRechargeTime[i]);
        h.add(_effectRechargeTime[i]);
        h.add(_effectManaCosts[i]);
    }
    h.addCount(_runningEffects.size());
    for (const auto& effect : _runningEffects) effect->hashState(h);
    h.add(_effectCounter);
    // Hashed only while a shot waits, so that states without one keep their recorded checksums.
    if (_pendingShotPathway != -1) {
        h.add(_pendingShotPathway);
        h.add(_pendingShotTime);
    }
    h.add(_elapsedTime);
    h.add(_currentWave);
    h.add(_lastGeneratedWave);
    h.add(_mana);
    h.add(_manaTimer);
    h.add(_bossEscortPending);
    h.add(_eventFlag);
    // Only whether the battle is over goes in, not how it ended.
    h.add(hasFinished());
    h.add(_numDestroyedMonsters);
    h.add(_numEarnedCoins);
    h.add(_numEarnedGems);
    const std::vector<uint8_t> package = _updatePackage.serialize();
    h.addCount(package.size());
    h.bytes(package.data(), package.size());
    h.add(_packageFetched);
}
