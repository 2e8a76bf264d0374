// The screen units: the design-area size and the UI unit the toolkit derives from the window and
// the screen density, and the globals vorn::init fixes them in.
#pragma once

// Design area in pixels after the aspect ratio was clamped to 4:3 ... 16:9; 0 until vorn::init ran.
extern int SCREEN_WIDTH;
extern int SCREEN_HEIGHT;
// Layout unit: SCREEN_WIDTH / 100.
extern int U;
// User-interface unit: 3.25 U, capped at 0.3 of the screen density.
extern int UI_U;

namespace vorn {

struct DesignSize {
    int width = 0;
    int height = 0;
};

// Clamps the frame's aspect ratio to 4:3 ... 16:9 (landscape; the roles swap in portrait) by
// shortening the longer side, so layouts never have to handle wider or squarer screens.
DesignSize clampDesignSize(int frameWidth, int frameHeight, bool portrait);

// 3.25 layout units, but never more than 0.3 of the density in dots per inch, so that buttons keep
// a finger's size on dense small screens.
int computeUiUnit(int layoutUnit, int dpi);

}  // namespace vorn
