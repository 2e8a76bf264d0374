// FrameSprite: sprites from the sprite-frame cache that survive a missing picture.
#pragma once

#include <string>

namespace engine {
class Sprite;
}

// Scenes build their pictures from named frames; a frame missing from the atlases is logged and
// gives an empty sprite, so that a gap in the art never takes a scene down.
class FrameSprite {
public:
    FrameSprite() = delete;

    static engine::Sprite* create(const std::string& frame);
    // The same, scaled uniformly to the given height.
    static engine::Sprite* createScaled(const std::string& frame, float height);
};
