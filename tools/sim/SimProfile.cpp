// Temporary store directory, store copy, attribute levels from JSON and profile resets for the sim.
#include "SimProfile.h"

#include <rapidjson/document.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/base/Variant.h"
#include "player/Player.h"
#include "player/PlayerAttributeTable.h"
#include "util/Globals.h"
#include "vorn/storage/Storage.h"

namespace {

const char* const PACKAGE_NAME = "com.vorn.pyravel";
// Profile integers that --attributes may set besides the attribute levels.
const char* const PROFILE_KEYS[] = {"max_level", "num_coins", "num_gems", "tutorial_progress"};

bool isKnownKey(const std::string& key) {
    const auto& names = PlayerAttributeTable::getNames();
    return std::find(names.begin(), names.end(), key) != names.end() ||
           std::find(std::begin(PROFILE_KEYS), std::end(PROFILE_KEYS), key) != std::end(PROFILE_KEYS);
}

}  // namespace

SimProfile::~SimProfile() {
    Player::destroyInstance();
    if (!_directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_directory, ignored);
    }
}

bool SimProfile::open(const std::string& storeFile, const std::string& attributesJson, std::string& error) {
    // Every kill writes the store through (with fsync); memory-backed files keep long balance runs quick.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "pyravel-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot create a temporary directory";
        return false;
    }
    _directory = pattern;
    if (!storeFile.empty()) {
        std::error_code failed;
        std::filesystem::copy_file(storeFile, _directory + "/" + PACKAGE_NAME + ".gamedata", failed);
        if (failed) {
            error = "cannot read store file " + storeFile + ": " + failed.message();
            return false;
        }
    }
    // The profile needs the seconds unit of the locale table, which the sim does not load.
    LOCALE.emplace("abbreviation_sec", "s");
    engine::FileUtils::getInstance()->setWritablePath(_directory + "/");
    vorn::Storage::init(PACKAGE_NAME);
    if (vorn::Storage::isCorrupted()) {
        error = "store file " + storeFile + " is corrupted";
        return false;
    }
    Player::destroyInstance();
    return attributesJson.empty() || _applyAttributes(attributesJson, error);
}

bool SimProfile::_applyAttributes(const std::string& json, std::string& error) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (document.HasParseError() || !document.IsObject()) {
        error = "--attributes needs a JSON object of attribute levels";
        return false;
    }
    for (const auto& member : document.GetObject()) {
        const std::string key = member.name.GetString();
        if (!isKnownKey(key) || !member.value.IsInt()) {
            error = "--attributes: unknown attribute or non-integer level: " + key;
            return false;
        }
        vorn::Storage::write(key, engine::Variant(member.value.GetInt()));
    }
    Player::destroyInstance();
    return true;
}

void SimProfile::reset() {
    Player::destroyInstance();
    vorn::Storage::clear("");
}
