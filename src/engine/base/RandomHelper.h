// The engine's general random generator: one process-wide Mersenne Twister with uniform distributions.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Kept apart from the C library's lrand48 sequence on purpose: peers of a two-player battle must
// draw identical lrand48 values, so effects and cosmetic choices take their numbers from here.
class RandomHelper {
public:
    // Uniform integer in [min, max], both inclusive.
    template <typename T>
    static T randomInt(T min, T max) {
        std::uniform_int_distribution<T> distribution(min, max);
        return distribution(getEngine());
    }

    // Uniform real in [min, max).
    template <typename T>
    static T randomReal(T min, T max) {
        std::uniform_real_distribution<T> distribution(min, max);
        return distribution(getEngine());
    }

    // Tests and tools reseed for reproducible runs; the game keeps the seed from start-up.
    static void seed(uint32_t value) { getEngine().seed(value); }

    static std::mt19937& getEngine();
};

}  // namespace engine
