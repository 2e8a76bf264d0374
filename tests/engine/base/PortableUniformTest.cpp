// portableUniformInt draws what the desktop's std::uniform_int_distribution draws, from any state.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/base/PortableUniform.h"

// Recorded battles were drawn with libstdc++'s distribution: the portable one must agree with it
// number for number, over small ranges (pathways, ranks), odd ones and the whole int range.
TEST(PortableUniformTest, DrawsWhatTheDesktopLibraryDraws) {
    const std::pair<int, int> ranges[] = {{0, 3},   {1, 1},       {1, 5},          {0, 2},
                                          {-7, 13}, {0, 1000003}, {0, 0x7FFFFFFE}, {INT32_MIN, INT32_MAX}};
    for (const auto& [low, high] : ranges) {
        for (const uint32_t seed : {1u, 5489u, 0xDEADBEEFu}) {
            std::mt19937 library(seed);
            std::mt19937 portable(seed);
            std::uniform_int_distribution<int> distribution(low, high);
            for (int draw = 0; draw < 2000; ++draw) {
                ASSERT_EQ(engine::portableUniformInt(portable, low, high), distribution(library))
                    << "range [" << low << ", " << high << "], seed " << seed << ", draw " << draw;
            }
            EXPECT_EQ(portable, library) << "both consumed the same numbers";
        }
    }
}
