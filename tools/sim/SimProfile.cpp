// Temporary store directory, store copy, attribute levels from JSON and profile resets for the sim.
#include "SimProfile.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "engine/base/Variant.h"
#include "player/Player.h"
#include "player/PlayerAttributeTable.h"
#include "vorn/storage/Storage.h"

namespace {

// Prepares the player data that a simulated battle starts from. TemporaryProfile supplies the
// store, then the JSON levels are written into it, and the Player singleton is dropped so that it
// is built again from the new values.
const char* const PACKAGE_NAME = "com.vorn.pyravel";
// Profile integers that --attributes may set besides the attribute levels.
const char* const PROFILE_KEYS[] = {"max_level", "num_coins", "num_gems", "tutorial_progress"};

// Guards against misspelt names, which would otherwise be stored and have no visible effect.
bool isKnownKey(const std::string& key) {
    const auto& names = PlayerAttributeTable::getNames();
    return std::find(names.begin(), names.end(), key) != names.end() ||
           std::find(std::begin(PROFILE_KEYS), std::end(PROFILE_KEYS), key) != std::end(PROFILE_KEYS);
}

}  // namespace

bool SimProfile::open(const std::string& storeFile, const std::string& attributesJson, std::string& error) {
    // The order matters: attributes are written only once the temporary store is open, and on top
    // of a copied store file if there is one.
    return _profile.open(PACKAGE_NAME, storeFile, error) &&
           (attributesJson.empty() || _applyAttributes(attributesJson, error));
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
        // Only whole numbers in the int range pass: 5 is accepted, while 5.0 and 3000000000 are
        // refused.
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
    // Without this the old player's coins and levels would stay in memory and reach the next
    // battle.
    Player::destroyInstance();
    vorn::Storage::clear("");
}
