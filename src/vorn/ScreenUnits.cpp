// The screen globals, aspect clamping and the UI unit, in the single-precision arithmetic the
// layouts were tuned with.
#include "vorn/ScreenUnits.h"

// Holds the screen globals, zero until startup fills them (a zero width marks that), and derives
// the design area and UI unit from frame size and density.
int SCREEN_WIDTH = 0;
int SCREEN_HEIGHT = 0;
int U = 0;
int UI_U = 0;

namespace vorn {

namespace {

constexpr float MIN_ASPECT = 1.3333334f;
constexpr float MAX_ASPECT = 1.7777778f;

}  // namespace

// Only ever shortens one side, keeping long to short between 4:3 and 16:9. A 1080 by 2400 portrait
// frame becomes 1080 by 1920.
DesignSize clampDesignSize(int frameWidth, int frameHeight, bool portrait) {
    DesignSize size{frameWidth, frameHeight};
    if (!portrait) {
        const float ratio = static_cast<float>(frameWidth) / static_cast<float>(frameHeight);
        if (ratio < MIN_ASPECT) {
            size.height = frameWidth * 3 / 4;
        } else if (ratio > MAX_ASPECT) {
            size.width = frameHeight * 16 / 9;
        }
    } else {
        const float ratio = static_cast<float>(frameHeight) / static_cast<float>(frameWidth);
        if (ratio < MIN_ASPECT) {
            size.width = frameHeight * 3 / 4;
        } else if (ratio > MAX_ASPECT) {
            size.height = frameWidth * 16 / 9;
        }
    }
    return size;
}

int computeUiUnit(int layoutUnit, int dpi) {
    const float byLayout = static_cast<float>(layoutUnit) * 3.25f;
    const float byDensity = static_cast<float>(static_cast<int>(static_cast<float>(dpi) * 0.3f));
    // The smaller candidate wins, truncated: unit 10 at density 160 compares 32.5 with 48 and
    // gives 32.
    return static_cast<int>(byLayout > byDensity ? byDensity : byLayout);
}

}  // namespace vorn
