// One spell in progress on the battlefield, and the ways a battle can end.
#pragma once

#include <string>

// A running "healing", "frost" or "tornado" cast at a pathway and position.
struct BattleEffect {
    std::string name;
    int id = 0;
    int pathway = 0;
    float position = 0.0f;
    // Fractional tornado damage not yet dealt.
    float carry = 0.0f;
    float elapsed = 0.0f;
};

enum class BattleResult { Won = 0, Lost = 1, ConnectionLost = 2 };
