// TemporaryProfile: the private folder, the store opened in it, and cleaning up.
#include "player/TemporaryProfile.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/base/FileUtils.h"
#include "player/Player.h"
#include "util/Globals.h"
#include "vorn/storage/Storage.h"

TemporaryProfile::~TemporaryProfile() {
    Player::destroyInstance();
    if (!_directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_directory, ignored);
    }
}

bool TemporaryProfile::open(const std::string& packageId, const std::string& copyOf, std::string& error) {
    // Every kill writes the store through (with fsync); a memory-backed folder keeps long runs quick.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "pyravel-profile-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot create a temporary directory";
        return false;
    }
    _directory = pattern;
    if (!copyOf.empty()) {
        std::error_code failed;
        std::filesystem::copy_file(copyOf, _directory + "/" + packageId + ".gamedata", failed);
        if (failed) {
            error = "cannot read store file " + copyOf + ": " + failed.message();
            return false;
        }
    }
    // The profile formats times with the seconds unit of the locale table, which may not be loaded.
    LOCALE.emplace("abbreviation_sec", "s");
    engine::FileUtils::getInstance()->setWritablePath(_directory + "/");
    vorn::Storage::init(packageId);
    Player::destroyInstance();
    if (vorn::Storage::isCorrupted()) {
        error = "store file " + copyOf + " is corrupted";
        return false;
    }
    return true;
}
