// GameSettings: the player's settings (volumes, language), kept in the data folder beside the store.
#pragma once

#include <string>
#include <vector>

#include "util/Util.h"

// Not part of the signed store: settings belong to this computer, not to the player's progress, and
// a damaged file simply falls back to the defaults. Fullscreen is the window's own setting
// (window.plist); the settings screen switches it through the engine's view.
class GameSettings {
public:
    static constexpr const char* FILE_NAME = "settings.plist";
    // The language that follows the system's (LANG, or --lang).
    static constexpr const char* SYSTEM_LANGUAGE = "system";
    static constexpr float VOLUME_STEP = 0.1f;
    static constexpr const char* LOCALE_FILE = "data/locale.csv";

    float musicVolume = 1.0f;
    float soundVolume = 1.0f;
    std::string language = SYSTEM_LANGUAGE;  // "system", "en" or "de"

    // From the writable folder; the defaults for a missing or unreadable file or value.
    static GameSettings load();
    bool save() const;
    // The volumes on the audio engine's buses.
    void applyVolumes() const;
    // The language the game should speak: the chosen one, else the system's.
    std::string languageFor(const std::string& systemLanguage) const;
    // Fills the locale table from its parsed rows in the language to speak (the system's is the
    // engine view's language code).
    void applyLanguage(const std::vector<Util::CSVRow>& rows) const;
    // The same, reading the table again; false when it cannot be read.
    bool reloadLanguage() const;
};
