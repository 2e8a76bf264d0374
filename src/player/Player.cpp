// Player: construction from the store, the write-through setters and the attributes.
#include "player/Player.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Variant.h"
#include "player/AchievementData.h"
#include "player/PlayerAttributeTable.h"
#include "util/Globals.h"
#include "vorn/storage/Storage.h"

namespace {

// Loads the player's progress from the store once and keeps it in memory, with each setter here
// writing a changed value straight back. Level, coins, gems and kill counters are held as
// DisguisedInt; reads of the first three go through _reveal, which falls back to the store when
// the memory copy fails its check. That fallback relies on the store being current, so a new
// setter must write through as well.
constexpr int DEFAULT_MAX_LEVEL = 1;
constexpr int DEFAULT_NUM_COINS = 100;
constexpr int DEFAULT_NUM_GEMS = 0;
// Default for a kind with no stored counter and also the lowest value a counter may load as, which
// keeps it distinct from a count of 0.
constexpr int LOCKED_STEP = -1;

// A store signed with a tool may hold any int; the level and the kill counters feed arithmetic
// that would overflow beyond what the game itself ever writes, so they are clamped here.
int readInt(const std::string& key, int defaultValue) {
    const int value = vorn::Storage::read(key, engine::Variant(defaultValue)).asInt();
    if (key == Player::MAX_LEVEL_KEY) return std::clamp(value, 1, Player::HIGHEST_LEVEL);
    // True only when the key starts with the prefix. A stored counter of -5 loads as -1, and one
    // of 20,000,000 as 10,000,000.
    if (key.rfind(Player::ACHIEVEMENTS_KEY_PREFIX, 0) == 0)
        return std::clamp(value, LOCKED_STEP, AchievementData::MAX_STEP);
    // Other keys, coins and gems among them, are returned as stored.
    return value;
}

void writeInt(const std::string& key, int value) {
    vorn::Storage::write(key, engine::Variant(value));
}

// A missing text gives an empty unit, so attribute values show without one and loading goes on.
std::string secondsUnit() {
    const auto it = LOCALE.find("abbreviation_sec");
    if (it != LOCALE.end()) return it->second;
    engine::log("Player: locale text abbreviation_sec missing");
    return std::string();
}

}  // namespace

std::unique_ptr<Player> Player::_instance;

Player* Player::getInstance() {
    // Built on first use, and again from the store on the first call after destroyInstance;
    // pointers from before that call are then dangling.
    if (!_instance) _instance.reset(new Player());
    return _instance.get();
}

void Player::destroyInstance() {
    _instance.reset();
}

Player::Player()
    : _maxLevel(readInt(MAX_LEVEL_KEY, DEFAULT_MAX_LEVEL)),
      _numCoins(readInt(NUM_COINS_KEY, DEFAULT_NUM_COINS)),
      _numGems(readInt(NUM_GEMS_KEY, DEFAULT_NUM_GEMS)),
      _tutorialProgress(readInt(TUTORIAL_PROGRESS_KEY, 0)) {
    // Both maps are filled for each kind before the tiers are evaluated below.
    for (const auto& kind : AchievementData::MONSTER_KINDS) {
        _achievementSteps.emplace(kind, DisguisedInt(readInt(ACHIEVEMENTS_KEY_PREFIX + kind, LOCKED_STEP)));
        _reachedAchievements[kind] = 0;
    }
    _reachedAchievements[AchievementData::ALL] = 0;
    // Tiers reached in earlier runs were paid then.
    _evaluateReachedAchievements(false);
    _numWonMultiplayerBattles = readInt(NUM_WON_MP_BATTLES_KEY, 0);
    // A stored level above an attribute's maximum stays as it is; the shop then offers no upgrade.
    _attributes =
        PlayerAttributeTable::create([](const std::string& name) { return readInt(name, 1); }, secondsUnit());
}

// Restores a field whose check fails: the stored value is masked into it again, so the next read
// succeeds and the edit is logged once. Called from const getters, it therefore may still change
// the field.
int Player::_reveal(DisguisedInt& field, const std::string& key, int defaultValue) const {
    if (const auto value = field.get()) return *value;
    engine::log("Player: %s was edited in memory, using the stored value", key.c_str());
    const int stored = readInt(key, defaultValue);
    field.set(stored);
    return stored;
}

void Player::_writeDisguised(DisguisedInt& field, const std::string& key, int defaultValue, int value) {
    // Comparing through _reveal repairs an edited field first. With 100 stored and the field
    // overwritten, setting 100 restores the field and skips the write, while setting 150 updates
    // both field and store.
    if (_reveal(field, key, defaultValue) == value) return;
    field.set(value);
    writeInt(key, value);
}

int Player::getMaxLevel() const {
    return _reveal(_maxLevel, MAX_LEVEL_KEY, DEFAULT_MAX_LEVEL);
}

void Player::setMaxLevel(int level) {
    _writeDisguised(_maxLevel, MAX_LEVEL_KEY, DEFAULT_MAX_LEVEL, level);
}

int Player::getNumCoins() const {
    return _reveal(_numCoins, NUM_COINS_KEY, DEFAULT_NUM_COINS);
}

// Takes the new balance, not a difference, and checks no range; the caller must rule out a
// negative result.
void Player::setNumCoins(int coins) {
    _writeDisguised(_numCoins, NUM_COINS_KEY, DEFAULT_NUM_COINS, coins);
}

int Player::getNumGems() const {
    return _reveal(_numGems, NUM_GEMS_KEY, DEFAULT_NUM_GEMS);
}

void Player::setNumGems(int gems) {
    _writeDisguised(_numGems, NUM_GEMS_KEY, DEFAULT_NUM_GEMS, gems);
}

void Player::setTutorialProgress(int progress) {
    // A plain int with no check word, so it is compared directly.
    if (progress == _tutorialProgress) return;
    _tutorialProgress = progress;
    writeInt(TUTORIAL_PROGRESS_KEY, progress);
}

void Player::setNumWonMultiplayerBattles(int battles) {
    if (battles == _numWonMultiplayerBattles) return;
    _numWonMultiplayerBattles = battles;
    writeInt(NUM_WON_MP_BATTLES_KEY, battles);
}

PlayerAttribute* Player::getAttribute(const std::string& name) {
    // An unknown name throws instead of adding an attribute. The pointer refers into this player
    // and ends with it.
    return &_attributes.at(name);
}

float Player::getAttributeValueAsFloat(const std::string& name) const {
    return _attributes.at(name).getValue().asFloat();
}

int Player::getAttributeValueAsInt(const std::string& name) const {
    return _attributes.at(name).getValue().asInt();
}

void Player::upgradeAttribute(const std::string& name) {
    PlayerAttribute& attribute = _attributes.at(name);
    // At the maximum level the call returns without a sign to the caller. No price is taken here
    // either, so check and payment belong to the caller.
    if (!attribute.isUpgradable()) return;
    attribute.setLevel(attribute.getLevel() + 1);
    // The bare attribute name is the key, as in the constructor's reader; going from level 3
    // stores 4 under it.
    writeInt(name, attribute.getLevel());
}
