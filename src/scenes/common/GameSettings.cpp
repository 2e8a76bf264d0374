// GameSettings: the player's settings (volumes, language), kept in the data folder beside the store.
#include "scenes/common/GameSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/View.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/sdl/AudioEngine.h"
#include "util/Globals.h"
#include "util/LocaleTable.h"

namespace {

// Keeps the player's choices as a small value map in the writable folder and carries them to the
// audio engine and the locale table. load and save only move values between the fields and the
// file; applyVolumes and applyLanguage make them take effect, so code that changes a field has to
// call the matching one itself. reloadLanguage reads and checks the table, then hands its rows to
// applyLanguage.
std::string path() {
    return engine::FileUtils::getInstance()->getWritablePath() + GameSettings::FILE_NAME;
}

// Gives 1.0 for a missing key; 0.47 becomes 0.5 and 7 becomes 1.0. The finite check is needed
// because clamp lets NaN through.
float volume(const engine::VariantMap& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end()) return 1.0f;
    const float value = it->second.asFloat();
    // Kept on the steps the screen offers, whatever the file says.
    return std::isfinite(value) ? std::round(std::clamp(value, 0.0f, 1.0f) * 10.0f) / 10.0f : 1.0f;
}

}  // namespace

GameSettings GameSettings::load() {
    const engine::VariantMap map = engine::FileUtils::getInstance()->getValueMapFromFile(path());
    GameSettings settings;
    settings.musicVolume = volume(map, "music_volume");
    settings.soundVolume = volume(map, "sound_volume");
    const auto language = map.find("language");
    // Any other code leaves the default in place, so a new language must be admitted here too.
    if (language != map.end() && (language->second.asString() == "en" || language->second.asString() == "de"))
        settings.language = language->second.asString();
    return settings;
}

bool GameSettings::save() const {
    const engine::VariantMap map{
        {"music_volume", musicVolume}, {"sound_volume", soundVolume}, {"language", language}};
    if (engine::FileUtils::getInstance()->writeValueMapToFile(map, path())) return true;
    engine::log("GameSettings: cannot write %s", path().c_str());
    return false;
}

void GameSettings::applyVolumes() const {
    if (engine::AudioEngine* audio = engine::AudioEngine::getInstance())
        audio->setBusVolumes(musicVolume, soundVolume);
}

std::string GameSettings::languageFor(const std::string& systemLanguage) const {
    return language == SYSTEM_LANGUAGE ? systemLanguage : language;
}

void GameSettings::applyLanguage(const std::vector<Util::CSVRow>& rows) const {
    const std::string system = engine::Director::getInstance()->getView()->getLanguageCode();
    // Emptied first, so no text of the previous language stays under a key the new one lacks.
    LOCALE.clear();
    LocaleTable::fill(rows, LocaleTable::chooseLanguage(languageFor(system), rows), LOCALE);
}

bool GameSettings::reloadLanguage() const {
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(LOCALE_FILE);
    std::vector<Util::CSVRow> rows;
    Util::parseCSV(text, rows);
    // Checked before applyLanguage clears the table, so damaged data leaves the current texts
    // standing.
    if (!LocaleTable::findDamage(text, rows).empty()) return false;
    applyLanguage(rows);
    return true;
}
