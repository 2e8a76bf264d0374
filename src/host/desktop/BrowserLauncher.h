// BrowserLauncher: opens web addresses in the player's browser without a shell.
#pragma once

#include <string>
#include <vector>

// The game hands over addresses from its configuration, but whatever reaches a program's command
// line must not be able to change what runs: the address travels as one argument of the desktop's
// opener, started directly (no shell), and only plain http and https addresses are accepted, so a
// file path, another scheme or an option-like word never reaches it.
class BrowserLauncher {
public:
    static constexpr const char* OPENER = "xdg-open";

    // Only "http://" or "https://" (any case) followed by a host, no spaces or control characters.
    static bool isAcceptedAddress(const std::string& address);
    // The argument vector that opens the address, or empty when it is refused.
    static std::vector<std::string> commandFor(const std::string& address);
    // Starts the program named by argv[0] (searched in PATH) with these arguments and does not wait;
    // the child is reaped in the background. False when it could not be started.
    static bool spawn(const std::vector<std::string>& argv);
};
