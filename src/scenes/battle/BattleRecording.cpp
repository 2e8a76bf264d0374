// BattleRecording: fresh seeds for a recorded battle and the replay file written at its end.
#include "scenes/battle/BattleRecording.h"

#include <fstream>

#include "battle/BattleReplayer.h"
#include "engine/base/Log.h"
#include "engine/base/RandomHelper.h"

std::string BattleRecording::_path;
bool BattleRecording::_failed = false;

bool BattleRecording::setPath(const std::string& path, std::string& error) {
    _path = path;
    _failed = false;
    if (path.empty()) return true;
    // Opened for appending, so that the last run's replay stays until a battle replaces it.
    if (!std::ofstream(path, std::ios::binary | std::ios::app)) {
        error = "cannot write the replay to " + path;
        return false;
    }
    return true;
}

std::unique_ptr<BattleReplay> BattleRecording::begin(int level) {
    if (_path.empty()) return nullptr;
    // From the engine's generator, so that a run started with --seed records the same battle again.
    const long srand48Seed = engine::RandomHelper::randomInt<long>(0, 0x7FFFFFFF);
    const uint32_t generalSeed = engine::RandomHelper::randomInt<uint32_t>(0, 0xFFFFFFFFu);
    return std::make_unique<BattleReplay>(BattleReplayer::beginRecording(level, srand48Seed, generalSeed));
}

bool BattleRecording::save(BattleReplay& replay, const Battle& battle) {
    replay.outcome = BattleReplayer::outcomeOf(battle);
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    if (!(out << replay.serialize()) || !out.flush()) {
        engine::log("BattleRecording: cannot write the replay to %s", _path.c_str());
        _failed = true;
        return false;
    }
    return true;
}
