// The engine-independent model of one battle: elements, towers, monsters, spells, waves and rewards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/BattleEffect.h"
#include "battle/BattleInput.h"
#include "battle/BattleMultiplayerUpdatePackage.h"
#include "battle/BattleOutcome.h"
#include "battle/BattleRecorder.h"
#include "battle/BattleReplay.h"
#include "battle/Element.h"
#include "battle/Monster.h"
#include "battle/Tower.h"

// The battle scene owns one Battle (two in a two-player game: its own and a mirror of the opponent's),
// advances it once per frame with tick(dt), polls its event flag and hands it the player's inputs
// (BattleInput), which the battle checks itself. The battle never sees the scene graph; its only
// outside partners are the player profile and the store.
class Battle {
public:
    static constexpr int NUM_WAVES = 10;
    static constexpr float TOTAL_TIME = 60.0f;
    static constexpr int NUM_WAVES_PER_LEVEL_MULTIPLAYER = 2;
    static constexpr float TIME_PER_LEVEL_MULTIPLAYER = 12.0f;
    static constexpr float MANA_INCREASE_TIME = 2.0f;
    static constexpr int MANA_REFILL_COSTS = 1;
    static constexpr float EFFECT_TORNADO_DURATION = 1.5f;
    static constexpr float EFFECT_RADIUS = 0.12f;
    // From the tap to the moment the shot leaves the element (the view plays the attack meanwhile).
    static constexpr float SHOT_DELAY = 0.15f;

    static constexpr int NUM_ELEMENTS = 4;
    static constexpr int NUM_TOWERS = 2;
    static constexpr int NUM_EFFECTS = 3;
    static constexpr int MAX_MANA = 100;
    static constexpr float WAVE_TIME = TOTAL_TIME / NUM_WAVES;
    static constexpr int LAST_WAVE = NUM_WAVES - 1;
    static constexpr int BOSS_LEVEL_PERIOD = 10;

    // What the scene should react to; read and cleared by readEventFlag(). How a finished battle
    // ended is its outcome (getOutcome).
    static constexpr int EVENT_NONE = 0;
    static constexpr int EVENT_WAVE_STARTED = 1;
    static constexpr int EVENT_BOSS_APPEARED = 2;
    static constexpr int EVENT_BOSS_ESCORTS_APPEARED = 3;
    static constexpr int EVENT_FINISHED = 4;

    // opponent builds the mirror of the opponent's battle in a two-player game.
    Battle(int level, bool opponent);
    ~Battle();
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    static int effectNameToIndex(const std::string& name);
    static std::string effectIndexToName(int index);

    static void setMultiplayerInitiated(bool initiated) { _multiplayerInitiated = initiated; }
    static bool isMultiplayerInitiated() { return _multiplayerInitiated; }
    static void setMultiplayerRandomSeed(int seed) { _multiplayerRandomSeed = seed; }
    static int getMultiplayerRandomSeed() { return _multiplayerRandomSeed; }
    static void setMultiplayerOpponentName(const std::string& name) { _multiplayerOpponentName = name; }
    static const std::string& getMultiplayerOpponentName() { return _multiplayerOpponentName; }
    // Seconds since the epoch; a two-player battle reseeds the shared generator from it after wave
    // generation. The game reads the wall clock; a simulator sets a clock of its own (null: the wall
    // clock again) so that a whole match repeats.
    using ReseedClock = std::function<long()>;
    static void setReseedClock(ReseedClock clock) { _reseedClock = std::move(clock); }
    static const ReseedClock& getReseedClock() { return _reseedClock; }

    void start();
    void tick(float dt);
    // From then on every tick and player input is appended to the replay (null stops recording).
    void setRecording(BattleReplay* replay);
    // The scene tells a recording when it stops and resumes the battle's clock.
    void notePause(bool paused);
    // The scene tells a recording how many ticks it runs a frame (fast-forward runs two).
    void noteSpeed(int ticksPerFrame);
    // The player has met a monster kind for the first time: its achievement counts from now on.
    void meetKind(const std::string& kind);

    // Whether the battle would take the input now, and if not, why.
    BattleInput::Refusal check(const BattleInput::Shoot& input) const;
    BattleInput::Refusal check(const BattleInput::CastSpell& input) const;
    BattleInput::Refusal check(const BattleInput::RefillMana& input) const;
    // Takes the input when check accepts it (recorded in the replay, and the spell in the update
    // package); otherwise changes nothing. An accepted shot leaves SHOT_DELAY later, in tick.
    BattleInput::Refusal apply(const BattleInput::Shoot& input);
    BattleInput::Refusal apply(const BattleInput::CastSpell& input);
    BattleInput::Refusal apply(const BattleInput::RefillMana& input);
    // The pathway whose shot waits for its delay, or -1.
    int getPendingShotPathway() const { return _pendingShotPathway; }

    template <typename Fn>
    void doForAllElements(Fn&& fn) {
        for (auto& element : _elements) {
            fn(element.get());
        }
    }

    template <typename Fn>
    void doForAllTowers(Fn&& fn) {
        for (auto& tower : _towers) {
            fn(tower.get());
        }
    }

    // Visits the waves in ascending order. Within a wave only the monsters present when the walk reached
    // it are visited, so fn may append monsters (bosses, escorts) without disturbing the walk.
    template <typename Fn>
    void doForAllMonsters(Fn&& fn, bool onlyStarted, bool onlyAlive, int pathway = -1) {
        for (auto& [wave, monsters] : _waves) {
            const size_t count = monsters.size();
            for (size_t i = 0; i < count; ++i) {
                Monster* monster = monsters[i];
                if ((onlyStarted && !monster->hasStarted()) || (onlyAlive && monster->isDestroyed()) ||
                    (pathway != -1 && monster->getPathway() != pathway)) {
                    continue;
                }
                fn(monster);
            }
        }
    }

    int getLevel() const { return _level; }
    Element* getElement(const std::string& name) const;
    Element* getElement(int index) const { return _elements[index].get(); }
    Tower* getTower(const std::string& name) const;
    Tower* getTower(int index) const { return _towers[index].get(); }
    int getNumDestroyedMonsters() const { return _numDestroyedMonsters; }
    int getNumEarnedCoins() const { return _numEarnedCoins; }
    int getNumEarnedGems() const { return _numEarnedGems; }
    bool hasStarted() const { return _currentWave >= 0; }
    bool hasFinished() const { return _outcome != BattleOutcome::Running; }
    BattleOutcome getOutcome() const { return _outcome; }
    float getTotalTime() const { return TOTAL_TIME; }
    float getElapsedTime() const { return _elapsedTime; }
    float getBaseElementCooldown() const { return _baseElementCooldown; }
    float getElementCooldown() const { return _elementCooldown; }
    float getEffectBaseRechargeTime(const std::string& name) const;
    float getEffectRechargeTime(const std::string& name) const;
    int getMana() const { return _mana; }
    int getEffectManaCosts(const std::string& name) const;
    float getTornadoDamage() const { return _tornadoDamage; }
    int getHealingRate() const { return _healingRate; }
    float getFrostTime() const { return _frostTime; }
    const std::vector<Monster*>& getMonstersOfCurrentWave() const { return _waves.at(_currentWave); }
    // Wave index to its monsters in generation order.
    const std::map<int, std::vector<Monster*>>& getWaves() const { return _waves; }
    int getLastGeneratedWave() const { return _lastGeneratedWave; }
    const std::vector<std::unique_ptr<BattleEffect>>& getRunningEffects() const { return _runningEffects; }
    int getCurrentWave() const { return _currentWave; }
    int getLastMonsterId() const { return _lastMonsterId; }
    // Null for an unknown id, id 0 included.
    Monster* getMonsterById(int id) const;
    bool isMultiplayer() const { return _multiplayer; }
    bool isMultiplayerSynced() const { return _multiplayerSynced; }
    int readEventFlag();

    // The engine's general generator as this battle uses it (boss pathways, escort ranks); tests and
    // tools seed it for reproducible runs.
    std::mt19937& getGeneralRandom() { return _generalRandom; }
    const std::mt19937& getGeneralRandom() const { return _generalRandom; }

    const BattleMultiplayerUpdatePackage& fetchMultiplayerUpdatePackage();
    // Mirror battle only: replays the peer's package. A record naming a monster not generated yet
    // generates waves ahead of the mirror's clock, at most MAX_SYNC_STEPS_AHEAD steps.
    void multiplayerSync(const BattleMultiplayerUpdatePackage& package);
    void multiplayerFinish(bool connectionLost);
    static constexpr int MAX_SYNC_STEPS_AHEAD = 3;

    // Used by elements, towers and monsters.
    void _earnCoins(int amount);
    void _earnGems(int amount);
    void _finish(BattleOutcome outcome);
    int _getNumCoinsForCompletedWave() const;
    int _getNumCoinsForCompletedBattle(bool won) const;
    // Records an input when recording; the returned scope ends where the battle's own work for it ends.
    BattleRecorder::Scope _recordInput(BattleReplay::InputKind kind, int index = 0, int pathway = 0,
                                       float position = 0.0f);
    // The local battle of a two-player game records its events for the opponent's mirror.
    bool _isRecordingUpdates() const { return _multiplayer && !_multiplayerSynced; }
    BattleMultiplayerUpdatePackage& _getUpdatePackage() { return _updatePackage; }

    // Every field below but the static settings, the recorder and the general generator (whose state
    // BattleChecksum reads from a copy), with the elements, towers, monsters and effects it owns.
    void hashState(StateHasher& hasher) const;

private:
    friend class Monster;
    friend class Element;
    friend class Tower;
    friend struct BattleTestSeam;

    static bool _multiplayerInitiated;
    static int _multiplayerRandomSeed;
    static std::string _multiplayerOpponentName;
    static ReseedClock _reseedClock;

    void _readAttributes();
    void _guideOpening();
    void _startCurrentWave();
    void _tickEffects(float dt);
    bool _tickEffect(BattleEffect& effect, float dt);
    void _heal(const BattleEffect& effect);
    void _freezeAround(const BattleEffect& effect);
    void _unfreezeAll(const BattleEffect& effect);
    void _blowTornado(BattleEffect& effect, float dt);
    void _rechargeAndRegenerate(float dt);
    void _releasePendingShot(float dt);
    void _spawnBoss();
    void _spawnBossEscorts();
    void _advanceWaveClock();
    Monster* _addMonster(int rank, int pathway, int wave);

    // Wave generation.
    static int _getNumMonstersPerWave(int level);
    static int _getTotalRankPerWave(int level);
    void _generateMonsterWaves();
    void _pruneFinishedWaves();
    int _chooseRandomPathwayForMonster(int (&counts)[4]);

    // Replay into the mirror battle.
    Monster* _findSyncedMonster(int id);
    int _getGenerationStepsAhead() const;
    void _syncMonsterState(Monster* monster, const BattleMultiplayerUpdatePackage::MonsterState& state);

    int _level;
    bool _multiplayer;
    bool _multiplayerSynced;
    uint32_t _randomSeed = 0;
    std::array<std::unique_ptr<Element>, NUM_ELEMENTS> _elements;
    std::array<std::unique_ptr<Tower>, NUM_TOWERS> _towers;
    // Owns every monster ever created, pruned ones included; the wave table only points at them.
    std::vector<std::unique_ptr<Monster>> _monsters;
    std::map<int, std::vector<Monster*>> _waves;
    int _lastMonsterId = 0;
    std::unordered_map<int, Monster*> _monstersById;
    float _baseElementCooldown = 0.0f;
    float _elementCooldown = 0.0f;
    float _tornadoDamage = 0.0f;
    int _healingRate = 0;
    float _frostTime = 0.0f;
    float _effectBaseRechargeTime[NUM_EFFECTS] = {};
    float _effectRechargeTime[NUM_EFFECTS] = {};
    int _effectManaCosts[NUM_EFFECTS] = {};
    std::vector<std::unique_ptr<BattleEffect>> _runningEffects;
    int _effectCounter = 0;
    int _pendingShotPathway = -1;
    float _pendingShotTime = 0.0f;
    float _elapsedTime = 0.0f;
    int _currentWave = -1;
    int _lastGeneratedWave = -1;
    int _mana = MAX_MANA;
    float _manaTimer = 0.0f;
    bool _bossEscortPending = false;
    int _eventFlag = EVENT_NONE;
    BattleOutcome _outcome = BattleOutcome::Running;
    int _numDestroyedMonsters = 0;
    int _numEarnedCoins = 0;
    int _numEarnedGems = 0;
    BattleMultiplayerUpdatePackage _updatePackage;
    bool _packageFetched = false;
    std::mt19937 _generalRandom;
    std::unique_ptr<BattleRecorder> _recorder;
};
