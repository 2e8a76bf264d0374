// PlayerTestSeam: test access to the profile's disguised fields, to play the part of a memory editor.
#pragma once

#include <cstring>
#include <string>

#include "player/DisguisedInt.h"
#include "player/Player.h"

// Lets the tamper tests change a field behind the profile's back, as a cheat tool would.
struct PlayerTestSeam {
    static DisguisedInt& coins(Player& player) { return player._numCoins; }
    static DisguisedInt& achievementStep(Player& player, const std::string& kind) {
        return player._achievementSteps.at(kind);
    }

    // Writes a plain value over the start of the field, as a cheat tool that found the address would.
    static void overwriteWithPlainValue(DisguisedInt& field, int value) {
        std::memcpy(static_cast<void*>(&field), &value, sizeof value);
    }
};
