// Feeds arbitrary update packages into a started mirror battle, a few frames apart.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleMultiplayerUpdatePackage.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "player/Player.h"
#include "util/Globals.h"
#include "vorn/storage/Storage.h"

namespace {

// The first byte of an input is the level; the rest is cut into packages by a length byte each.
constexpr size_t MAX_PACKAGES = 8;
constexpr float FRAME = 1.0f / 60.0f;
constexpr int FRAMES_BETWEEN_PACKAGES = 20;

// A profile in a private store, made once; the mirror pays nothing, so the store never changes.
void setUpProfile() {
    engine::setLogHandler([](const std::string&) {});
    static char directory[] = "/tmp/pyravel-fuzz-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        std::abort();
    }
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    });
    engine::FileUtils::getInstance()->setWritablePath(std::string(directory) + "/");
    vorn::Storage::init("com.vorn.pyravel");
    LOCALE.emplace("abbreviation_sec", "s");
    Player::getInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUpProfile(), true);
    (void)ready;
    if (size == 0) {
        return 0;
    }
    Battle::setMultiplayerRandomSeed(static_cast<int>(size));
    Battle::setMultiplayerInitiated(true);
    Battle mirror(1 + data[0] % 60, true);
    Battle::setMultiplayerInitiated(false);
    mirror.start();
    size_t offset = 1;
    for (size_t packages = 0; packages < MAX_PACKAGES && offset < size; ++packages) {
        const size_t length = std::min<size_t>(data[offset], size - offset - 1);
        // An exact-size copy, so any read past the end trips the address sanitizer.
        const std::vector<uint8_t> bytes(data + offset + 1, data + offset + 1 + length);
        offset += 1 + length;
        BattleMultiplayerUpdatePackage package;
        if (package.deserialize(bytes)) {
            mirror.multiplayerSync(package);
        }
        for (int frame = 0; frame < FRAMES_BETWEEN_PACKAGES; ++frame) {
            mirror.tick(FRAME);
            mirror.readEventFlag();
        }
        // However far ahead the packages point, the mirror generates only a few steps beyond its clock.
        const int neededByClock = (mirror.getCurrentWave() / 2 + 1) * 2 - 1;
        if (mirror.getLastGeneratedWave() > neededByClock + 2 * Battle::MAX_SYNC_STEPS_AHEAD) {
            std::abort();
        }
    }
    return 0;
}
