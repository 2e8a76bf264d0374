// Draws from the shared lrand48 sequence in the form the battle uses.
#pragma once

#include <cstdlib>

namespace BattleRandom {

// A float in [0, 1): one lrand48() draw scaled by 2^-31.
inline float unit() {
    return static_cast<float>(lrand48()) * 4.656612873077392578125e-10f;
}

}  // namespace BattleRandom
