// OpponentBadge: the top bar's plate with the two-player icon and the opponent's name.
#pragma once

#include <string>

namespace engine {
class Node;
}

// Tells the player whom they are fighting. The name comes from the network, so it is drawn with
// the system font, which knows every character; a long name is shrunk to fit, never enlarged.
class OpponentBadge {
public:
    OpponentBadge() = delete;

    static constexpr int Z_ORDER = 1;

    // A badge width wide (the cooldown display's width), centred at the top of the screen.
    static engine::Node* create(float width, const std::string& opponentName);
};
