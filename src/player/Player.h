// Player: the persistent profile of the local player (progress, currencies, attributes, achievements).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "player/DisguisedInt.h"
#include "player/PlayerAttribute.h"

// The one profile of the device. Every change is written to the store at once, so a crash never
// loses progress; while the profile lives, memory is the authority and nothing re-reads the store.
// The highest level, the currencies and the kill counters are held disguised (see DisguisedInt); a
// value found edited in memory is logged and replaced by the stored one.
class Player {
public:
    // Storage keys.
    static constexpr const char* MAX_LEVEL_KEY = "max_level";
    static constexpr const char* NUM_COINS_KEY = "num_coins";
    static constexpr const char* NUM_GEMS_KEY = "num_gems";
    static constexpr const char* TUTORIAL_PROGRESS_KEY = "tutorial_progress";
    static constexpr const char* NUM_WON_MP_BATTLES_KEY = "num_won_mp_battles";
    static constexpr const char* ACHIEVEMENTS_KEY_PREFIX = "achievements_";

    // The highest level a profile or a replay may hold: far beyond any level played, low enough
    // that every figure the battle derives from the level stays within an int. A stored level
    // above it (a store edited and signed with a tool) is read as this.
    static constexpr int HIGHEST_LEVEL = 100000;

    // Created on first use from the store.
    static Player* getInstance();
    // Drops the profile (shutdown, or a replaced store); the next getInstance reads the store again.
    static void destroyInstance();

    int getMaxLevel() const;
    void setMaxLevel(int level);
    int getNumCoins() const;
    void setNumCoins(int coins);
    int getNumGems() const;
    void setNumGems(int gems);
    int getTutorialProgress() const { return _tutorialProgress; }
    void setTutorialProgress(int progress);
    int getNumWonMultiplayerBattles() const { return _numWonMultiplayerBattles; }
    void setNumWonMultiplayerBattles(int battles);

    // Memory only: whether the last single-player battle was won.
    void setWonLastLevel(bool won) { _wonLastLevel = won; }
    bool hasWonLastLevel() const { return _wonLastLevel; }

    // The attribute of that name; an unknown name throws std::out_of_range (a programming error).
    PlayerAttribute* getAttribute(const std::string& name);
    float getAttributeValueAsFloat(const std::string& name) const;
    int getAttributeValueAsInt(const std::string& name) const;
    // One level up and stored, unless at the highest level. Charges nothing: the shop pays first.
    void upgradeAttribute(const std::string& name);

    // Kills of a monster kind (-1: still locked), or for "all" the sum of all positive counters.
    int getAchievementStep(const std::string& name) const;
    // Stores the counter and pays the gems of newly reached tiers. Returns the gems paid.
    int setAchievementStep(const std::string& name, int step);
    // One more kill of the kind (a locked kind only unlocks), paid and uploaded. Returns the gems paid.
    int incrementAchievementStep(const std::string& name);
    // Highest reached tier (0 to 3) per kind and for "all".
    const std::map<std::string, int>& getReachedAchievements() const { return _reachedAchievements; }
    // Reached tiers over all entries (a kind at tier 3 counts 3).
    int getNumReachedAchievements() const { return _numReachedAchievements; }
    // Uploads every online achievement again (after a game-services login).
    void syncOnlineAchievements();

private:
    friend struct PlayerTestSeam;

    Player();

    // The disguised value, or the stored one when the disguise was tampered with.
    int _reveal(DisguisedInt& field, const std::string& key, int defaultValue) const;
    void _writeDisguised(DisguisedInt& field, const std::string& key, int defaultValue, int value);
    // Recomputes the reached tiers from the counters; with rewards, pays the difference in gems.
    int _evaluateReachedAchievements(bool withRewards);
    void _updateOnlineAchievement(const std::string& name, int value);

    static std::unique_ptr<Player> _instance;

    // Restored from the store when found edited, hence mutable.
    mutable DisguisedInt _maxLevel;
    mutable DisguisedInt _numCoins;
    mutable DisguisedInt _numGems;
    int _tutorialProgress = 0;
    mutable std::map<std::string, DisguisedInt> _achievementSteps;
    std::map<std::string, int> _reachedAchievements;
    int _numReachedAchievements = 0;
    int _numWonMultiplayerBattles = 0;
    std::map<std::string, PlayerAttribute> _attributes;
    bool _wonLastLevel = false;
};
