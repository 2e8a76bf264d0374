// One spell in progress on the battlefield.
#pragma once

#include <string>

#include "battle/StateHasher.h"

// A running "healing", "frost" or "tornado" cast at a pathway and position.
struct BattleEffect {
    std::string name;
    int id = 0;
    int pathway = 0;
    float position = 0.0f;
    // Fractional tornado damage not yet dealt.
    float carry = 0.0f;
    float elapsed = 0.0f;

    void hashState(StateHasher& h) const {
        h.add(name);
        h.add(id);
        h.add(pathway);
        h.add(position);
        h.add(carry);
        h.add(elapsed);
    }
};
