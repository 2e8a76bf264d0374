// BattleRecording: fresh seeds for a recorded battle and the replay file written at its end.
#include "scenes/battle/BattleRecording.h"

#include <fstream>
#include <random>

#include "battle/BattleReplayer.h"
#include "engine/base/Log.h"

std::string BattleRecording::_path;

std::unique_ptr<BattleReplay> BattleRecording::begin(int level) {
    if (_path.empty()) return nullptr;
    std::random_device device;
    const long srand48Seed = static_cast<long>(device() & 0x7FFFFFFFu);
    const uint32_t generalSeed = device();
    return std::make_unique<BattleReplay>(BattleReplayer::beginRecording(level, srand48Seed, generalSeed));
}

bool BattleRecording::save(BattleReplay& replay, const Battle& battle, const std::string& result) {
    replay.outcome = BattleReplayer::outcomeOf(battle, result);
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    if (!(out << replay.serialize()) || !out.flush()) {
        engine::log("BattleRecording: cannot write the replay to %s", _path.c_str());
        return false;
    }
    return true;
}
