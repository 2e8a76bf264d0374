// The simulator's player profile: a store in a private temporary directory, never the player's save.
#pragma once

#include <string>

#include "player/TemporaryProfile.h"

// Opens the store in a fresh temporary directory (a copy of --store FILE when given, so the file itself
// is never changed), applies --attributes levels, and removes the directory again when done.
class SimProfile {
public:
    // storeFile and attributesJson may be empty. Returns false with a message in error.
    bool open(const std::string& storeFile, const std::string& attributesJson, std::string& error);
    // Back to a fresh install: an empty store and a new profile.
    void reset();

private:
    bool _applyAttributes(const std::string& json, std::string& error);

    TemporaryProfile _profile;
};
