// HostOptions: the desktop host's own command-line options (resources, two-player link).
#pragma once

#include <string>
#include <vector>

// The runner's options describe the window and the run; these describe where the game's files are
// and how the two-player link finds the other machine. They are taken out of the command line
// before the runner reads the rest, so both sets can be given in any order.
class HostOptions {
public:
    static constexpr int DEFAULT_MP_PORT = 47631;
    static constexpr const char* RESOURCE_ROOT_VARIABLE = "PYRAVEL_RESOURCE_ROOT";
    static constexpr const char* DEFAULT_PLAYER_NAME = "Player";

    std::string resourceRoot;  // --resources DIR; empty: the environment or the built-in default
    std::string mpHost;        // --mp-host ADDR: connect to this machine
    int mpPort = DEFAULT_MP_PORT;
    bool mpListen = false;                         // --mp-listen: wait for the other machine
    std::string playerName = DEFAULT_PLAYER_NAME;  // --mp-name NAME: shown to the other player
    std::string mpTraceFile;                       // --mp-trace FILE: the match's diagnostic lines

    // Moves the host's options into options and every other argument (argv[0] first) into rest.
    // False with a message for a missing or bad value.
    static bool extract(int argc, const char* const argv[], HostOptions& options,
                        std::vector<std::string>& rest, std::string& error);
    static std::string usage();

    // The resource root: the option, else the environment variable, else the built-in default.
    std::string chooseResourceRoot(const char* environmentValue, const std::string& builtIn) const;
};
