// Interpolation of one 8-bit colour or opacity channel.
#pragma once

#include <algorithm>
#include <cstdint>

namespace engine {

// from + (to - from) * t, truncated and kept in 0-255 (eases may push t outside [0, 1]).
inline uint8_t interpolateChannel(uint8_t from, uint8_t to, float t) {
    float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

}  // namespace engine
