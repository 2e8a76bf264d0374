// A profile and a stream of whole battles for the battle benchmarks, shared by both bench programs.
#pragma once

#include <memory>
#include <string>

#include "SimBot.h"
#include "battle/Battle.h"

// Plays whole battles at one level with the active bot and a fresh profile, one tick per call; when a
// battle ends the next one is built (outside the measured tick). Seeds are fixed, so every run
// performs the same work.
class BattleBench {
public:
    static constexpr float STEP = 1.0f / 60.0f;

    explicit BattleBench(int level);
    ~BattleBench();
    BattleBench(const BattleBench&) = delete;
    BattleBench& operator=(const BattleBench&) = delete;

    // False before the first battle and after one has finished.
    bool isRunning() const { return _battle && !_battle->hasFinished(); }
    // A new battle from a fresh profile.
    void startBattle();
    // One frame: the bot acts, the battle ticks, the event flag is read. Returns the monsters destroyed.
    int tick();
    int getNumBattles() const { return _numBattles; }

private:
    int _level;
    std::string _directory;
    std::unique_ptr<SimBot> _bot;
    std::unique_ptr<Battle> _battle;
    int _numBattles = 0;
};
