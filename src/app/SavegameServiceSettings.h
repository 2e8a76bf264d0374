// SavegameServiceSettings: where the savegame service is and the game's id on it.
#pragma once

#include <string>

// The support flow sends a damaged store to the maker's savegame service and later fetches the
// repaired one. Its address and the game's id there are settings, not code: the defaults below can
// be replaced at start through PYRAVEL_SAVEGAME_SERVICE_URL and PYRAVEL_SAVEGAME_GAME_ID.
struct SavegameServiceSettings {
    static constexpr const char* DEFAULT_BASE_ADDRESS = "https://savegames.vorn-games.example/pyravel/";
    static constexpr const char* DEFAULT_GAME_ID = "1";
    static constexpr const char* BASE_ADDRESS_VARIABLE = "PYRAVEL_SAVEGAME_SERVICE_URL";
    static constexpr const char* GAME_ID_VARIABLE = "PYRAVEL_SAVEGAME_GAME_ID";

    // Ends with '/', so a path ("getsavegame") is appended directly.
    std::string baseAddress = DEFAULT_BASE_ADDRESS;
    // Decimal digits.
    std::string gameId = DEFAULT_GAME_ID;

    // The defaults with the environment's overrides. An override that is not acceptable is logged
    // and ignored.
    static SavegameServiceSettings fromEnvironment();

    // The store travels with the player's e-mail address, so only https is accepted, and plain http
    // only to this machine (a local test service); never with a login in the address.
    static bool isAcceptableBaseAddress(const std::string& address);
    static bool isAcceptableGameId(const std::string& id);

    std::string urlFor(const std::string& path) const;
};
