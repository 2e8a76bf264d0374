// Shared fixture of the battle tests: a fresh store and profile in a temporary directory, seeded
// generators, and a seam that places monsters exactly where a test needs them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>  // srand48

#include <algorithm>
#include <memory>
#include <string>

#include "battle/Battle.h"
#include "engine/base/Log.h"
#include "engine/base/RandomHelper.h"
#include "engine/base/Variant.h"
#include "player/Player.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "vorn/storage/Storage.h"

// Reaches into the model to set up exact situations (positions, health, lone monsters).
struct BattleTestSeam {
    static int numMonstersPerWave(int level) { return Battle::_getNumMonstersPerWave(level); }
    static int totalRankPerWave(int level) { return Battle::_getTotalRankPerWave(level); }

    // Forgets every generated monster, so that a test's own monsters are alone on the field.
    static void removeAllMonsters(Battle& battle) {
        battle._waves.clear();
        battle._monstersById.clear();
    }

    // A started monster of the template key on the pathway, in the battle's current wave (or wave 0).
    static Monster* addMonster(Battle& battle, const std::string& key, int pathway, float position) {
        const int wave = std::max(battle._currentWave, 0);
        Monster* monster = battle._addMonster(1, pathway, wave);
        monster->_setTemplateAttributes(Monster::MONSTER_TEMPLATES.at(key));
        monster->_health = monster->_baseHealth;
        monster->_position = position;
        monster->_attackOffset = 0.0f;
        monster->_started = true;
        return monster;
    }

    static Monster* addBoss(Battle& battle, int pathway) {
        Monster* boss = battle._addMonster(-1, pathway, std::max(battle._currentWave, 0));
        return boss;
    }

    static void setHealth(Monster* monster, int health, int baseHealth) {
        monster->_health = health;
        monster->_baseHealth = baseHealth;
    }
    static void setDamage(Monster* monster, int damage) { monster->_damage = damage; }
    static void setRank(Monster* monster, int rank) { monster->_rank = rank; }
    static void setPosition(Monster* monster, float position) { monster->_position = position; }
    static void setSpeed(Monster* monster, float speed) { monster->_speed = speed; }
    // Chances of 0 and 100 % lie outside what the profile's levels reach; tests of the sure and the
    // impossible set them on the battle's own elements and towers.
    static void setCritChance(Element* element, int percent) { element->_critChance = percent; }
    static void setPierceChance(Element* element, int percent) { element->_pierceChance = percent; }
    static void setCritChance(Tower* tower, int percent) { tower->_critChance = percent; }
    static void setSplashChance(Tower* tower, int percent) { tower->_splashChance = percent; }
    static void setElementHealth(Element* element, int health) { element->_health = health; }
    static void setElementBaseHealth(Element* element, int baseHealth) { element->_baseHealth = baseHealth; }
    static void setCurrentWave(Battle& battle, int wave) { battle._currentWave = wave; }
    static void setNumDestroyedMonsters(Battle& battle, int kills) { battle._numDestroyedMonsters = kills; }
    static void setElapsedTime(Battle& battle, float elapsed) { battle._elapsedTime = elapsed; }
    static float getManaTimer(const Battle& battle) { return battle._manaTimer; }
    static void setMana(Battle& battle, int mana) { battle._mana = mana; }
    // Every spell ready again at full mana, so that a test can cast one spell twice in a row.
    static void readySpells(Battle& battle) {
        std::fill(std::begin(battle._effectRechargeTime), std::end(battle._effectRechargeTime), 0.0f);
        battle._mana = Battle::MAX_MANA;
    }
    static bool isBossEscortPending(const Battle& battle) { return battle._bossEscortPending; }
    static const std::map<int, std::vector<Monster*>>& getWaves(const Battle& battle) {
        return battle._waves;
    }
};

// The battle's clock as the game drives it: one frame at 60 Hz.
inline constexpr float DT = 1.0f / 60.0f;

// Advances the battle frame by frame, taking its events as the scene would.
inline void tickFor(Battle& battle, float seconds, float dt = DT) {
    for (float t = 0.0f; t < seconds; t += dt) {
        battle.tick(dt);
        battle.readEventFlag();
    }
}

// Casts as the player does, through the battle's input; a refusal fails the test that expected the
// spell to go.
inline BattleEffect* cast(Battle& battle, const std::string& spell, int pathway, float position) {
    const BattleInput::Refusal refusal =
        battle.apply(BattleInput::CastSpell{Battle::effectNameToIndex(spell), pathway, position});
    EXPECT_EQ(refusal, BattleInput::Refusal::ACCEPTED) << spell << ": " << BattleInput::describe(refusal);
    return refusal == BattleInput::Refusal::ACCEPTED ? battle.getRunningEffects().back().get() : nullptr;
}

// Keeps test monsters in place and alive so that only the behaviour under test acts on them.
inline Monster* standingMonster(Battle& battle, const std::string& key, int pathway, float position,
                                int health = 1000) {
    Monster* monster = BattleTestSeam::addMonster(battle, key, pathway, position);
    BattleTestSeam::setSpeed(monster, 0.0f);
    BattleTestSeam::setHealth(monster, health, health);
    return monster;
}

// Every test starts from a fresh install: an empty store in its own folder, a new profile, known seeds.
class BattleTest : public testing::Test {
protected:
    void SetUp() override {
        LOCALE["abbreviation_sec"] = "s";
        Player::destroyInstance();
        Battle::setMultiplayerInitiated(false);
        // A fresh store logs that its file is missing; the tests check behaviour, not log lines.
        engine::setLogHandler([](const std::string&) {});
        srand48(1);
        engine::RandomHelper::seed(1);
    }

    void TearDown() override {
        engine::setLogHandler(nullptr);
        Player::destroyInstance();
        Battle::setMultiplayerInitiated(false);
        Battle::setReseedClock(nullptr);
    }

    // Stores an attribute level (or any profile integer) before the profile is read again.
    void store(const std::string& key, int value) {
        Player::destroyInstance();
        vorn::Storage::write(key, engine::Variant(value));
    }

    // An element attribute for all four elements at once.
    void storeForAllElements(const std::string& suffix, int level) {
        for (const char* element : {"ice", "nature", "fire", "stone"}) {
            store(std::string("element_") + element + suffix, level);
        }
    }

    Player* player() { return Player::getInstance(); }

    // A started battle with its generated monsters removed, for exact set-ups.
    std::unique_ptr<Battle> emptyBattle(int level) {
        auto battle = std::make_unique<Battle>(level, false);
        battle->start();
        battle->readEventFlag();
        BattleTestSeam::removeAllMonsters(*battle);
        return battle;
    }

    TemporaryStore _store;
};
