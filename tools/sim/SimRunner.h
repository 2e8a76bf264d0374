// Plays one headless battle with a bot at a fixed tick step.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class SimBot;
struct BattleReplay;

// What a played battle shows at its end.
struct PlayResult {
    bool won = false;
    float time = 0.0f;
    int kills = 0;
    int coins = 0;
    int gems = 0;
    std::array<int, 4> elementHealth = {0, 0, 0, 0};
    // The whole battle's checksum after construction and after every tick, when asked for.
    std::vector<uint64_t> checksums;
};

// Runs single-player battles the way the battle scene does: the bot acts, the battle ticks, the
// event flag is read, until the battle has finished.
class SimRunner {
public:
    static constexpr float DEFAULT_STEP = 1.0f / 60.0f;
    // A battle always ends (monsters walk on past fallen elements); this only guards against faults.
    static constexpr float MAX_TIME = 3600.0f;

    // False when the battle did not finish within MAX_TIME. A recording receives every tick and input.
    static bool play(int level, SimBot& bot, float step, bool withChecksums, PlayResult& result,
                     BattleReplay* recording = nullptr);
};
