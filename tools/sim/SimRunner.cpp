// The simulator's frame loop for one battle.
#include "SimRunner.h"

#include "SimBot.h"
#include "battle/Battle.h"
#include "battle/BattleChecksum.h"

// Builds a battle, lets the bot act before each tick and copies the final figures into the result.
// The caller must have seeded the generators already, as the constructor draws from them.
bool SimRunner::play(int level, SimBot& bot, float step, bool withChecksums, PlayResult& result,
                     BattleReplay* recording) {
    Battle battle(level, false);
    battle.setRecording(recording);
    if (withChecksums) {
        // This first entry makes n ticks give n + 1 checksums.
        result.checksums.push_back(BattleChecksum::compute(battle));
    }
    battle.start();
    int lastEvent = Battle::EVENT_NONE;
    while (!battle.hasFinished() && battle.getElapsedTime() < MAX_TIME) {
        bot.act(battle);
        battle.tick(step);
        const int event = battle.readEventFlag();
        if (event != Battle::EVENT_NONE) {
            // Keeps the last real event, since the flag is read anew after each tick.
            lastEvent = event;
        }
        if (withChecksums) {
            result.checksums.push_back(BattleChecksum::compute(battle));
        }
    }
    // A battle stopped by the time limit counts as lost.
    result.won = battle.hasFinished() && lastEvent == Battle::EVENT_WON;
    result.time = battle.getElapsedTime();
    result.kills = battle.getNumDestroyedMonsters();
    result.coins = battle.getNumEarnedCoins();
    result.gems = battle.getNumEarnedGems();
    for (int i = 0; i < Battle::NUM_ELEMENTS; ++i) {
        result.elementHealth[static_cast<size_t>(i)] = battle.getElement(i)->getHealth();
    }
    return battle.hasFinished();
}
