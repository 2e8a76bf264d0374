// ReplayCommand: `pyravel --replay FILE`, a recorded battle played again without a window.
#pragma once

#include <string>

// Plays the replay at full speed on a temporary profile (the player's store is never touched) and
// prints the outcome as JSON. Returns the exit status: 1 for a damaged file, one recorded by another
// version, or an outcome that differs from the recorded one (the simulation changed).
int runReplayCommand(const std::string& path, const std::string& packageId);
