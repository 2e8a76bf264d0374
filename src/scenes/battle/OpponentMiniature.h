// OpponentMiniature: the framed, clipped window in the top-right corner that shows the opponent's battle.
#pragma once

namespace engine {
class Node;
}

// In a two-player battle the opponent's whole battlefield is drawn again, scaled down into the
// space above the pathways, so the player sees how the other side is doing. The window is a plain
// node in design coordinates: the opponent's views are placed exactly as the own ones and the
// node's scale makes them small.
class OpponentMiniature {
public:
    OpponentMiniature() = delete;

    // Colour of the frame around the window.
    static constexpr unsigned char FRAME_RED = 26;
    static constexpr unsigned char FRAME_GREEN = 40;
    static constexpr unsigned char FRAME_BLUE = 64;
    static constexpr int Z_ORDER = 1;

    // Adds the frame and the clipped window to scene; pathwayTop is the upper edge of the top
    // pathway. Returns the miniature node, which holds the opponent's background and takes its layers.
    static engine::Node* build(engine::Node* scene, float pathwayTop);
};
