// BattleReplayer: records a battle's profile and seeds, and plays a replay again without a screen.
#pragma once

#include <cstdint>
#include <string>

#include "battle/BattleReplay.h"

class Battle;

// The battle scene records through Battle::setRecording; the game's --replay and the simulator play
// the file back here, tick for tick, exactly as the scene drove the battle.
class BattleReplayer {
public:
    BattleReplayer() = delete;

    using Outcome = BattleReplay::Outcome;

    // A new recording of the profile as it stands, with the seeds put into both generators:
    // construct the battle right after this.
    static BattleReplay beginRecording(int level, int64_t srand48Seed, uint32_t generalSeed);
    // Writes the replay's profile values into the open store and reloads the profile. The caller opens a
    // store of its own first: a replay never touches the player's progress.
    static void applyProfile(const BattleReplay& replay);
    // Seeds the generators, builds and starts the battle, applies every input at its tick.
    static Outcome play(const BattleReplay& replay);
    // How the battle stands: its rewards so far and its whole state's checksum.
    static Outcome outcomeOf(const Battle& battle);
};
