// portableUniformInt: a uniform integer from a Mersenne Twister, the same with every standard library.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

// std::uniform_int_distribution's algorithm is the library's own: the desktop's (libstdc++) and the
// browser's (libc++) draw different numbers from one generator state, and a battle shared by a
// desktop and a browser player would part. This is the desktop's algorithm (Lemire's multiply and
// reject, as libstdc++ does it for a 32-bit generator), so recorded battles keep their outcomes.
// [low, high], both inclusive, low <= high.
inline int portableUniformInt(std::mt19937& generator, int low, int high) {
    const uint32_t range = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
    // The whole int range: the generator's number, moved to start at low.
    if (range == 0) return static_cast<int>(static_cast<uint32_t>(low) + static_cast<uint32_t>(generator()));
    uint64_t product = uint64_t(static_cast<uint32_t>(generator())) * range;
    uint32_t lowBits = static_cast<uint32_t>(product);
    if (lowBits < range) {
        const uint32_t threshold = (0u - range) % range;
        while (lowBits < threshold) {
            product = uint64_t(static_cast<uint32_t>(generator())) * range;
            lowBits = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<uint32_t>(low) + static_cast<uint32_t>(product >> 32));
}

}  // namespace engine
