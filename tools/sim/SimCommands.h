// The simulator's commands: waves, play, balance and package decode/encode.
#pragma once

#include <string>
#include <vector>

// Everything the command line can set; each command reads the options it needs.
struct SimOptions {
    int level = 1;
    std::string bot = "active";
    std::string storeFile;
    std::string attributesJson;
    bool hasSrand48 = false;
    long srand48Seed = 0;
    bool multiplayer = false;
    bool hasSeed = false;
    int seed = 0;
    int steps = 1;
    float step = 1.0f / 60.0f;
    bool checksums = false;
    bool json = false;
    int from = 1;
    int to = 30;
    // match: how the loopback link mistreats messages.
    double loss = 0.0;
    double duplicate = 0.0;
    int reorder = 0;
    // play: where to write the battle's replay.
    std::string recordFile;
    std::vector<std::string> arguments;
};

// Each command prints its result to standard output and returns the process exit status; errors go to
// standard error.
class SimCommands {
public:
    static int waves(const SimOptions& options);
    static int play(const SimOptions& options);
    static int balance(const SimOptions& options);
    static int package(const SimOptions& options);
    static int replay(const SimOptions& options);
};
