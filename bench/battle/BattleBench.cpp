// Profile set-up in a memory-backed temporary directory and the battle stream of the benchmarks.
#include "BattleBench.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RandomHelper.h"
#include "player/Player.h"
#include "util/Globals.h"
#include "vorn/storage/Storage.h"

namespace {

// Kills write the profile through to the store; a memory-backed directory keeps disk latency out.
std::string makeDirectory() {
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "pyravel-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace

BattleBench::BattleBench(int level)
    : _level(level), _directory(makeDirectory()), _bot(SimBot::create("active")) {
    engine::setLogHandler([](const std::string&) {});
    LOCALE.emplace("abbreviation_sec", "s");
    engine::FileUtils::getInstance()->setWritablePath(_directory + "/");
    vorn::Storage::init("com.vorn.pyravel");
    srand48(level);
    engine::RandomHelper::seed(static_cast<uint32_t>(level));
}

BattleBench::~BattleBench() {
    _battle.reset();
    Player::destroyInstance();
    std::error_code ignored;
    std::filesystem::remove_all(_directory, ignored);
}

void BattleBench::startBattle() {
    // Every battle starts from a fresh profile, so later battles do not grow richer or stronger.
    Player::destroyInstance();
    vorn::Storage::clear("");
    _battle = std::make_unique<Battle>(_level, false);
    _battle->start();
    _battle->readEventFlag();
    ++_numBattles;
}

int BattleBench::tick() {
    const int destroyed = _battle->getNumDestroyedMonsters();
    _bot->act(*_battle);
    _battle->tick(STEP);
    _battle->readEventFlag();
    return _battle->getNumDestroyedMonsters() - destroyed;
}
