// Draws from the shared lrand48 sequence in the form the battle uses.
#pragma once

#include <cstdlib>

namespace BattleRandom {

// A float in [0, 1): one lrand48() draw scaled by 2^-31.
inline float unit() {
    return static_cast<float>(lrand48()) * 4.656612873077392578125e-10f;
}

// One draw against a chance in percent: true when the draw is at most percent / 100.
inline bool chance(int percent) {
    return unit() <= static_cast<float>(percent) / 100.0f;
}

}  // namespace BattleRandom
