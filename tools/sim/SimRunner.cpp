// The simulator's frame loop for one battle.
#include "SimRunner.h"

#include "SimBot.h"
#include "battle/Battle.h"
#include "battle/BattleChecksum.h"

// The result is filled in even when time runs out and false is returned. Checksums are appended
// without clearing, so pass a fresh result for each battle.
bool SimRunner::play(int level, SimBot& bot, float step, bool withChecksums, PlayResult& result,
                     BattleReplay* recording) {
    Battle battle(level, false);
    battle.setRecording(recording);
    // Taken before start(), so entry 0 is the constructed battle and entry k follows tick k: three
    // ticks give four entries.
    if (withChecksums) {
        result.checksums.push_back(BattleChecksum::compute(battle));
    }
    battle.start();
    while (!battle.hasFinished() && battle.getElapsedTime() < MAX_TIME) {
        bot.act(battle);
        battle.tick(step);
        battle.readEventFlag();
        if (withChecksums) {
            result.checksums.push_back(BattleChecksum::compute(battle));
        }
    }
    // False covers both a lost battle and one cut off by MAX_TIME; the return value tells them
    // apart.
    result.won = battle.getOutcome() == BattleOutcome::Won;
    result.time = battle.getElapsedTime();
    result.kills = battle.getNumDestroyedMonsters();
    result.coins = battle.getNumEarnedCoins();
    result.gems = battle.getNumEarnedGems();
    for (int i = 0; i < Battle::NUM_ELEMENTS; ++i) {
        result.elementHealth[static_cast<size_t>(i)] = battle.getElement(i)->getHealth();
    }
    return battle.hasFinished();
}
