// TemporaryProfile: a store and profile in a private temporary directory, never the player's own.
#pragma once

#include <string>

// Replays and the simulator play battles that pay coins and count kills; pointed here, the profile
// writes all of that into a folder of its own, which goes again with this object.
class TemporaryProfile {
public:
    TemporaryProfile() = default;
    ~TemporaryProfile();
    TemporaryProfile(const TemporaryProfile&) = delete;
    TemporaryProfile& operator=(const TemporaryProfile&) = delete;

    // Creates the folder, makes it the writable path and opens the store under packageId there;
    // copyOf, when given, is copied in as the store file first. False with a message in error.
    bool open(const std::string& packageId, const std::string& copyOf, std::string& error);

private:
    std::string _directory;
};
