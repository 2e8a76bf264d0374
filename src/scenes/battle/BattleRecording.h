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

    // Empty: nothing is recorded.
    static void setPath(const std::string& path) { _path = path; }
    static const std::string& getPath() { return _path; }

    // A recording for a battle about to be built, with fresh seeds already in both generators;
    // null when nothing is to be recorded.
    static std::unique_ptr<BattleReplay> begin(int level);
    // Writes the replay with how the battle stands; false (and a log line) when the file cannot be written.
    static bool save(BattleReplay& replay, const Battle& battle, const std::string& result);

private:
    static std::string _path;
};
