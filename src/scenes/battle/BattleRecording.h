// BattleRecording: the replay of the running single-player battle, written where --record says.
#pragma once

#include <memory>
#include <string>

#include "battle/BattleReplay.h"

class Battle;

// A player who meets a bug hands over the file; `pyravel --replay FILE` plays it again. Each battle
// overwrites the file, so it holds the last battle played.
class BattleRecording {
public:
    BattleRecording() = delete;

    // Empty: nothing is recorded. False (with the reason in error) when the file cannot be written,
    // so that a run asked to record says so at its start, not after its first battle.
    static bool setPath(const std::string& path, std::string& error);
    // Whether a replay could not be written since the start.
    static bool hasFailed() { return _failed; }

    // A recording for a battle about to be built, with fresh seeds already in both generators;
    // null when nothing is to be recorded.
    static std::unique_ptr<BattleReplay> begin(int level);
    // Writes the replay with how the battle stands; false (and a log line) when the file cannot be written.
    static bool save(BattleReplay& replay, const Battle& battle);

private:
    static std::string _path;
    static bool _failed;
};
