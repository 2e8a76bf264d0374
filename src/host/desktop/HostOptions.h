// HostOptions: the desktop host's own settings (resources, store page, two-player link).
#pragma once

#include <optional>
#include <string>
#include <vector>

// The runner's options describe the window and the run; these describe where the game's files are,
// which page stands in for the store, and how the two-player link finds the other machine. The
// command-line ones are taken out before the runner reads the rest, so both sets can be given in
// any order.
class HostOptions {
public:
    static constexpr int DEFAULT_MP_PORT = 47631;
    static constexpr int DEFAULT_LOBBY_PORT = 47632;
    static constexpr const char* RESOURCE_ROOT_VARIABLE = "PYRAVEL_RESOURCE_ROOT";
    static constexpr const char* DEFAULT_PLAYER_NAME = "Player";
    // The file the asset pipeline writes last, so a folder holding it holds all the game's files.
    static constexpr const char* RESOURCE_MARKER = "manifest.json";
    // The desktop icon at a size window managers like, copied into the resources by the build.
    static constexpr const char* WINDOW_ICON_FILE = "graphics/window_icon.png";
    static constexpr const char* STORE_PAGE_VARIABLE = "PYRAVEL_STORE_PAGE_URL";

    std::string resourceRoot;  // --resources DIR; empty: the environment or found beside the program
    std::string mpHost;        // --mp-host ADDR: connect to this machine
    int mpPort = DEFAULT_MP_PORT;
    bool mpListen = false;                         // --mp-listen: wait for the other machine
    std::string playerName = DEFAULT_PLAYER_NAME;  // --mp-name NAME: shown to the other player
    std::string mpTraceFile;                       // --mp-trace FILE: the match's diagnostic lines
    // --lobby HOST[:PORT]: the match service for online play; empty: none (the direct link only)
    std::string lobbyHost;
    int lobbyPort = DEFAULT_LOBBY_PORT;
    std::string storePage;     // the game's page, opened by "rate now"; empty: nothing opens
    std::string recordFile;    // --record FILE: each single-player battle's replay goes there
    std::string replayFile;    // --replay FILE: play that battle again without a window, then exit
    std::optional<long> seed;  // --seed N: both random generators start from N instead of the clock

    // Moves the host's options into options and every other argument (argv[0] first) into rest.
    // False with a message for a missing or bad value.
    static bool extract(int argc, const char* const argv[], HostOptions& options,
                        std::vector<std::string>& rest, std::string& error);
    static std::string usage();
    // The lobby is a setting kept between starts (LOBBY_SETTINGS_FILE in the data folder): one given
    // on the command line replaces the saved one, else the saved one is used. False when it could
    // not be saved.
    static constexpr const char* LOBBY_SETTINGS_FILE = "host.plist";
    bool rememberLobby(const std::string& settingsPath);

    // The resource root: the option, else the environment variable, else the first folder beside the
    // program (programFolder) that holds RESOURCE_MARKER: Resources in the build tree, the installed
    // layout's data folder (../share/pyravel from bin); "" when there is none, so the game can say
    // so instead of starting without pictures. Found this way, the game runs from any working
    // directory and from wherever its installed tree was unpacked.
    std::string chooseResourceRoot(const char* environmentValue, const std::string& programFolder) const;
    // The store page: the environment's address when it is set, else the one the link settings give.
    static std::string chooseStorePage(const char* environmentValue, const std::string& configured);
};
