// Aspect clamping, layout unit and UI unit for typical screens.
#include <gtest/gtest.h>

#include "vorn/ScreenUnits.h"

namespace {

struct FrameCase {
    int frameWidth, frameHeight;
    bool portrait;
    int width, height;
};

TEST(ScreenUnitsTest, ClampsAspectRatioBetweenFourThirdsAndSixteenNinths) {
    const FrameCase cases[] = {
        {2048, 1536, false, 2048, 1536},  // 4:3 stays
        {800, 480, false, 800, 480},      // 1.667 stays
        {2560, 1080, false, 1920, 1080},  // too wide: width shortened
        {1024, 1024, false, 1024, 768},   // too square: height shortened
        {1920, 1080, false, 1920, 1080},  // exactly 16:9 stays
        {1080, 2560, true, 1080, 1920},   // portrait: roles exchanged
        {1024, 1024, true, 768, 1024},
    };
    for (const FrameCase& c : cases) {
        const vorn::DesignSize size = vorn::clampDesignSize(c.frameWidth, c.frameHeight, c.portrait);
        EXPECT_EQ(size.width, c.width) << c.frameWidth << "x" << c.frameHeight;
        EXPECT_EQ(size.height, c.height) << c.frameWidth << "x" << c.frameHeight;
    }
}

TEST(ScreenUnitsTest, UiUnitIsCappedByDensity) {
    const int cases[][3] = {
        // layout unit, dpi, UI unit
        {10, 100, 30},
        {10, 160, 32},
        {20, 0, 0},
        {8, 326, 26},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vorn::computeUiUnit(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    }
}

}  // namespace
